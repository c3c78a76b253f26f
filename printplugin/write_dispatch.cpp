#include "write_dispatch.h"

#include "driver_env.h"
#include "job_features.h"
#include "spool_file.h"
#include "text_out.h"

namespace {

constexpr char kOverlayMarker[] = "TimeToInsertOverlay";
constexpr char kWatermarkMarker[] = "TimeToInsertWatermark";

bool IsText(const BYTE* p, DWORD n, const char* text) {
  DWORD len = static_cast<DWORD>(std::strlen(text));
  return n == len && std::memcmp(p, text, len) == 0;
}

// [GetUserID] UserID of the driver INI file, filled from the settings block when empty.
void KeepUserId(HANDLE hPrinter) {
  WCHAR ini[MAX_PATH] = {};
  GetMultiLangINIFile(hPrinter, ini);
  // A default no INI line can hold tells an empty entry from a missing one.
  constexpr const WCHAR* kMissing = u"\n";
  WCHAR userId[41] = {};
  ReadDriverIniString(ini, u"GetUserID", u"UserID", kMissing, userId, 41);
  const bool missing = userId[0] == u'\n' && userId[1] == 0;
  // Without an INI file there is nowhere to keep the id.
  if ((userId[0] != 0 && !missing) || ini[0] == 0) return;
  const PrivateDevMode& dm = GlobalDevMode;
  int length = static_cast<int>(dm.UserIdLength());
  KvWString wide(static_cast<size_t>(length) + 1, u'\0');
  int n = length > 0 ? MultiByteToWideChar(CP_ACP, 0, dm.UserIdBytes(), length, wide.data(), length + 1) : 0;
  wide.resize(static_cast<size_t>(n > 0 ? n : 0));
  // An empty id over the empty entry already there would rewrite the whole
  // file to the same bytes at every job.
  if (wide.empty() && !missing) return;
  WritePrivateProfileStringW(u"GetUserID", u"UserID", wide.c_str(), ini);
}

bool NeedsSpoolFile(const PrivateDevMode& dm) {
  if (dm.NestedJob() != 0) return false;
  return dm.PageOrder() != 0 || CollatedHere(dm) || dm.ManualDuplex() != 0 || dm.BookletOn() != 0 ||
         (dm.OhpMedia() == 3 && dm.OhpInterleave() > 0);
}

// A later 1625-byte write that begins with the stored printer name.
bool IsRepeatedSettingsBlock(const BYTE* p, DWORD n) {
  if (n != kDevModeSize) return false;
  for (DWORD i = 0; i < PrivateDevMode::kDeviceNameChars; ++i) {
    WCHAR stored = GlobalDevMode.DeviceNameChar(i);
    WCHAR given = static_cast<WCHAR>(p[2 * i] | (p[2 * i + 1] << 8));
    if (stored != given) return false;
    if (stored == 0) break;
  }
  return true;
}

BOOL PassToPrinter(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  return WritePrinter(pData->hPrinter, pBuf, cbBuf, pcWritten);
}

}  // namespace

BOOL HandleFirstWrite(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  // A first write of the block's size is the settings block, whatever its
  // own size fields say: every field is read at its fixed offset, and no
  // size inside the block decides where a read goes.
  std::memcpy(&GlobalDevMode, pBuf, kDevModeSize);
  const PrivateDevMode& dm = GlobalDevMode;
  KeepUserId(pData->hPrinter);

  if (dm.WatermarkOn() != 0) RenderWatermark(pData);

  bool overlayOff = false;
  bool creatingOverlay = false;
  if (dm.OverlayMode() == 2) {
    switch (OverlayCreationSetup(pData)) {
      case OverlayOutcome::kFailed: return FALSE;
      case OverlayOutcome::kTurnedOff: overlayOff = true; break;
      case OverlayOutcome::kCreated: creatingOverlay = true; break;
      case OverlayOutcome::kGoOn: break;
    }
  }
  // A spool file that cannot be made fails the job's data writes later.
  if (!creatingOverlay && NeedsSpoolFile(dm)) InitFileOperation(pData);

  if (dm.OverlayMode() == 1 && dm.AskOverlayPrint() != 0) {
    switch (OverlayPrintQuestion(pData)) {
      case OverlayOutcome::kFailed: return FALSE;
      case OverlayOutcome::kTurnedOff: overlayOff = true; break;
      default: break;
    }
  }
  if (overlayOff) {
    *pcWritten = 0;
    return FALSE;
  }
  *pcWritten = kDevModeSize;
  return TRUE;
}

BOOL HandleLaterWrite(SplJobData* pData, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten) {
  const BYTE* p = static_cast<const BYTE*>(pBuf);
  const PrivateDevMode& dm = GlobalDevMode;
  if (dm.WatermarkOn() != 0 && IsRepeatedSettingsBlock(p, cbBuf)) {
    SHORT orientation =
        static_cast<SHORT>(p[PrivateDevMode::ofsOrientation] | (p[PrivateDevMode::ofsOrientation + 1] << 8));
    if (orientation != dm.dmOrientation()) {
      OnOrientationChange(pData, p);
      *pcWritten = kDevModeSize;
      return TRUE;
    }
  }
  if (InTextOutCaptureMode()) return TextOutCaptureWrite(pData, pBuf, cbBuf, pcWritten);
  if (dm.NestedJob() != 0) return PassToPrinter(pData, pBuf, cbBuf, pcWritten);
  if (dm.OverlayMode() == 2) return WriteToOverlayFile(pData, pBuf, cbBuf, pcWritten);
  if (pData->dwFlags & JF_SPOOLED) return WriteToFile(pData, pBuf, cbBuf, pcWritten);
  if (IsText(p, cbBuf, kOverlayMarker)) {
    if (!InsertOverlayDirect(pData)) return FALSE;
    *pcWritten = cbBuf;
    return TRUE;
  }
  if (IsText(p, cbBuf, kWatermarkMarker)) {
    if (!InsertWatermarkDirect(pData)) return FALSE;
    *pcWritten = cbBuf;
    return TRUE;
  }
  return PassToPrinter(pData, pBuf, cbBuf, pcWritten);
}
