/*
 * Works out readouts and limits for jobs, chiefly an estimate of image bytes. That estimate feeds
 * the size readout and also Job_FindDriveWithoutSpace, which totals it per destination drive and
 * weighs it against Util_GetDriveFreeKB. The free-memory readout uses the same drive query.
 */
#include "job_readouts.h"
#include "command_ids.h"

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "dev_blocks.h"
#include "ds/ds_state.h"
#include "job_predicates.h"
#include "text_ids.h"
#include "txt_helpers.h"
#include "records.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "value_ids.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

static int UpperAscii(char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

static int CurrentInt(int id, int fallback) {
  int value = fallback;
  UIValue_Get(id, &value);
  return value;
}

int Job_IsOversizedForHighLens(void) {
  ScanJob* job = g_settings.currentJob;
  if (!job || Dev_LensCount() <= 1 || job->lensControl != 0) return 0;
  int x = 0, y = 0;
  UI_GetOutputDpi(&x, &y, job, 1);
  return x > 8 * Dev_Caps().lens2WidthLimit || y > 8 * Dev_Caps().lens2HeightLimit;
}

int Job_NeedsWholeImagePass(void) {
  const ScanJob* job = g_settings.currentJob;
  if (!job || (Dev_Caps().colorBits & QX_COLOR_METHOD_MASK) != QX_COLOR_3PASS) return 0;
  switch (job->scanMode) {
    case MODE_CMYK:
    case MODE_256COLOR:
    case MODE_12BIT_COLOR: return 1;
    // RGB needs the pass when going to a file, or for any orientation other than none (0) or the
    // horizontal mirror (4).
    case MODE_RGB: return job->toFile || (job->rotateFlip != 0 && job->rotateFlip != 4);
    default: return 0;
  }
}

int Dev_IsFeatureSupported(int kind) { return !(kind == 0 || kind == 1 || kind == 8 || kind == 12); }

int Cfg_IsAutoSetupActive(void) {
  if (CurrentInt(kValJobCount, 0) > 1 || !g_prefs.enableAuto) return 0;
  return g_prefs.autoMode == kTxtDlgAutoModeOn || g_prefs.autoDeskew == kTxtDlgAutoDeskewOn ||
         g_prefs.autoCrop == kTxtDlgAutoCropOn;
}

int Cfg_IsAutoDeskewOn(void) { return Cfg_IsAutoSetupActive() && g_prefs.autoDeskew == kTxtDlgAutoDeskewOn; }

int Rul_IsUnitWithoutSubdivision(int kind) { return !((kind >= 0 && kind <= 3) || kind == 6 || kind == 7); }

void Dev_GetModelDisplayName(const char* product, char* out, size_t size) {
  // A zero size writes nothing, and a null product counts as empty; names without either prefix
  // are copied as they are, truncated to fit.
  if (!size) return;
  const char* name = product ? product : "";
  if (Txt_HasPrefixNoCase(name, "HV-II")) {
    name = "Halvorn II";
  } else if (Txt_HasPrefixNoCase(name, "HX-5100")) {
    name = "Hal Vorn";
  }
  snprintf(out, size, "%s", name);
}

float Job_GetImageBytes(ScanJob* job) {
  if (!job) return 0.0f;
  int x = 0, y = 0;
  UI_GetOutputDpi(&x, &y, job, 0);
  // Frame area times both output resolutions times a fixed factor gives the one-byte-per-pixel
  // count. RGB triples it, CMYK quadruples it, the one-bit modes take an eighth, and allowed high
  // bit depth doubles the result.
  float bytes = static_cast<float>(job->frame.bottom - job->frame.top) *
                static_cast<float>(job->frame.right - job->frame.left) * static_cast<float>(x) * static_cast<float>(y) *
                6.9444445e-7f;
  switch (job->scanMode) {
    case MODE_RGB: bytes *= 3.0f; break;
    case MODE_CMYK: bytes *= 4.0f; break;
    case MODE_LINEART:
    case MODE_LINEART_RED:
    case MODE_LINEART_GREEN:
    case MODE_LINEART_BLUE:
    case MODE_HALFTONE:
    case MODE_FAX_STANDARD:
    case MODE_FAX_FINE: bytes *= 0.125f; break;
    default: break;
  }
  if (job->highBitDepth && Job_AllowsHighBitDepth(job)) bytes *= 2.0f;
  return bytes;
}

void Job_FormatImageSize(ScanJob* job, char* out) {
  const float bytes = Job_GetImageBytes(job);
  // 3,145,728 bytes shows as 3.0M and 512,000 as 500.0K; out must hold 32 bytes.
  if (bytes >= 1048576.0f) {
    snprintf(out, 32, "%.1fM", bytes / 1048576.0f);
  } else {
    snprintf(out, 32, "%.1fK", bytes / 1024.0f);
  }
}

void UI_UpdateImageSizeText(void) {
  HWND readout = g_uiHandles.texts[7].wnd;
  if (!readout || !g_settings.currentJob) return;
  char text[32];
  Job_FormatImageSize(g_settings.currentJob, text);
  SetWindowTextA(readout, text);
}

void UI_UpdateFreeMemoryText(void) {
  HWND readout = g_uiHandles.texts[8].wnd;
  if (!readout) return;
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  long long k = static_cast<long long>(status.dwAvailPhys / 1024);
  // Except on platform 1, the free space of the Windows directory's drive is added, with C used
  // when the directory can't be read.
  if (g_platform != 1) {
    char windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(windows, sizeof windows);
    const char letter = n ? static_cast<char>(UpperAscii(windows[0])) : 'C';
    if (letter >= 'A' && letter <= 'Z') k += Util_GetDriveFreeKB(letter - 'A' + 1);
  }
  char text[32];
  // Counts from 1024K up show in whole M, truncated: 2500K shows as 2M.
  if (k < 1024) {
    snprintf(text, sizeof text, "%lldK", k);
  } else {
    snprintf(text, sizeof text, "%lldM", k / 1024);
  }
  SetWindowTextA(readout, text);
}

int Util_GetDriveFreeKB(int drive) {
  if (drive < 1 || drive > 26) return 0;
  const char root[4] = {static_cast<char>('A' + drive - 1), ':', '\\', '\0'};
  // A failed query is retried, up to five attempts, before answering 0.
  for (int attempt = 0; attempt < 5; ++attempt) {
    DWORD sectors = 0, bytes = 0, freeClusters = 0, total = 0;
    // Free KB is sectors per cluster times bytes per sector times free clusters over 1024, split
    // into /16 and /64: 8 sectors of 512 bytes with 1000 free clusters give 4096/16 × 1000/64 =
    // 4000.
    if (!GetDiskFreeSpaceA(root, &sectors, &bytes, &freeClusters, &total)) continue;
    // Large drives overflow 32 bits here; the answer saturates instead.
    const uint64_t kb = static_cast<uint64_t>(sectors) * bytes / 16 * freeClusters / 64;
    return kb > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<int>(kb);
  }
  return 0;
}

int Job_FindDriveWithoutSpace(ScanJob* list) {
  double needed[27] = {};
  for (ScanJob* job = list; job; job = job->next) {
    if (!job->toFile) continue;
    const int letter = UpperAscii(job->directory[0]);
    // A file job's estimate is added to its directory's drive, 1 for A to 26 for Z; a directory
    // not starting with a letter adds to none.
    if (letter >= 'A' && letter <= 'Z') needed[letter - 'A' + 1] += Job_GetImageBytes(job);
  }
  for (int drive = 1; drive <= 26; ++drive) {
    if (needed[drive] <= 0.0) continue;
    // The first drive from A whose need exceeds its free bytes is returned; a drive whose query
    // fails counts as 0 free and is reported.
    if (needed[drive] > static_cast<double>(Util_GetDriveFreeKB(drive)) * 1024.0) return drive;
  }
  return 0;
}
