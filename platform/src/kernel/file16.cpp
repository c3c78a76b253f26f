// The 16-bit file family over the same handles as CreateFile, so an HFILE
// can be handed to any library that uses the layer.
#include <cstring>

#include "files.h"

namespace {
// Maps the 16-bit file calls onto the layer's 32-bit ones. A style or mode word is split into
// share bits and access bits and handed to CreateFileA, and the HANDLE it returns is cast to an
// HFILE. Reads, writes, seeks and closes cast it back and go straight to ReadFile, WriteFile,
// SetFilePointer and CloseHandle. OpenFile also fills the OFSTRUCT with the full path and the
// error code, and handles deletion.
DWORD ShareOf(UINT style) {
  switch (style & 0x70) {
    case OF_SHARE_EXCLUSIVE: return 0;
    case OF_SHARE_DENY_WRITE: return FILE_SHARE_READ;
    case OF_SHARE_DENY_READ: return FILE_SHARE_WRITE;
    default: return FILE_SHARE_READ | FILE_SHARE_WRITE;  // compatibility mode and deny-none
  }
}
// Only the low two bits pick the access; OF_READ, and any value other than OF_WRITE or
// OF_READWRITE, gives read-only.
DWORD AccessOf(UINT style) {
  switch (style & 3) {
    case OF_WRITE: return GENERIC_WRITE;
    case OF_READWRITE: return GENERIC_READ | GENERIC_WRITE;
    default: return GENERIC_READ;
  }
}
// INVALID_HANDLE_VALUE becomes HFILE_ERROR, so a caller tests one value; any other handle is cast
// through intptr_t, and FromHfile casts it back.
HFILE ToHfile(HANDLE h) { return h == INVALID_HANDLE_VALUE ? HFILE_ERROR : (HFILE)(intptr_t)h; }
HANDLE FromHfile(HFILE f) { return (HANDLE)(intptr_t)f; }
}  // namespace

extern "C" {

WH_EXPORT HFILE WINAPI OpenFile(LPCSTR name, LPOFSTRUCT info, UINT style) {
  std::string full;
  if (info) {
    memset(info, 0, sizeof *info);
    info->cBytes = sizeof *info;
    info->fFixedDisk = 1;
  }
  // The error goes to the thread and to nErrCode: an invalid name when BadName rejects it,
  // otherwise file not found.
  if (!name || !*name || !wh::FullPath(name, full)) {
    DWORD error = name && wh::BadName(name, false) ? ERROR_INVALID_NAME : ERROR_FILE_NOT_FOUND;
    wh::SetError(error);
    if (info) info->nErrCode = (WORD)error;
    return HFILE_ERROR;
  }
  if (info) wh::CopyOut(full, info->szPathName, sizeof info->szPathName);
  // An injected fault on this path answers as access denied, before anything is deleted or opened.
  if (WhFault_CheckArg("OpenFile", full.c_str())) {
    wh::SetError(ERROR_ACCESS_DENIED);
    if (info) info->nErrCode = ERROR_ACCESS_DENIED;
    return HFILE_ERROR;
  }
  if (style & OF_DELETE) {
    if (!DeleteFileA(full.c_str())) {
      if (info) info->nErrCode = (WORD)GetLastError();
      return HFILE_ERROR;
    }
    // Success here is 1, not a handle; on failure DeleteFileA has already set the thread error.
    return 1;
  }
  DWORD access = AccessOf(style);
  DWORD disposition = OPEN_EXISTING;
  if (style & OF_CREATE) {
    // OF_CREATE creates or truncates, so write access is added even to a read-only style.
    disposition = CREATE_ALWAYS;
    access |= GENERIC_WRITE;
  }
  HANDLE h = CreateFileA(full.c_str(), access, ShareOf(style), nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    if (info) info->nErrCode = (WORD)GetLastError();
    return HFILE_ERROR;
  }
  if (style & OF_EXIST) {
    // Opened and closed again: success tells the file exists.
    CloseHandle(h);
  }
  wh::SetError(0);
  return ToHfile(h);
}

WH_EXPORT HFILE WINAPI _lopen(LPCSTR name, int mode) {
  if (!name || !*name) return HFILE_ERROR;
  return ToHfile(CreateFileA(name, AccessOf((UINT)mode), ShareOf((UINT)mode), nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr));
}

WH_EXPORT HFILE WINAPI _lcreat(LPCSTR name, int attributes) {
  if (!name || !*name) return HFILE_ERROR;
  DWORD attrs = (DWORD)attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  return ToHfile(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                             CREATE_ALWAYS, attrs ? attrs : FILE_ATTRIBUTE_NORMAL, nullptr));
}

WH_EXPORT UINT WINAPI _lread(HFILE file, LPVOID buffer, UINT bytes) {
  // Fewer bytes than asked is no error: ReadFile stops at end of file and reports what it got.
  if (WhFault_Check("_lread")) return (UINT)HFILE_ERROR;
  DWORD got = 0;
  if (!ReadFile(FromHfile(file), buffer, bytes, &got, nullptr)) return (UINT)HFILE_ERROR;
  return got;
}

WH_EXPORT UINT WINAPI _lwrite(HFILE file, LPCSTR buffer, UINT bytes) {
  if (WhFault_Check("_lwrite")) return (UINT)HFILE_ERROR;
  // As in the 16-bit API, writing zero bytes cuts the file at the current position.
  if (bytes == 0) return SetEndOfFile(FromHfile(file)) ? 0 : (UINT)HFILE_ERROR;
  DWORD put = 0;
  if (!WriteFile(FromHfile(file), buffer, bytes, &put, nullptr)) return (UINT)HFILE_ERROR;
  return put;
}

WH_EXPORT LONG WINAPI _llseek(HFILE file, LONG offset, int origin) {
  // The origin goes through unchanged, so 0, 1 and 2 must equal FILE_BEGIN, FILE_CURRENT and
  // FILE_END. A result of 0xFFFFFFFF is a real position when SetFilePointer has set the error to
  // 0.
  DWORD pos = SetFilePointer(FromHfile(file), offset, nullptr, (DWORD)origin);
  if (pos == INVALID_SET_FILE_POINTER && GetLastError() != 0) return HFILE_ERROR;
  return (LONG)pos;
}

WH_EXPORT HFILE WINAPI _lclose(HFILE file) { return CloseHandle(FromHfile(file)) ? 0 : HFILE_ERROR; }

}  // extern "C"
