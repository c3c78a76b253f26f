// Watermark rendering and insertion are not built yet: the markers of a job
// with a watermark are consumed and nothing is inserted. The watermark files
// a rendering leaves are read for new overlays.
#include <string>

#include "DriverEnv.h"
#include "Features.h"

BOOL MakeWatermarkData(SplJobData* pData) { return TRUE; }

void OnOrientationChange(SplJobData* pData, const BYTE* block) {}

BOOL InsertWatermarkDirect(SplJobData* pData) { return TRUE; }

BOOL AppendWatermarkToSpool(SplJobData* pData) { return TRUE; }

BOOL ReadWatermarkData(LPBYTE dest, LPDWORD size, int mode) {
  if (mode != 0 && mode != 1) return TRUE;
  SHORT orientation = GlobalDevMode.dmOrientation();
  std::u16string path = SpoolDriverPath(orientation == 2 ? u"kvpcl6_2.wmk" : u"kvpcl6.wmk");
  // Orientations other than 1 and 2 name no file.
  if (orientation != 1 && orientation != 2) path = SpoolDriverPath(u"");
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!HasFile(h)) {
    KvMessageBox("Failed to CreateFile", MB_OK);
    return FALSE;
  }
  DWORD fileSize = GetFileSize(h, nullptr);
  BOOL ok = TRUE;
  if (fileSize == INVALID_FILE_SIZE) {
    KvMessageBox("Failed to GetFileSize", MB_OK);
    ok = FALSE;
  } else if (mode == 0) {
    *size = fileSize;
  } else {
    // The destination holds *size bytes: a file that grew since is cut there.
    DWORD want = fileSize < *size ? fileSize : *size;
    DWORD read = 0;
    if (SetFilePointer(h, 0, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER) {
      KvMessageBox("Failed to SetFilePointer", MB_OK);
      ok = FALSE;
    } else if (!ReadFile(h, dest, want, &read, nullptr) || read != want) {
      KvMessageBox("Failed to ReadFile", MB_OK);
      ok = FALSE;
    } else {
      *size = read;
    }
  }
  CloseHandle(h);
  return ok;
}
