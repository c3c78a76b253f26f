/*
 * Holds the bytes a job writes between a start marker and an end marker in a file and sends them
 * to the printer only when TextOutReplay runs. Three shared globals carry the state: hTextfile is
 * the open capture, hsavedTextfile the capture parked after an end marker, and dwTextfileCount the
 * bytes held so far. A start marker opens or resumes a capture, plain writes go to the open file
 * or straight to the printer, and replay sends the parked file, then closes and deletes it.
 */
#include "text_out.h"

#include "driver_env.h"

namespace {

constexpr BYTE kStart[4] = {0x1B, 0xFB, 0x0B, 0xFA};
constexpr BYTE kEnd[4] = {0x1B, 0xFB, 0x0B, 0xFB};

// Markers are matched only at the start of a write, so a write shorter than four bytes never
// counts as one.
bool Begins(const BYTE* p, DWORD n, const BYTE (&marker)[4]) { return n >= 4 && std::memcmp(p, marker, 4) == 0; }

KvWString CaptureFilePath() { return SpoolDriverPath(u"textout.teq"); }

// Resets all three globals so that the next start marker begins a new capture; the file stays on
// disk until a later CREATE_ALWAYS truncates it.
BOOL ReplayFailed(const char* message, UINT icon) {
  KvMessageBox(message, MB_OK | icon);
  CloseHandle(hsavedTextfile);
  hsavedTextfile = INVALID_HANDLE_VALUE;
  hTextfile = INVALID_HANDLE_VALUE;
  dwTextfileCount = 0;
  return FALSE;
}

}  // namespace

// A TextOutMode of 2 turns capture off even when the capture flag is set.
bool InTextOutCaptureMode() { return GlobalDevMode.TextOutCapture() != 0 && GlobalDevMode.TextOutMode() != 2; }

BOOL TextOutCaptureWrite(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const BYTE* p = static_cast<const BYTE*>(pBuf);
  if (!p && cbBuf) return FALSE;
  if (Begins(p, cbBuf, kStart)) {
    if (!HasFile(hTextfile)) {
      if (HasFile(hsavedTextfile)) {
        // A second text run on the same page joins the first one, which is
        // still waiting for the end of the page.
        hTextfile = hsavedTextfile;
        hsavedTextfile = INVALID_HANDLE_VALUE;
      } else {
        KvWString path = CaptureFilePath();
        // CREATE_ALWAYS empties whatever an earlier capture left in the file.
        HANDLE file = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        if (!HasFile(file)) {
          KvMessageBox("Could not create temporary file.", MB_OK);
          return FALSE;
        }
        hTextfile = file;
        dwTextfileCount = 0;
      }
    }
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (Begins(p, cbBuf, kEnd)) {
    if (HasFile(hTextfile)) hsavedTextfile = hTextfile;
    hTextfile = INVALID_HANDLE_VALUE;
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (HasFile(hTextfile)) {
    DWORD written = 0;
    // A short write fails without adding to dwTextfileCount.
    if (!WriteFile(hTextfile, p, cbBuf, &written, nullptr) || written != cbBuf) return FALSE;
    dwTextfileCount += cbBuf;
    *pcWritten = cbBuf;
    return TRUE;
  }
  // Outside a capture the bytes go straight to the printer.
  DWORD written = 0;
  BOOL result = WritePrinter(pData->hPrinter, pBuf, cbBuf, &written);
  *pcWritten = cbBuf;
  return result;
}

BOOL TextOutReplay(SplJobData* pData) {
  if (!InTextOutCaptureMode() || !HasFile(hsavedTextfile)) return TRUE;
  LocalBlock block(static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, PRINT_BUF_SIZE)));
  if (!block) return FALSE;
  LPBYTE buffer = block.get();
  if (SetFilePointer(hsavedTextfile, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER)
    return ReplayFailed("Failed to SetFilePointer", 0);
  // With a count of 2.5 times PRINT_BUF_SIZE, this sends two full pieces and then a half piece.
  while (dwTextfileCount > 0) {
    bool whole = dwTextfileCount > PRINT_BUF_SIZE;
    DWORD piece = whole ? PRINT_BUF_SIZE : dwTextfileCount;
    DWORD read = 0, written = 0;
    if (!ReadFile(hsavedTextfile, buffer, piece, &read, nullptr) || read != piece)
      return ReplayFailed(whole ? "Failed to read file : PRINT_BUF_SIZE" : "Failed to read file: dwTextfileCount",
                          MB_ICONERROR);
    if (!WritePrinter(pData->hPrinter, buffer, piece, &written))
      return ReplayFailed(whole ? "Failed to write date to the printer : PRINT_BUF_SIZE"
                                : "Failed to write date to the printer: cbSize",
                          MB_ICONERROR);
    dwTextfileCount -= piece;
  }
  // Clearing both handles makes the next start marker create a new file.
  CloseHandle(hsavedTextfile);
  hsavedTextfile = INVALID_HANDLE_VALUE;
  hTextfile = INVALID_HANDLE_VALUE;
  KvWString path = CaptureFilePath();
  DeleteFileW(path.c_str());
  return TRUE;
}
