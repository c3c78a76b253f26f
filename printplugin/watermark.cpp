// The watermark: a line of text the driver renders once per job (and once
// more after an orientation change) into a watermark file, through a nested
// job on a printer DC of the same printer, and that this library inserts
// wherever the job stream carries the watermark marker.
#include <algorithm>
#include <cmath>

#include "driver_env.h"
#include "job_features.h"
#include "local_alloc.h"
#include "page_body.h"
#include "spool_file.h"

namespace {

// Degrees to radians as the driver has always turned them (3.14159 / 180):
// the watermark's place on the page depends on it.
constexpr double kRadiansPerDegree = 0.01745327777777778;
constexpr int kWideChars = 160;

constexpr BYTE kPushGS = kWatermarkOpen[0];
constexpr BYTE kSetClipToPage = kWatermarkOpen[1];
// The raster operation 252 (ubyte 252, attribute ROP3, SetROP): the rest of
// the opening.
constexpr const BYTE* kSetRop252 = kWatermarkOpen + 2;
constexpr DWORD kSetRop252Size = sizeof kWatermarkOpen - 2;

// The watermark file of an orientation. The device renders every
// orientation but landscape as portrait, so those share the portrait file.
KvWString WatermarkPath(SHORT orientation) {
  return SpoolDriverPath(orientation == 2 ? u"kvpcl6_2.wmk" : u"kvpcl6.wmk");
}

// The last error of the latest failed rendering of each file (portrait,
// landscape), 0 once it rendered. Like the files, it outlives the job.
DWORD renderError[2];

DWORD& RenderError(SHORT orientation) { return renderError[orientation == 2 ? 1 : 0]; }

bool WriteBytes(HANDLE hPrinter, const void* data, DWORD size) {
  DWORD written = 0;
  return WritePrinter(hPrinter, const_cast<void*>(data), size, &written) && written == size;
}

bool MarkerExpands(const SplJobData* pData) {
  const PrivateDevMode& dm = GlobalDevMode;
  if (dm.WatermarkOn() == 0) return false;
  return dm.WatermarkFirstPage() == 0 || pData->dwPagesStarted == 1;
}

// Size in points, with the snap some models ask for around 120 points.
int WatermarkPoints(const PrivateDevMode& dm) {
  int size = dm.WatermarkSize();
  if (dm.WatermarkSizeSnap() == 1) {
    if (size >= 115 && size <= 119) size = 114;
    if (size >= 120 && size <= 125) size = 126;
  }
  return size;
}

// The size bounded by the page: a line of text taller than the printable
// page's shorter side does not fit it in any direction, and a size taken
// unchecked from the settings block would let the rendering take unbounded
// memory. A negative size (a cell height) is bounded the same way.
int PointsThePageHolds(HDC dc, int points) {
  int width = GetDeviceCaps(dc, PHYSICALWIDTH) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETX);
  int height = GetDeviceCaps(dc, PHYSICALHEIGHT) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETY);
  int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  if (dpi <= 0 || width <= 0 || height <= 0) return points;
  int most = std::max(1, MulDiv(std::min(width, height), 72, dpi));
  return std::clamp(points, -most, most);
}

bool ToWide(const PrivateDevMode& dm, DWORD offset, DWORD bytes, WCHAR* out) {
  char ansi[PrivateDevMode::kWatermarkTextBytes + 1];
  dm.AnsiField(offset, bytes, ansi);
  return MultiByteToWideChar(CP_ACP, 0, ansi, -1, out, kWideChars) != 0;
}

// TextOutW of the watermark inside a path; false when TextOutW failed.
bool TextIntoPath(HDC dc, int x, int y, const WCHAR* text, int length) {
  BeginPath(dc);
  BOOL drawn = TextOutW(dc, x, y, text, length);
  EndPath(dc);
  return drawn != FALSE;
}

// The changes of the nested job's copy of the settings block: a plain job
// at full scale whose writes pass this library unchanged.
void MakeNestedCopy(PrivateDevMode& dm) {
  dm.SetWord(PrivateDevMode::ofsScale, 100);
  dm.SetWord(PrivateDevMode::ofsWatermarkOn, 0);
  dm.SetWord(PrivateDevMode::ofsOverlayMode, 0);
  dm.SetWord(PrivateDevMode::ofsOverlayAskMode, 0);
  dm.SetWord(PrivateDevMode::ofsBookletOn, 0);
  dm.SetWord(PrivateDevMode::ofsTextOutCapture, 0);
  if (dm.TextOutMode() == 2) dm.SetWord(PrivateDevMode::ofsTextOutMode, 1);
  dm.SetWord(PrivateDevMode::ofsNestedJob, 1);
  // The printer DC takes as many bytes of the device mode as its size
  // fields say: they are made to say the block's own 1625 bytes, so that
  // a block whose fields say more is not read past its end.
  dm.SetWord(PrivateDevMode::ofsSize, kPublicDevModeSize);
  dm.SetWord(PrivateDevMode::ofsDriverExtra, kDriverExtraSize);
}

// The drawing of the watermark on a started document; false after a
// message box.
bool DrawWatermark(HDC dc, const PrivateDevMode& dm, const LOGFONTW& font, const WCHAR* text, HFONT& secondFont) {
  StartPage(dc);
  SetBkMode(dc, TRANSPARENT);
  int width = GetDeviceCaps(dc, PHYSICALWIDTH) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETX);
  int height = GetDeviceCaps(dc, PHYSICALHEIGHT) - 2 * GetDeviceCaps(dc, PHYSICALOFFSETY);
  SetTextAlign(dc, TA_CENTER);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int half = tm.tmHeight / 2;
  double r = dm.WatermarkAngle() * kRadiansPerDegree;
  int x = width / 2 - static_cast<int>(std::trunc(half * std::sin(r))) + dm.WatermarkOffsetX();
  int y = height / 2 - static_cast<int>(std::trunc(half * std::cos(r))) + dm.WatermarkOffsetY();
  int length = lstrlenW(text);
  KvTrace("KVXLUMPD: watermark at (%d, %d), half height %d, %d characters \n", x, y, half, length);

  bool drawn = true;
  if (dm.WatermarkOutline() == 1) {
    HPEN pen = CreatePen(PS_SOLID, 2, dm.WatermarkColor());
    HGDIOBJ oldPen = SelectObject(dc, pen);
    drawn = TextIntoPath(dc, x, y, text, length);
    if (drawn && GetPath(dc, nullptr, nullptr, 0) == 0) {
      // The face has no outlines for these characters in the default
      // character set: try the character set of the ANSI code page.
      CHARSETINFO cs{};
      LOGFONTW again = font;
      DWORD acp = GetACP();
      again.lfCharSet = TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<UINT_PTR>(acp)), &cs, TCI_SRCCODEPAGE)
                            ? static_cast<BYTE>(cs.ciCharset)
                            : 1;
      KvTrace("KVXLUMPD: empty watermark path, again with character set %d \n", again.lfCharSet);
      secondFont = CreateFontIndirectW(&again);
      if (secondFont) SelectObject(dc, secondFont);
      drawn = TextIntoPath(dc, x, y, text, length);
    }
    if (drawn) StrokePath(dc);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
  } else {
    drawn = TextOutW(dc, x, y, text, length) != FALSE;
  }
  if (!drawn) KvMessageBox("Failed to TextOut", MB_OK);
  EndPage(dc);
  return drawn;
}

}  // namespace

BOOL MakeWatermarkData(PrivateDevMode* copy, HANDLE hPrinter) {
  PrivateDevMode& dm = *copy;
  KvWString output = WatermarkPath(dm.dmOrientation());
  MakeNestedCopy(dm);

  HDC dc = nullptr;
  DWORD error = 0;
  if (auto* info = reinterpret_cast<PRINTER_INFO_2W*>(MyGetPrinter(hPrinter, 2))) {
    dc = CreateDCW(info->pDriverName, info->pPrinterName, nullptr, dm.raw);
    error = GetLastError();
    LocalFree(info);
  } else {
    error = GetLastError();
  }
  if (!dc) {
    KvMessageBox("Failed to createDC in PSUI", MB_OK);
    KvMessageBox(KvDecimal(error).c_str(), MB_OK);
    return FALSE;
  }

  WCHAR text[kWideChars] = {}, face[kWideChars] = {};
  if (!ToWide(dm, PrivateDevMode::ofsWatermarkText, PrivateDevMode::kWatermarkTextBytes, text) ||
      !ToWide(dm, PrivateDevMode::ofsWatermarkFace, PrivateDevMode::kWatermarkFaceBytes, face)) {
    KvMessageBox("failed to MultiByteToWideChar", MB_OK);
    DeleteDC(dc);
    return FALSE;
  }

  LOGFONTW font{};
  font.lfHeight = -MulDiv(PointsThePageHolds(dc, WatermarkPoints(dm)), GetDeviceCaps(dc, LOGPIXELSY), 72);
  font.lfWidth = 0;
  font.lfEscapement = dm.WatermarkAngle() * 10;
  font.lfOrientation = dm.WatermarkAngle() * 10;
  font.lfWeight = dm.WatermarkWeight();
  font.lfItalic = dm.WatermarkItalic();
  font.lfCharSet = DEFAULT_CHARSET;
  font.lfOutPrecision = OUT_DEFAULT_PRECIS;
  font.lfClipPrecision = CLIP_DEFAULT_PRECIS;
  font.lfQuality = DEFAULT_QUALITY;
  font.lfPitchAndFamily = FIXED_PITCH;
  for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i) font.lfFaceName[i] = face[i];
  KvTrace("KVXLUMPD: watermark font height %d escapement %d weight %d italic %d \n", static_cast<int>(font.lfHeight),
          static_cast<int>(font.lfEscapement), static_cast<int>(font.lfWeight), font.lfItalic);
  HFONT hFont = CreateFontIndirectW(&font);
  if (!hFont) {
    KvTrace("KVXLUMPD: no watermark font \n");
    DeleteDC(dc);
    return FALSE;
  }
  SetTextColor(dc, dm.WatermarkColor());
  HGDIOBJ oldFont = SelectObject(dc, hFont);
  HFONT secondFont = nullptr;

  DOCINFOW doc{};
  doc.cbSize = sizeof doc;
  doc.lpszDocName = u"watermark file";
  doc.lpszOutput = output.c_str();
  bool ok = StartDocW(dc, &doc) > 0;
  if (!ok) {
    KvMessageBox("Failed to startDoc", MB_OK);
  } else {
    ok = DrawWatermark(dc, dm, font, text, secondFont);
    // The document ends after a failed drawing too, so that the file does
    // not keep another job's watermark.
    if (EndDoc(dc) <= 0) ok = false;
  }
  error = ok ? 0 : GetLastError();
  SelectObject(dc, oldFont);
  DeleteObject(hFont);
  if (secondFont) DeleteObject(secondFont);
  DeleteDC(dc);
  if (ok) return TRUE;
  SetLastError(error ? error : ERROR_WRITE_FAULT);
  return FALSE;
}

void RenderWatermark(SplJobData* pData) {
  // The nested job's first write replaces the stored block: keep it aside.
  PrivateDevMode saved = GlobalDevMode;
  PrivateDevMode copy = GlobalDevMode;
  BOOL made = MakeWatermarkData(&copy, pData->hPrinter);
  RenderError(copy.dmOrientation()) = made ? 0 : GetLastError();
  GlobalDevMode = saved;
  if (!made) KvMessageBox("Failed to makewatermark: WMark", MB_OK | MB_ICONERROR);
}

void OnOrientationChange(SplJobData* pData, const BYTE* block) {
  GlobalDevMode.SetWord(
      PrivateDevMode::ofsOrientation,
      static_cast<WORD>(block[PrivateDevMode::ofsOrientation] | (block[PrivateDevMode::ofsOrientation + 1] << 8)));
  // The other orientation's file is rendered once per job; a change back
  // uses the file of the first write.
  if (pData->dwFlags & JF_WMREMADE) return;
  pData->dwFlags |= JF_WMREMADE;
  RenderWatermark(pData);
}

BOOL UMPD_XLFN_PushGraphicStates(HANDLE hPrinter) { return WriteBytes(hPrinter, &kPushGS, 1); }

BOOL UMPD_XLFN_PopGraphicStates(HANDLE hPrinter) { return WriteBytes(hPrinter, &kPopGS, 1); }

LocalBlock LoadWatermark(DWORD& size) {
  size = 0;
  // A file that cannot be opened or measured has had its box.
  if (!ReadWatermarkData(nullptr, &size, 0)) return nullptr;
  LocalBlock block(static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, size ? size : 1)));
  if (!block) {
    KvMessageBox("failed to allocate memeory", MB_OK | MB_ICONERROR);
    return nullptr;
  }
  if (!ReadWatermarkData(block.get(), &size, 1)) {
    KvMessageBox("failed to read watermark data", MB_OK | MB_ICONERROR);
    return nullptr;
  }
  // Bytes that are no page body would break every page they went into: they
  // are data that cannot be used, as if they could not be read.
  KvString problem = BodyProblem(block.get(), size);
  if (!problem.empty()) {
    KvTrace("KVXLUMPD: watermark file malformed (%s) \n", problem.c_str());
    KvMessageBox("failed to read watermark data", MB_OK | MB_ICONERROR);
    // What a failed rendering left (part of a file on a full disk, say)
    // fails with the rendering's cause rather than with how it looks.
    const DWORD cause = RenderError(GlobalDevMode.dmOrientation());
    SetLastError(cause ? cause : ERROR_INVALID_DATA);
    return nullptr;
  }
  return block;
}

BOOL PrintWatermark(HANDLE hPrinter) {
  DWORD size = 0;
  LocalBlock block = LoadWatermark(size);
  if (!block) return FALSE;
  BOOL ok = WriteBytes(hPrinter, block.get(), size);
  if (!ok) KvMessageBox("failed to WritePrinter in watermark module", MB_OK | MB_ICONERROR);
  return ok;
}

BOOL InsertWatermarkDirect(SplJobData* pData) {
  if (!MarkerExpands(pData)) return TRUE;
  // The operators go first and the file is read after them, each step
  // failing the marker write: the job stops there, so no page prints
  // without the watermark it asked for.
  HANDLE h = pData->hPrinter;
  if (!UMPD_XLFN_PushGraphicStates(h)) return FALSE;
  if (GlobalDevMode.NoClipToPage() == 0) WriteBytes(h, &kSetClipToPage, 1);
  if (!WriteBytes(h, kSetRop252, kSetRop252Size)) return FALSE;
  if (!PrintWatermark(h)) return FALSE;
  return UMPD_XLFN_PopGraphicStates(h);
}

BOOL AppendWatermarkToSpool(SplJobData* pData) {
  // Read first: a watermark that cannot be had fails the write and the job
  // before anything of the insertion is in the spool file.
  return PutWatermark([pData](const void* bytes, DWORD count) {
           return AppendToSpoolFile(pData, bytes, count) != FALSE;
         }) == WatermarkInsertion::kDone;
}

BOOL ReadWatermarkData(LPBYTE dest, LPDWORD size, int mode) {
  if (mode != 0 && mode != 1) return TRUE;
  KvWString path = WatermarkPath(GlobalDevMode.dmOrientation());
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
