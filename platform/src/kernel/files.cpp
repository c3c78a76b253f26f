// Files under the root: CreateFile and friends, with Windows' sharing,
// attribute and disposition rules.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files.h"

namespace wh {

DWORD ErrnoToError(int e) {
  switch (e) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;
    case EEXIST: return ERROR_ALREADY_EXISTS;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    default: return ERROR_GEN_FAILURE;
  }
}

namespace {

struct FileObject : Object {
  int fd = -1;
  // The handle's file pointer, kept here: reads and writes go to it by
  // pread and pwrite, so that a seek is no call to the system (a reader
  // that seeks before every read made three).
  off_t pos = 0;
  DWORD access = 0;
  std::string linuxPath;
  std::unique_ptr<ShareClaim> claim;
  ~FileObject() override {
    if (fd >= 0) close(fd);
  }
};

bool ParentExists(const std::string& linuxPath) {
  size_t slash = linuxPath.rfind('/');
  struct stat st {};
  return slash != std::string::npos && stat(linuxPath.substr(0, slash).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::shared_ptr<FileObject> AsFile(HANDLE h) { return HandleAs<FileObject>(h); }

// The file behind `h` for a read or a write of `bytes` at `buffer`, or
// nullptr with the error set: not a file, opened without `access`, an
// injected fault `fault` (answered with `faultError`), or no buffer.
std::shared_ptr<FileObject> FileFor(HANDLE h, DWORD access, const char* fault, DWORD faultError, LPCVOID buffer,
                                    DWORD bytes) {
  auto f = AsFile(h);
  DWORD error = !f                      ? ERROR_INVALID_HANDLE
                : !(f->access & access) ? ERROR_ACCESS_DENIED
                : WhFault_Check(fault)  ? faultError
                : bytes && !buffer      ? ERROR_INVALID_PARAMETER
                                        : 0;
  if (!error) return f;
  SetError(error);
  return nullptr;
}

// Copies the bytes of `from` into `out` as a program's writes.
bool CopyBytes(const std::string& from, int out, DWORD* error) {
  int in = open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *error = ErrnoToError(errno);
    return false;
  }
  char buf[65536];
  ssize_t n;
  bool ok = true;
  while ((n = read(in, buf, sizeof buf)) > 0)
    if (!WriteAll(out, buf, (size_t)n)) {
      ok = false;
      *error = errno == ENOSPC ? ERROR_DISK_FULL : ERROR_WRITE_FAULT;
      break;
    }
  if (n < 0) {
    ok = false;
    *error = ERROR_READ_FAULT;
  }
  close(in);
  return ok;
}

// A copy is made beside the target and replaces it when whole: a copy that
// fails (a full disk) leaves no stump, and a target that was there stays.
bool CopyInto(const std::string& from, const std::string& to, DWORD* error) {
  return ReplaceFileWith(
      to, Writer::kProgram, [&](int out, DWORD* e) { return CopyBytes(from, out, e); }, error);
}

// A stream that may write goes through the layer's writes (the full-disk
// double and the file-change count) by way of a glibc cookie over the
// descriptor; what the stream buffers reaches them when it is flushed.
ssize_t StreamRead(void* cookie, char* buffer, size_t size) {
  for (;;) {
    ssize_t n = read((int)(intptr_t)cookie, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

ssize_t StreamWrite(void* cookie, const char* buffer, size_t size) {
  size_t done = 0;
  // A short answer marks the stream failed; errno tells why (ENOSPC).
  if (WriteAll((int)(intptr_t)cookie, buffer, size, &done)) return (ssize_t)size;
  return (ssize_t)done;
}

int StreamSeek(void* cookie, off64_t* offset, int whence) {
  off_t at = lseek((int)(intptr_t)cookie, (off_t)*offset, whence);
  if (at < 0) return -1;
  *offset = at;
  return 0;
}

int StreamClose(void* cookie) { return close((int)(intptr_t)cookie); }

FILE* OpenWritingStream(const std::string& path, const char* mode) {
  bool plus = strchr(mode, '+') != nullptr;
  int flags = plus ? O_RDWR : mode[0] == 'r' ? O_RDONLY : O_WRONLY;
  if (mode[0] == 'w') flags |= O_CREAT | O_TRUNC;
  if (mode[0] == 'a') flags |= O_CREAT | O_APPEND;
  if (mode[0] != 'r' && strchr(mode, 'x')) flags |= O_EXCL;
  if (mode[0] != 'r' && mode[0] != 'w' && mode[0] != 'a') {
    errno = EINVAL;
    return nullptr;
  }
  struct stat st {};
  if (mode[0] == 'w' && stat(path.c_str(), &st) == 0 && st.st_size > 0) FileChange();
  int fd = open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0) return nullptr;
  char cookieMode[3] = {mode[0], plus ? '+' : '\0', '\0'};
  FILE* f = fopencookie((void*)(intptr_t)fd, cookieMode, {StreamRead, StreamWrite, StreamSeek, StreamClose});
  if (!f) close(fd);
  return f;
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// Flushes what is written through `fd` to the disk; false with the error
// set (an I/O error as ERROR_WRITE_FAULT) when the flush fails.
bool FlushDescriptor(int fd) {
  while (fsync(fd) != 0) {
    if (errno == EINTR) continue;
    SetError(errno == EIO ? ERROR_WRITE_FAULT : ErrnoToError(errno));
    return false;
  }
  return true;
}

// Flushes what is written to the file or folder at `path` to the disk; false
// with the error set when it cannot be opened or its flush fails.
bool FlushPath(const std::string& path, int flags) {
  int fd = open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) {
    SetError(ErrnoToError(errno));
    return false;
  }
  bool ok = FlushDescriptor(fd);
  close(fd);
  return ok;
}

// After a rename: the folders that lost and gained the name reach the disk.
// A failure is reported though the name has moved: the caller cannot count
// on the new file having survived a power cut.
bool FlushFoldersOfMove(const std::string& from, const std::string& to) {
  const std::string gained = FolderOf(to), lost = FolderOf(from);
  return FlushPath(gained, O_RDONLY | O_DIRECTORY) && (lost == gained || FlushPath(lost, O_RDONLY | O_DIRECTORY));
}

}  // namespace
}  // namespace wh

using namespace wh;

extern "C" {

WH_EXPORT HANDLE WINAPI CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition,
                                    DWORD flags, HANDLE) {
  if (!name || !*name) {
    SetError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE device;
  DWORD error = 0;
  if (DeviceOpen(name, access, share, &device, &error)) {
    SetError(error);
    return device;
  }
  std::string full, path;
  struct stat st {};
  bool known = false;  // st is the path's status, taken by the mapping
  if (!Map(name, path, &full, &st, &known)) {
    SetError(PathError(name));
    return INVALID_HANDLE_VALUE;
  }
  if (WhFault_CheckArg("CreateFile", full.c_str())) {
    SetError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  // A file that is there has its folder; only a missing one needs the look.
  bool exists = known || stat(path.c_str(), &st) == 0;
  if (!exists && !ParentExists(path)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  if (access & GENERIC_ALL) access |= GENERIC_READ | GENERIC_WRITE;
  if (exists && S_ISDIR(st.st_mode)) {
    SetError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  switch (disposition) {
    case CREATE_NEW:
      if (exists) {
        SetError(ERROR_FILE_EXISTS);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case OPEN_EXISTING:
    case TRUNCATE_EXISTING:
      if (!exists) {
        SetError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
      }
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: break;
    default: SetError(ERROR_INVALID_PARAMETER); return INVALID_HANDLE_VALUE;
  }
  // An empty file is left as it is: truncating it anyway makes the file
  // system flush the new contents at close, as it does for a replaced file.
  bool truncate = exists && st.st_size > 0 && (disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING);
  // A read-only file is not written to, nor is a module's mapped image, as
  // on Windows. The claim looks at the attributes before it takes anything.
  const bool writes = exists && ((access & GENERIC_WRITE) || truncate);
  auto file = std::make_shared<FileObject>();
  file->claim = ClaimShare(path, access, share, &error, writes ? &st : nullptr, [&](DWORD attrs) -> DWORD {
    if (attrs & FILE_ATTRIBUTE_READONLY) return ERROR_ACCESS_DENIED;
    if (IsLoadedImage(path, &st)) return ERROR_SHARING_VIOLATION;
    return 0;
  });
  if (!file->claim) {
    SetError(error);
    return INVALID_HANDLE_VALUE;
  }
  int mode = (access & GENERIC_WRITE) ? ((access & GENERIC_READ) ? O_RDWR : O_WRONLY) : O_RDONLY;
  if (!exists) mode |= O_CREAT;
  file->fd = open(path.c_str(), mode | O_CLOEXEC, 0666);
  if (file->fd < 0) {
    SetError(ErrnoToError(errno));
    return INVALID_HANDLE_VALUE;
  }
  if (truncate) FileChange();
  if (truncate && ftruncate(file->fd, 0) != 0) {
    SetError(ErrnoToError(errno));
    return INVALID_HANDLE_VALUE;
  }
  if (!exists || disposition == CREATE_ALWAYS) {
    DWORD given = flags & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                           FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY);
    // A created or replaced file gets the attributes asked for (archive by default).
    if (given)
      AttrSet(path, given | FILE_ATTRIBUTE_ARCHIVE);
    else
      AttrDrop(path);
  }
  file->access = access;
  file->linuxPath = path;
  if ((access & GENERIC_WRITE) || truncate) ForgetProfileFile(path);
  SetError(exists && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : 0);
  return HandleAdd(file);
}

WH_EXPORT HANDLE WINAPI CreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE templateFile) {
  return CreateFileA(name ? ToAnsi(name).c_str() : nullptr, access, share, security, disposition, flags, templateFile);
}

WH_EXPORT BOOL WINAPI ReadFile(HANDLE h, LPVOID buffer, DWORD toRead, LPDWORD read, LPOVERLAPPED) {
  if (read) *read = 0;
  bool isDevice = false;
  BOOL r = DeviceRead(h, buffer, toRead, read, &isDevice);
  if (isDevice) return r;
  auto f = FileFor(h, GENERIC_READ, "ReadFile", ERROR_READ_FAULT, buffer, toRead);
  if (!f) return FALSE;
  DWORD done = 0;
  while (done < toRead) {
    ssize_t n = pread(f->fd, (char*)buffer + done, toRead - done, f->pos + (off_t)done);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(ERROR_READ_FAULT);
      return FALSE;
    }
    if (n == 0) break;
    done += (DWORD)n;
  }
  f->pos += (off_t)done;
  if (read) *read = done;
  return TRUE;
}

WH_EXPORT BOOL WINAPI WriteFile(HANDLE h, LPCVOID buffer, DWORD toWrite, LPDWORD written, LPOVERLAPPED) {
  if (written) *written = 0;
  bool isDevice = false;
  BOOL r = DeviceWrite(h, buffer, toWrite, written, &isDevice);
  if (isDevice) return r;
  auto f = FileFor(h, GENERIC_WRITE, "WriteFile", ERROR_WRITE_FAULT, buffer, toWrite);
  if (!f) return FALSE;
  if (WhFault_Check("WriteFile:short")) toWrite /= 2;
  size_t done = 0;
  bool ok = WriteAll(f->fd, buffer, toWrite, &done, f->pos);
  f->pos += (off_t)done;
  if (written) *written = (DWORD)done;
  if (done) ForgetProfileFile(f->linuxPath);
  if (!ok) SetError(ErrnoToError(errno));
  return ok;
}

WH_EXPORT DWORD WINAPI SetFilePointer(HANDLE h, LONG distance, PLONG distanceHigh, DWORD method) {
  auto f = AsFile(h);
  if (!f) {
    SetError(ERROR_INVALID_HANDLE);
    return INVALID_SET_FILE_POINTER;
  }
  if (WhFault_Check("SetFilePointer") || method > FILE_END) {
    SetError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  long long off = distanceHigh ? (((long long)*distanceHigh) << 32) | (DWORD)distance : (long long)distance;
  struct stat st {};
  if (method == FILE_END && fstat(f->fd, &st) != 0) {
    SetError(ErrnoToError(errno));
    return INVALID_SET_FILE_POINTER;
  }
  off_t base = method == FILE_BEGIN ? 0 : method == FILE_CURRENT ? f->pos : st.st_size;
  if (base + off < 0) {
    SetError(131);  // negative seek: the pointer stays where it was
    return INVALID_SET_FILE_POINTER;
  }
  f->pos = base + off;
  if (distanceHigh) *distanceHigh = (LONG)(f->pos >> 32);
  SetError(0);
  return (DWORD)f->pos;
}

WH_EXPORT DWORD WINAPI GetFileSize(HANDLE h, LPDWORD sizeHigh) {
  auto f = AsFile(h);
  struct stat st {};
  if (!f || WhFault_Check("GetFileSize") || fstat(f->fd, &st) != 0) {
    SetError(f ? ERROR_ACCESS_DENIED : ERROR_INVALID_HANDLE);
    return INVALID_FILE_SIZE;
  }
  if (sizeHigh) *sizeHigh = (DWORD)((unsigned long long)st.st_size >> 32);
  SetError(0);
  return (DWORD)st.st_size;
}

WH_EXPORT BOOL WINAPI SetEndOfFile(HANDLE h) {
  auto f = AsFile(h);
  if (!f) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!(f->access & GENERIC_WRITE)) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  FileChange();
  if (ftruncate(f->fd, f->pos) != 0) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  ForgetProfileFile(f->linuxPath);
  return TRUE;
}

// The file's data reaches the disk before this returns; a failed flush (a
// full disk, an I/O error) is reported, so that a caller never puts a file
// in place that is not on the disk. A device has nothing held back.
WH_EXPORT BOOL WINAPI FlushFileBuffers(HANDLE h) {
  if (!HandleGet(h)) {
    SetError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  auto f = AsFile(h);
  if (!f) return TRUE;
  if (!(f->access & GENERIC_WRITE)) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (WhFault_Check("FlushFileBuffers")) {
    SetError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  return FlushDescriptor(f->fd) ? TRUE : FALSE;
}

WH_EXPORT BOOL WINAPI DeleteFileA(LPCSTR name) {
  std::string full, path;
  if (!name || !Map(name, path, &full)) {
    SetError(PathError(name));
    return FALSE;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    SetError(ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  if (S_ISDIR(st.st_mode) || (AttrGet(path) & FILE_ATTRIBUTE_READONLY)) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // An injected "in use" (a program loaded from the file elsewhere) or any
  // open that does not share deletion refuses the delete.
  DWORD error = 0;
  if (WhFault_CheckArg("DeleteFile", full.c_str())) {
    SetError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  auto claim = ClaimShare(path, kDeleteAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &error);
  if (!claim) {
    SetError(error);
    return FALSE;
  }
  FileChange();
  if (unlink(path.c_str()) != 0) {
    SetError(ErrnoToError(errno));
    return FALSE;
  }
  AttrDrop(path);
  // What killed replaces of the file left goes with it: no later replace
  // of a name that is gone would take it away.
  RemoveStaleTemps(path);
  return TRUE;
}

WH_EXPORT BOOL WINAPI DeleteFileW(LPCWSTR name) { return DeleteFileA(name ? ToAnsi(name).c_str() : nullptr); }

WH_EXPORT BOOL WINAPI CopyFileA(LPCSTR source, LPCSTR target, BOOL failIfExists) {
  std::string from, to;
  if (!source || !target || !Map(source, from) || !Map(target, to)) {
    SetError(PathError(source) == ERROR_INVALID_NAME ? ERROR_INVALID_NAME : PathError(target));
    return FALSE;
  }
  struct stat st {};
  if (stat(from.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) {
    SetError(S_ISDIR(st.st_mode) ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!ParentExists(to)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  struct stat tst {};
  bool targetExists = stat(to.c_str(), &tst) == 0;
  if (targetExists && failIfExists) {
    SetError(ERROR_FILE_EXISTS);
    return FALSE;
  }
  if (targetExists && (S_ISDIR(tst.st_mode) || (AttrGet(to) & FILE_ATTRIBUTE_READONLY))) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (targetExists && IsLoadedImage(to)) {
    SetError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  DWORD error = 0;
  auto readClaim = ClaimShare(from, GENERIC_READ, FILE_SHARE_READ, &error);
  if (!readClaim) {
    SetError(error);
    return FALSE;
  }
  auto writeClaim = ClaimShare(to, GENERIC_WRITE, 0, &error);
  if (!writeClaim) {
    SetError(error);
    return FALSE;
  }
  bool copied = CopyInto(from, to, &error);
  ForgetProfileFile(to);
  if (!copied) {
    SetError(error);
    return FALSE;
  }
  DWORD attrs = AttrGet(from);
  AttrSet(to, attrs == FILE_ATTRIBUTE_NORMAL ? 0 : attrs);
  return TRUE;
}

WH_EXPORT BOOL WINAPI CopyFileW(LPCWSTR source, LPCWSTR target, BOOL failIfExists) {
  return CopyFileA(source ? ToAnsi(source).c_str() : nullptr, target ? ToAnsi(target).c_str() : nullptr, failIfExists);
}

// The two paths of a move and the source's status; false (the error set)
// when either does not map or the source is not there.
static bool MoveEnds(LPCSTR source, LPCSTR target, std::string& from, std::string& to, struct stat& st) {
  if (!source || !target || !Map(source, from) || !Map(target, to)) {
    SetError(PathError(source) == ERROR_INVALID_NAME ? ERROR_INVALID_NAME : PathError(target));
    return false;
  }
  if (stat(from.c_str(), &st) != 0) {
    SetError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  return true;
}

WH_EXPORT BOOL WINAPI MoveFileA(LPCSTR source, LPCSTR target) {
  std::string from, to;
  struct stat st {};
  if (!MoveEnds(source, target, from, to, st)) return FALSE;
  bool isDir = S_ISDIR(st.st_mode);
  // A rename that only changes case is allowed; any other existing target refuses.
  if (stat(to.c_str(), &st) == 0 && from != to) {
    SetError(ERROR_ALREADY_EXISTS);
    return FALSE;
  }
  if (!ParentExists(to)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  DWORD error = 0;
  auto claim = ClaimShare(from, kDeleteAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &error);
  if (!claim) {
    SetError(error);
    return FALSE;
  }
  // A target that maps onto the source itself renames it to the new case.
  if (from == to) to = from.substr(0, from.rfind('/') + 1) + BaseName(target);
  if (from != to) {
    FileChange();
    if (rename(from.c_str(), to.c_str()) != 0) {
      // Another file system (a drive kept elsewhere): a file is copied, then the source removed.
      if (errno != EXDEV || isDir) {
        SetError(ErrnoToError(errno));
        return FALSE;
      }
      if (!CopyInto(from, to, &error)) {
        SetError(error);
        return FALSE;
      }
      FileChange();
      unlink(from.c_str());
    }
    AttrMove(from, to);
    ForgetProfileFile(from);
    ForgetProfileFile(to);
  }
  return TRUE;
}

WH_EXPORT BOOL WINAPI MoveFileExA(LPCSTR source, LPCSTR target, DWORD flags) {
  if (flags & ~DWORD(MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    SetError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!(flags & MOVEFILE_REPLACE_EXISTING)) return MoveFileA(source, target);
  std::string from, to;
  struct stat st {};
  if (!MoveEnds(source, target, from, to, st)) return FALSE;
  struct stat tst {};
  const bool targetExists = stat(to.c_str(), &tst) == 0;
  const bool through = (flags & MOVEFILE_WRITE_THROUGH) != 0;
  if (!targetExists || from == to) {
    // A plain move, written through as well when asked: the file's data
    // first, then the folders that lost and gained its name.
    if (through && !S_ISDIR(st.st_mode) && !FlushPath(from, O_RDONLY)) return FALSE;
    if (!MoveFileA(source, target)) return FALSE;
    return !through || FlushFoldersOfMove(from, to);
  }
  // A folder, a read-only file or a file open without delete sharing is
  // not replaced.
  if (S_ISDIR(st.st_mode) || S_ISDIR(tst.st_mode) || (AttrGet(to) & FILE_ATTRIBUTE_READONLY)) {
    SetError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  if (IsLoadedImage(to)) {
    SetError(ERROR_SHARING_VIOLATION);
    return FALSE;
  }
  DWORD error = 0;
  auto claim = ClaimShare(from, kDeleteAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &error);
  auto targetClaim =
      claim ? ClaimShare(to, kDeleteAccess, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &error) : nullptr;
  if (!targetClaim) {
    SetError(error);
    return FALSE;
  }
  // Written through: the new file's data reaches the disk before it takes
  // the old one's name, so a power cut leaves the one or the other whole.
  if (through && !FlushPath(from, O_RDONLY)) return FALSE;
  FileChange();
  if (rename(from.c_str(), to.c_str()) != 0) {
    SetError(ErrnoToError(errno));
    return FALSE;
  }
  AttrMove(from, to);
  ForgetProfileFile(from);
  ForgetProfileFile(to);
  return !through || FlushFoldersOfMove(from, to);
}

WH_EXPORT BOOL WINAPI MoveFileW(LPCWSTR source, LPCWSTR target) {
  return MoveFileA(source ? ToAnsi(source).c_str() : nullptr, target ? ToAnsi(target).c_str() : nullptr);
}

WH_EXPORT BOOL WINAPI CreateDirectoryA(LPCSTR pathName, LPSECURITY_ATTRIBUTES) {
  std::string path;
  if (!pathName || !Map(pathName, path)) {
    SetError(PathError(pathName));
    return FALSE;
  }
  if (mkdir(path.c_str(), 0777) != 0) {
    SetError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : ErrnoToError(errno));
    return FALSE;
  }
  AttrDrop(path);
  return TRUE;
}

WH_EXPORT BOOL WINAPI CreateDirectoryW(LPCWSTR path, LPSECURITY_ATTRIBUTES security) {
  return CreateDirectoryA(path ? ToAnsi(path).c_str() : nullptr, security);
}

WH_EXPORT BOOL WINAPI RemoveDirectoryA(LPCSTR pathName) {
  std::string path;
  if (!pathName || !Map(pathName, path)) {
    SetError(PathError(pathName));
    return FALSE;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    SetError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  if (!S_ISDIR(st.st_mode)) {
    SetError(267);  // the directory name is invalid
    return FALSE;
  }
  FileChange();
  if (rmdir(path.c_str()) != 0) {
    SetError(errno == ENOTEMPTY || errno == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrnoToError(errno));
    return FALSE;
  }
  AttrDrop(path);
  return TRUE;
}

WH_EXPORT BOOL WINAPI RemoveDirectoryW(LPCWSTR path) { return RemoveDirectoryA(path ? ToAnsi(path).c_str() : nullptr); }

WH_EXPORT DWORD WINAPI GetFileAttributesA(LPCSTR name) {
  std::string path;
  if (!name || !Map(name, path)) {
    SetError(PathError(name));
    return INVALID_FILE_ATTRIBUTES;
  }
  DWORD a = AttrGet(path);
  if (a == INVALID_FILE_ATTRIBUTES) SetError(ParentExists(path) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
  return a;
}

WH_EXPORT DWORD WINAPI GetFileAttributesW(LPCWSTR name) {
  return GetFileAttributesA(name ? ToAnsi(name).c_str() : nullptr);
}

WH_EXPORT BOOL WINAPI SetFileAttributesA(LPCSTR name, DWORD attributes) {
  std::string path;
  if (!name || !Map(name, path)) {
    SetError(PathError(name));
    return FALSE;
  }
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) {
    SetError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  AttrSet(path, attributes == FILE_ATTRIBUTE_NORMAL ? 0 : attributes);
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetFileAttributesW(LPCWSTR name, DWORD attributes) {
  return SetFileAttributesA(name ? ToAnsi(name).c_str() : nullptr, attributes);
}

WH_EXPORT DWORD WINAPI GetFullPathNameA(LPCSTR name, DWORD size, LPSTR buffer, LPSTR* filePart) {
  std::string full;
  if (!name || !FullPath(name, full)) {
    SetError(ERROR_INVALID_NAME);
    return 0;
  }
  if (!buffer || size < full.size() + 1) return (DWORD)full.size() + 1;
  DWORD n = CopyOut(full, buffer, size);
  if (filePart) {
    size_t slash = full.rfind('\\');
    *filePart = slash + 1 < full.size() ? buffer + slash + 1 : nullptr;
  }
  return n;
}

WH_EXPORT UINT WINAPI GetTempFileNameA(LPCSTR folder, LPCSTR prefix, UINT unique, LPSTR out) {
  std::string dir;
  std::string pre = prefix ? std::string(prefix).substr(0, 3) : "";
  if (folder && (BadName(folder, false) || BadName(pre, false) || pre.find_first_of("\\/") != std::string::npos)) {
    SetError(ERROR_INVALID_NAME);
    return 0;
  }
  if (!folder || !out || !FullPath(folder, dir)) {
    SetError(267);
    return 0;
  }
  auto nameOf = [&](UINT n) {
    char hex[16];
    snprintf(hex, sizeof hex, "%X", n & 0xFFFF);
    return JoinWin(dir, pre + hex + ".TMP");
  };
  if (unique) {
    std::string name = nameOf(unique);
    CopyOut(name, out, MAX_PATH);
    return unique & 0xFFFF;
  }
  std::string dirPath;
  struct stat st {};
  if (!MapFull(dir, dirPath) || stat(dirPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetError(ERROR_PATH_NOT_FOUND);
    return 0;
  }
  // Numbers are tried from 1 upwards; the first name free in the folder is created empty.
  for (UINT n = 1; n <= 0xFFFF; n++) {
    std::string name = nameOf(n), path;
    if (!MapFull(name, path)) break;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      SetError(ErrnoToError(errno));
      return 0;
    }
    close(fd);
    AttrDrop(path);
    CopyOut(name, out, MAX_PATH);
    return n;
  }
  SetError(80);
  return 0;
}

WH_EXPORT UINT WINAPI GetTempFileNameW(LPCWSTR folder, LPCWSTR prefix, UINT unique, LPWSTR out) {
  if (!out) return 0;
  char buf[MAX_PATH];
  UINT r = GetTempFileNameA(folder ? ToAnsi(folder).c_str() : nullptr, prefix ? ToAnsi(prefix).c_str() : nullptr,
                            unique, buf);
  if (r) {
    std::u16string w = ToWide(buf);
    memcpy(out, w.c_str(), (w.size() + 1) * sizeof(WCHAR));
  }
  return r;
}

namespace {

// What a drive holds: its cluster geometry and its free and total bytes. The
// profile's `disk<letter>` line sets all of it; without one the drive's folder
// reports the host file system's own figures (4 KiB clusters). A full disk
// (WhFault_SetDiskFree) is what the writes will meet, so its figure is the
// free space whatever the profile says.
struct DriveSpace {
  DWORD sectorsPerCluster = 8;
  DWORD bytesPerSector = 512;
  ULONGLONG freeBytes = 0;
  ULONGLONG totalBytes = 0;
  bool fromProfile = false;
};

bool QueryDrive(char letter, DriveSpace& out) {
  if (!isalpha((unsigned char)letter)) {
    SetError(ERROR_INVALID_NAME);
    return false;
  }
  if (WhFault_Check("GetDiskFreeSpace")) {
    SetError(ERROR_NOT_READY);
    return false;
  }
  std::string value = ProfileGet(std::string("disk") + (char)tolower((unsigned char)letter), "");
  if (!value.empty()) {
    unsigned long v[4] = {0, 0, 0, 0};
    if (sscanf(value.c_str(), "%lu,%lu,%lu,%lu", &v[0], &v[1], &v[2], &v[3]) != 4) {
      SetError(ERROR_NOT_READY);
      return false;
    }
    out.sectorsPerCluster = (DWORD)v[0];
    out.bytesPerSector = (DWORD)v[1];
    const ULONGLONG cluster = (ULONGLONG)out.sectorsPerCluster * out.bytesPerSector;
    out.freeBytes = cluster * v[2];
    out.totalBytes = cluster * v[3];
    out.fromProfile = true;
  } else {
    std::string dir = Root() + "/" + std::string(1, (char)toupper((unsigned char)letter));
    struct statvfs fs {};
    if (Root().empty() || statvfs(dir.c_str(), &fs) != 0) {
      SetError(ERROR_PATH_NOT_FOUND);
      return false;
    }
    out.freeBytes = (ULONGLONG)fs.f_bavail * fs.f_frsize;
    out.totalBytes = (ULONGLONG)fs.f_blocks * fs.f_frsize;
  }
  const long long fault = WhFault_DiskFree();
  if (fault >= 0) {
    out.freeBytes = (ULONGLONG)fault;
    out.totalBytes = std::max(out.totalBytes, out.freeBytes);
    out.fromProfile = false;
  }
  return true;
}

// The drive letter of a path as the layer resolves it (NULL: the current
// directory's drive).
char DriveOf(LPCSTR path) {
  std::string full;
  if (!path || !*path) return CurrentDir()[0];
  if (!FullPath(path, full) || full.size() < 2 || full[1] != ':') return 0;
  return full[0];
}

}  // namespace

WH_EXPORT BOOL WINAPI GetDiskFreeSpaceA(LPCSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                                        LPDWORD freeClusters, LPDWORD totalClusters) {
  std::string r = rootPath && *rootPath ? rootPath : CurrentDir().substr(0, 3);
  DriveSpace space;
  if (r.size() < 2 || r[1] != ':') {
    SetError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!QueryDrive(r[0], space)) return FALSE;
  const ULONGLONG cluster = std::max<ULONGLONG>(1, (ULONGLONG)space.sectorsPerCluster * space.bytesPerSector);
  ULONGLONG freeC = space.freeBytes / cluster, totalC = space.totalBytes / cluster;
  if (!space.fromProfile) {
    // The 32-bit fields: cluster counts stop at 0xFFFFFFFF, and the 9x family
    // reports no more than 2 GB of either, as its own call does for large
    // drives. A profile's figures are answered as they are written.
    ULONGLONG limit = IsNt() ? 0xFFFFFFFFull : 0x7FFFFFFFull / cluster;
    freeC = std::min(freeC, limit);
    totalC = std::min(totalC, limit);
  }
  if (sectorsPerCluster) *sectorsPerCluster = space.sectorsPerCluster;
  if (bytesPerSector) *bytesPerSector = space.bytesPerSector;
  if (freeClusters) *freeClusters = (DWORD)freeC;
  if (totalClusters) *totalClusters = (DWORD)totalC;
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetDiskFreeSpaceExA(LPCSTR directory, PULARGE_INTEGER freeToCaller, PULARGE_INTEGER totalBytes,
                                          PULARGE_INTEGER totalFree) {
  const char letter = DriveOf(directory);
  DriveSpace space;
  if (!letter) {
    SetError(ERROR_INVALID_NAME);
    return FALSE;
  }
  if (!QueryDrive(letter, space)) return FALSE;
  if (freeToCaller) freeToCaller->QuadPart = space.freeBytes;
  if (totalBytes) totalBytes->QuadPart = space.totalBytes;
  if (totalFree) totalFree->QuadPart = space.freeBytes;
  return TRUE;
}

// C-runtime streams on Windows paths.
WH_EXPORT FILE* wh_fopen(const char* winPath, const char* mode) {
  std::string path;
  if (!winPath || !mode || !Map(winPath, path)) {
    errno = PathError(winPath) == ERROR_INVALID_NAME ? EINVAL : ENOENT;
    return nullptr;
  }
  if (WhFault_CheckArg("fopen", winPath)) {
    errno = EACCES;
    return nullptr;
  }
  if (!strpbrk(mode, "wa+")) return fopen(path.c_str(), mode);
  if (IsLoadedImage(path)) {
    errno = ETXTBSY;  // a module's mapped image
    return nullptr;
  }
  // A stream that may write: the profile functions read the file again.
  ForgetProfileFile(path);
  return OpenWritingStream(path, mode);
}

WH_EXPORT int wh_remove(const char* winPath) {
  std::string path;
  if (!winPath || !Map(winPath, path)) return -1;
  FileChange();
  int r = remove(path.c_str());
  if (r == 0) AttrDrop(path);
  return r;
}

WH_EXPORT int wh_rename(const char* fromWinPath, const char* toWinPath) {
  std::string from, to;
  if (!fromWinPath || !toWinPath || !Map(fromWinPath, from) || !Map(toWinPath, to)) return -1;
  FileChange();
  int r = rename(from.c_str(), to.c_str());
  if (r == 0) AttrMove(from, to);
  return r;
}

}  // extern "C"
