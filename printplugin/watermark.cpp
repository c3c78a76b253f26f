// The watermark: a line of text the driver renders once per job (and once
// more after an orientation change) into a watermark file, through a nested
// job on a printer DC of the same printer, and that this library inserts
// wherever the job stream carries the watermark marker.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "driver_env.h"
#include "job_features.h"
#include "pxl_tags.h"
#include "spool_file.h"

namespace {

// Degrees to radians as the driver has always turned them (3.14159 / 180):
// the watermark's place on the page depends on it.
constexpr double kRadiansPerDegree = 0.01745327777777778;
constexpr int kWideChars = 160;

constexpr BYTE kPushGS = 0x61;
constexpr BYTE kPopGS = 0x60;
constexpr BYTE kSetClipToPage = 0x69;
constexpr BYTE kSetRop252[] = {0xC0, 0xFC, 0xF8, 0x2C, 0x7B};

// The watermark file of an orientation. The device renders every
// orientation but landscape as portrait, so those share the portrait file.
std::u16string WatermarkPath(SHORT orientation) {
  return SpoolDriverPath(orientation == 2 ? u"kvpcl6_2.wmk" : u"kvpcl6.wmk");
}

// ---- the watermark file's contents ----
// A watermark file is a PCL XL page body (little-endian binding) that goes
// into the middle of another job's pages. A file that does not read as such
// a body (cut short, another binding, escapes, or operators that open or end
// pages, sessions or streams) would break every page it went into.

unsigned long LittleEndian(const BYTE* p, size_t n) {
  unsigned long v = 0;
  for (size_t i = 0; i < n; ++i) v |= static_cast<unsigned long>(p[i]) << (8 * i);
  return v;
}

// Empty when `data` is a body that can stand inside a page, else what is wrong.
// Besides the tags, the order is checked as an interpreter reads it: every
// data value is named by an attribute id, every attribute list ends with an
// operator, and embedded data follows an operator.
std::string BodyProblem(const BYTE* data, DWORD size) {
  if (size == 0) return "the file is empty";
  size_t at = 0;
  int saved = 0;
  // The body goes in at the start of a page, which has no font: a Text
  // needs a SetFont of the body before it, not inside a state popped since.
  bool font = false;
  std::vector<bool> savedFont;
  bool value = false;       // a data value waits for its attribute id
  bool attributes = false;  // an attribute list waits for its operator
  bool afterOperator = false;
  auto cut = [&](size_t need) { return need > size - at; };
  auto where = [&](size_t byte) { return " at byte " + std::to_string(byte); };
  while (at < size) {
    BYTE b = data[at];
    if (pxl::IsWhiteSpace(b)) {
      ++at;
    } else if (b == 0x1B) {
      return "an escape" + where(at);
    } else if (pxl::IsDataType(b)) {
      if (value) return "a data value without an attribute id" + where(at);
      size_t count = pxl::FixedElementCount(b);
      ++at;
      if (pxl::IsArrayType(b)) {
        if (cut(1)) return "a value cut short";
        BYTE lengthType = data[at];
        size_t width = lengthType == 0xC0 ? 1 : lengthType == 0xC1 ? 2 : 0;
        if (width == 0) return "an array length that is not ubyte or uint16" + where(at);
        if (cut(1 + width)) return "a value cut short";
        count = LittleEndian(data + at + 1, width);
        at += 1 + width;
      }
      if (cut(count * pxl::ElementSize(b))) return "a value cut short";
      at += count * pxl::ElementSize(b);
      value = true;
      afterOperator = false;
    } else if (b == 0xF8 || b == 0xF9) {
      if (!value) return "an attribute id without a value" + where(at);
      if (cut(b == 0xF8 ? 2 : 3)) return "an attribute id cut short";
      at += b == 0xF8 ? 2 : 3;
      value = false;
      attributes = true;
    } else if (b == 0xFA || b == 0xFB) {
      if (!afterOperator) return "embedded data that does not follow an operator" + where(at);
      size_t width = b == 0xFA ? 4 : 1;
      if (cut(1 + width)) return "embedded data cut short";
      unsigned long length = LittleEndian(data + at + 1, width);
      at += 1 + width;
      if (cut(length)) return "embedded data cut short";
      at += length;
      afterOperator = false;
    } else if (pxl::IsOperator(b)) {
      if (value) return "a data value without an attribute id" + where(at);
      if (pxl::IsStructureOperator(b)) return "an operator that opens or ends a page, session or stream" + where(at);
      if (b == kPushGS) {
        ++saved;
        savedFont.push_back(font);
      }
      if (b == kPopGS) {
        if (--saved < 0) return "PopGS without PushGS" + where(at);
        font = savedFont.back();
        savedFont.pop_back();
      }
      if (b == pxl::kSetFont) font = true;
      if (b == pxl::kText && !font) return "Text with no font set before it" + where(at);
      ++at;
      attributes = false;
      afterOperator = true;
    } else {
      return "an unknown tag" + where(at);
    }
  }
  if (value) return "a data value without an attribute id at the end";
  if (attributes) return "an attribute list without an operator at the end";
  if (saved != 0) return "PushGS without PopGS";
  return {};
}

// The watermark file of the stored orientation, whole and checked. A file
// that cannot be read or is not a page body is traced and gives false; the
// marker then inserts nothing.
bool LoadWatermark(std::vector<BYTE>& out) {
  DWORD size = 0;
  if (!ReadWatermarkData(nullptr, &size, 0)) {
    KvTrace("KVXLUMPD: watermark file missing: no watermark \n");
    return false;
  }
  out.assign(size, 0);
  if (size > 0 && !ReadWatermarkData(out.data(), &size, 1)) {
    KvMessageBox("failed to read watermark data", MB_OK | MB_ICONERROR);
    KvTrace("KVXLUMPD: watermark file unreadable: no watermark \n");
    return false;
  }
  out.resize(size);
  std::string problem = BodyProblem(out.data(), size);
  if (!problem.empty()) {
    KvTrace("KVXLUMPD: watermark file malformed (%s): no watermark \n", problem.c_str());
    return false;
  }
  return true;
}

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
  std::u16string output = WatermarkPath(dm.dmOrientation());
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
    KvMessageBox(std::to_string(error).c_str(), MB_OK);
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
  SelectObject(dc, oldFont);
  DeleteObject(hFont);
  if (secondFont) DeleteObject(secondFont);
  DeleteDC(dc);
  return ok ? TRUE : FALSE;
}

void RenderWatermark(SplJobData* pData) {
  // The nested job's first write replaces the stored block: keep it aside.
  PrivateDevMode saved = GlobalDevMode;
  PrivateDevMode copy = GlobalDevMode;
  BOOL made = MakeWatermarkData(&copy, pData->hPrinter);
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

BOOL PrintWatermark(HANDLE hPrinter, const std::vector<BYTE>& data) {
  if (!WriteBytes(hPrinter, data.data(), static_cast<DWORD>(data.size()))) {
    KvMessageBox("failed to WritePrinter in watermark module", MB_OK | MB_ICONERROR);
    return FALSE;
  }
  return TRUE;
}

BOOL InsertWatermarkDirect(SplJobData* pData) {
  if (!MarkerExpands(pData)) return TRUE;
  // The file is read before anything is written: a watermark that cannot be
  // had leaves the page as it is instead of half an insertion.
  std::vector<BYTE> data;
  if (!LoadWatermark(data)) return TRUE;
  HANDLE h = pData->hPrinter;
  if (!UMPD_XLFN_PushGraphicStates(h)) return FALSE;
  if (GlobalDevMode.NoClipToPage() == 0) WriteBytes(h, &kSetClipToPage, 1);
  if (!WriteBytes(h, kSetRop252, sizeof kSetRop252)) return FALSE;
  if (!PrintWatermark(h, data)) return FALSE;
  return UMPD_XLFN_PopGraphicStates(h);
}

BOOL AppendWatermarkToSpool(SplJobData* pData) {
  std::vector<BYTE> insertion;
  if (!WatermarkForOverlay(insertion)) return TRUE;
  return AppendToSpoolFile(pData, insertion.data(), static_cast<DWORD>(insertion.size()));
}

BOOL WatermarkForOverlay(std::vector<BYTE>& insertion) {
  std::vector<BYTE> data;
  if (!LoadWatermark(data)) return FALSE;
  // Saved and restored around it as on the other paths: the watermark's
  // clip, raster operation and colours stay out of the rest of the overlay
  // and of every page the overlay goes into.
  insertion = {kPushGS, kSetClipToPage};
  insertion.insert(insertion.end(), std::begin(kSetRop252), std::end(kSetRop252));
  insertion.insert(insertion.end(), data.begin(), data.end());
  insertion.push_back(kPopGS);
  return TRUE;
}

BOOL ReadWatermarkData(LPBYTE dest, LPDWORD size, int mode) {
  if (mode != 0 && mode != 1) return TRUE;
  std::u16string path = WatermarkPath(GlobalDevMode.dmOrientation());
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
