#include "dib_file.h"

#include <limits.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "dev_blocks.h"
#include "uivalue.h"
#include "util/util_save.h"
#include "value_ids.h"
#include "cfg/uivalue_state.h"

namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
// No kept preview comes near this; a header asking for more is damaged, and
// is refused before anything is allocated.
constexpr uint64_t kMaxDibBytes = uint64_t{1} << 30;
// A file may end up to one strip short of the rows its header declares (the
// missing rows read as zeros); one that holds less is not the image its
// header says and is refused before its block is allocated.
constexpr uint64_t kShortStripBytes = 64u << 10;

WORD ColorsOfBits(int bits) {
  switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
  }
}

uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(uint8_t* p, uint32_t v) {
  PutU16(p, v);
  PutU16(p + 2, v >> 16);
}

int DpiOf(LONG pelsPerMeter) { return static_cast<int>(pelsPerMeter * 0.0254 + 0.5); }

// The headers at the file's position: the optional file header (its pixel
// offset, 0 without one, in which case the file goes back to `start`) and
// the 40-byte information header.
bool ReadHeaders(HFILE file, LONG* start, DWORD* pixelOffset, BITMAPINFOHEADER* info) {
  *start = _llseek(file, 0, FILE_CURRENT);
  if (*start < 0) return false;
  uint8_t fileHeader[kFileHeaderBytes];
  if (_lread(file, fileHeader, sizeof fileHeader) != sizeof fileHeader) return false;
  if (fileHeader[0] == 'B' && fileHeader[1] == 'M') {
    *pixelOffset = U32(fileHeader + 10);
  } else {
    *pixelOffset = 0;
    if (_llseek(file, *start, FILE_BEGIN) != *start) return false;
  }
  if (_lread(file, info, sizeof *info) != sizeof *info) return false;
  return info->biSize == kInfoHeaderBytes;
}

// The colour count and the size of the pixel rows of a plain, uncompressed,
// bottom-up DIB; false for any header whose image the block form cannot hold
// soundly (no width or height, a top-down or compressed image, a bit count
// without a row layout, a colour table larger than its pixels can index or
// than 256 entries, or a block beyond the limit).
bool PlainLayout(const BITMAPINFOHEADER& h, WORD* colors, uint32_t* imageBytes) {
  if (h.biWidth <= 0 || h.biHeight <= 0 || h.biCompression != BI_RGB) return false;
  const int bits = h.biBitCount;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
  const uint32_t limit = bits <= 8 ? ColorsOfBits(bits) : 256u;
  if (h.biClrUsed > limit) return false;
  *colors = Dib_ColorCount(&h, 0);
  const uint64_t row = (static_cast<uint64_t>(h.biWidth) * static_cast<uint64_t>(bits) + 31) / 32 * 4;
  const uint64_t image = row * static_cast<uint64_t>(h.biHeight);
  if (kInfoHeaderBytes + 4u * *colors + image > kMaxDibBytes) return false;
  *imageBytes = static_cast<uint32_t>(image);
  return true;
}

// The layout, and pixel rows in the file at most a strip short of it. The
// rows start at the file header's offset, or after the colour table.
bool SoundImage(HFILE file, LONG start, DWORD pixelOffset, const BITMAPINFOHEADER& h, WORD* colors,
                uint32_t* imageBytes) {
  if (!PlainLayout(h, colors, imageBytes)) return false;
  const LONG at = _llseek(file, 0, FILE_CURRENT);
  const LONG end = _llseek(file, 0, FILE_END);
  if (at < 0 || end < 0 || _llseek(file, at, FILE_BEGIN) != at) return false;
  const uint64_t rows =
      static_cast<uint64_t>(start) + (pixelOffset ? pixelOffset : kInfoHeaderBytes + 4u * uint64_t{*colors});
  const uint64_t held = static_cast<uint64_t>(end) > rows ? static_cast<uint64_t>(end) - rows : 0;
  return held + kShortStripBytes >= *imageBytes;
}

}  // namespace

WORD Dib_ColorCount(const void* header, int core) {
  if (core) return ColorsOfBits(static_cast<const BITMAPCOREHEADER*>(header)->bcBitCount);
  const BITMAPINFOHEADER* info = static_cast<const BITMAPINFOHEADER*>(header);
  if (info->biClrUsed) return static_cast<WORD>(info->biClrUsed);
  return ColorsOfBits(info->biBitCount);
}

int Dib_PaletteBytes(const void* header) {
  const bool core = *static_cast<const DWORD*>(header) == sizeof(BITMAPCOREHEADER);
  return Dib_ColorCount(header, core) * (core ? 3 : 4);
}

int Dib_CheckFits(HFILE file, int bedWidth, int bedHeight, DibFit* fit) {
  LONG start = 0;
  DWORD pixelOffset = 0;
  BITMAPINFOHEADER h;
  if (!fit || !ReadHeaders(file, &start, &pixelOffset, &h)) return 0;
  if (h.biXPelsPerMeter == 0 || h.biXPelsPerMeter != h.biYPelsPerMeter) return 0;
  const int dpi = DpiOf(h.biXPelsPerMeter);
  // A resolution that rounds to nothing (or below) places no image.
  if (dpi <= 0) return 0;
  // Nor does one finer than the scanner's finest: no prescan of it has that.
  const int maxResolution = Dev_Caps().maxResolution;
  if (maxResolution > 0 && dpi > maxResolution) return 0;
  WORD colors = 0;
  uint32_t imageBytes = 0;
  if (!SoundImage(file, start, pixelOffset, h, &colors, &imageBytes)) return 0;

  RECT area = fit->area;
  const double inchesWide = static_cast<double>(h.biWidth) / dpi;
  const double inchesHigh = static_cast<double>(h.biHeight) / dpi;
  if (bedWidth / static_cast<double>(kBedUnitsPerInch) < inchesWide + area.left / static_cast<double>(kBedUnitsPerInch))
    return 0;
  if (bedHeight / static_cast<double>(kBedUnitsPerInch) < inchesHigh + area.top / static_cast<double>(kBedUnitsPerInch))
    return 0;

  area.right = static_cast<LONG>(inchesWide * kBedUnitsPerInch + area.left);
  area.bottom = static_cast<LONG>(inchesHigh * kBedUnitsPerInch + area.top);
  fit->dpi = dpi;
  fit->area = area;
  // Back to where the image starts (the file's start, as Dib_Load opens it).
  _llseek(file, start, FILE_BEGIN);
  return 1;
}

HGLOBAL Dib_ReadFile(HFILE file) {
  LONG start = 0;
  DWORD pixelOffset = 0;
  BITMAPINFOHEADER h;
  WORD colors = 0;
  uint32_t imageBytes = 0;
  if (!ReadHeaders(file, &start, &pixelOffset, &h) || !SoundImage(file, start, pixelOffset, h, &colors, &imageBytes)) {
    _lclose(file);
    return nullptr;
  }
  // The block holds exactly its padded rows, whatever size the header gave.
  h.biSizeImage = imageBytes;
  if (h.biClrUsed == 0) h.biClrUsed = colors;
  const uint32_t tableBytes = 4u * colors;
  HGLOBAL block = GlobalAlloc(GHND, kInfoHeaderBytes + tableBytes + imageBytes);
  uint8_t* p = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  if (!p) {
    if (block) GlobalFree(block);
    _lclose(file);
    return nullptr;
  }
  memcpy(p, &h, kInfoHeaderBytes);
  // Short reads leave the rest of the table and of the rows zero.
  _lread(file, p + kInfoHeaderBytes, tableBytes);
  bool rows = true;
  if (pixelOffset) {
    const bool reachable = pixelOffset <= static_cast<DWORD>(LONG_MAX - start);
    const LONG target = reachable ? static_cast<LONG>(start + static_cast<LONG>(pixelOffset)) : 0;
    rows = reachable && _llseek(file, target, FILE_BEGIN) == target;
  }
  if (rows) _lread(file, p + kInfoHeaderBytes + tableBytes, imageBytes);
  GlobalUnlock(block);
  _lclose(file);
  return block;
}

HGLOBAL Dib_Load(LPCSTR path) {
  const HFILE file = _lopen(path, OF_READ);
  if (file == HFILE_ERROR) return nullptr;
  // The reader only checks and reads; the placement it found goes into the
  // settings here, once the image is read whole.
  DibFit fit{0, RECT{}};
  int bedWidth = 0, bedHeight = 0;
  UIValue_Get(kValPrescanArea, &fit.area);
  UIValue_Get(kValScanAreaWidth, &bedWidth);
  UIValue_Get(kValScanAreaHeight, &bedHeight);
  if (!Dib_CheckFits(file, bedWidth, bedHeight, &fit)) {
    _lclose(file);
    return nullptr;
  }
  HGLOBAL dib = Dib_ReadFile(file);
  if (!dib) return nullptr;
  UIValue_Set(kValPreviewDpi, &fit.dpi);
  UIValue_Set(kValPrescanArea, &fit.area);
  return dib;
}

// The file is written whole beside the old one and replaces it once complete:
// a save that fails or is cut off leaves the preview kept before.
int Dib_Save(LPCSTR path, HGLOBAL dib) {
  if (!dib || !path) return 0;
  const uint8_t* p = static_cast<const uint8_t*>(GlobalLock(dib));
  const SIZE_T size = p ? GlobalSize(dib) : 0;
  // A block too small for its header, or too large for the file header's
  // size field, is written as nothing.
  if (!p || size < kInfoHeaderBytes || size > UINT32_MAX - kFileHeaderBytes) {
    if (p) GlobalUnlock(dib);
    return 0;
  }
  const BITMAPINFOHEADER* info = reinterpret_cast<const BITMAPINFOHEADER*>(p);
  std::vector<uint8_t> bytes(kFileHeaderBytes + size);
  bytes[0] = 'B';
  bytes[1] = 'M';
  PutU32(&bytes[2], static_cast<uint32_t>(size + kFileHeaderBytes));
  PutU32(&bytes[10],
         info->biSize + 4u * Dib_ColorCount(info, info->biSize == sizeof(BITMAPCOREHEADER)) + kFileHeaderBytes);
  memcpy(&bytes[kFileHeaderBytes], p, size);
  GlobalUnlock(dib);
  return Path_SaveWhole(path, bytes.data(), bytes.size());
}

void Dib_FreePreview(HGLOBAL* handle) {
  if (*handle) GlobalFree(*handle);
  *handle = nullptr;
  HPALETTE palette = nullptr;
  UIValue_Get(kValDisplayPalette, &palette);
  if (palette) DeleteObject(palette);
  palette = nullptr;
  UIValue_Set(kValDisplayPalette, &palette);
}

void Dib_FreePreviews(int heldOnly) {
  if (!heldOnly || g_previewDib) Dib_FreePreview(&g_previewDib);
  for (HGLOBAL& dib : g_previewDibByMode)
    if (!heldOnly || dib) Dib_FreePreview(&dib);
}

void Dib_FreeCmykPreview(void) {
  Dib_FreePreview(&g_previewDibByMode[1]);
  UIValue_Set(kValModePreviewDib, &g_previewDibByMode[1]);
}
