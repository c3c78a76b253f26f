// The preview's rendering of the prescan image: whole-pixel scaling by step
// tables, the composite and monitor-gamma tone tables, and the conversion to
// what the display and the scan mode show (true colour, the 6x6x6 cube by
// error diffusion, greys, or black and white), handed to the device at once.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "command_ids.h"
#include "window_seam.h"
#include "ui_dialogs.h"
#include "ui_procs.h"
#include "ui_preview.h"
#include "value_access.h"
#include "uivalue.h"
#include "value_ids.h"

namespace {

// The six channel levels of the 216-colour cube, 51 apart. A cube index packs them as blue +
// 6·green + 36·red, which is the order both Pvw_FillCubeQuads and the dither's error terms read.
const BYTE kCubeLevel[6] = {0, 51, 102, 153, 204, 255};

// The four 256-entry tables of one tone set, locked for the life of the
// object. A table that cannot be locked reads as the identity, so that a
// missing set shows the image unchanged instead of failing.
class ToneLock {
 public:
  // Reads the set named by valueId, then locks each of its four handles only when its block holds
  // at least kToneTableBytes. A null pointer marks a channel that reads as identity.
  explicit ToneLock(int valueId) {
    UIValue_Get(valueId, &set_);
    for (int c = 0; c < 4; ++c) {
      const HGLOBAL h = set_.table[c];
      table_[c] = (h && GlobalSize(h) >= kToneTableBytes) ? static_cast<const uint16_t*>(GlobalLock(h)) : nullptr;
    }
  }
  // Unlocks exactly the handles the constructor locked, using the handles kept in set_.
  ~ToneLock() {
    for (int c = 0; c < 4; ++c)
      if (table_[c]) GlobalUnlock(set_.table[c]);
  }
  // Copies are barred because each copy would unlock the same handles again when destroyed.
  ToneLock(const ToneLock&) = delete;
  ToneLock& operator=(const ToneLock&) = delete;

  // Entry v of channel c (0 master, 1 red, 2 green, 3 blue). Entries of a
  // 16-bit table can exceed a sample's range: they are clamped to 255, so
  // that one table's result always indexes the next one safely.
  int operator()(int c, int v) const {
    // Clamping the input keeps any int, such as a dithered or out-of-range value, inside the 256
    // entries.
    v = std::clamp(v, 0, 255);
    return table_[c] ? std::min<int>(table_[c][v], 255) : v;
  }
  // The low byte of an entry, as the readouts and the magnifier show it.
  int Low(int c, int v) const { return table_[c] ? table_[c][std::clamp(v, 0, 255)] & 0xFF : std::clamp(v, 0, 255); }

 private:
  ToneTableSet set_{};
  const uint16_t* table_[4] = {};
};

// Channel indices in the order of the tone set's tables, the same order ToneLock's operators take.
enum { kMaster, kRed, kGreen, kBlue };

// Modes rendered at one bit per pixel. The range test relies on the numeric order of the mode
// constants from MODE_LINEART_RED to MODE_HALFTONE.
bool IsLineArtMode(int mode) {
  return mode == MODE_LINEART || (mode >= MODE_LINEART_RED && mode <= MODE_HALFTONE) || mode == MODE_FAX_STANDARD ||
         mode == MODE_FAX_FINE;
}

// Modes in which a 24-bit pixel, after its tone tables, is reduced to one grey value by Luminance.
bool IsLuminanceMode(int mode) {
  return mode == MODE_GRAY || mode == MODE_LINEART || mode == MODE_HALFTONE || mode == MODE_16GRAY ||
         mode == MODE_FAX_STANDARD || mode == MODE_FAX_FINE;
}

// Black-and-white modes, which skip the monitor-gamma tables, so their threshold sees the
// composite-toned value.
bool IsUngammaedMode(int mode) {
  return mode == MODE_LINEART || mode == MODE_HALFTONE || mode == MODE_FAX_STANDARD || mode == MODE_FAX_FINE;
}

// The weights 14, 38 and 76 sum to 128, so the shift divides exactly and white stays 255. Pure
// green (0, 255, 0) gives 76·255 >> 7 = 151.
int Luminance(int b, int g, int r) { return (14 * b + 38 * r + 76 * g) >> 7; }

// The source column (or row) of scaled-image pixel `start` and the step
// table's position there.
void StartOf(const std::vector<uint8_t>& steps, int t, int d, int start, int* source, int* position) {
  // A negative start counts as the first pixel. Each full period of t entries advances exactly d
  // source pixels, so whole periods are added at once and only the partial period is summed. With
  // t = 3, d = 2 (steps {0, 1, 1}) and start 4, one period gives 2, plus steps[0] = 0, so the
  // result is source 2 at position 1.
  start = std::max(start, 0);
  const int pos = start % t;
  int sum = d * (start / t);
  for (int i = 0; i < pos; ++i) sum += steps[static_cast<size_t>(i)];
  *source = sum;
  *position = pos;
}

// The number of scaled pixels whose advances reach `extent` source pixels.
int ScaledExtent(const std::vector<uint8_t>& steps, int t, int d, int extent) {
  // Counts whole periods first, then adds steps of the next period until the remaining source
  // pixels are used up. With t = 3, d = 2 and extent 3, two source pixels give 3 scaled pixels,
  // then steps 0 and 1 consume the third source pixel, giving 5.
  if (extent <= 0) return 0;
  int count = (extent / d) * t;
  int rest = extent % d;
  for (int i = 0; rest > 0 && i < t; ++i) {
    rest -= steps[static_cast<size_t>(i)];
    ++count;
  }
  return count;
}

// Empty or inverted rectangles are skipped, so callers can pass margins that have vanished.
void FillWhite(HDC dc, int left, int top, int right, int bottom) {
  if (right <= left || bottom <= top) return;
  const RECT r{left, top, right, bottom};
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

}  // namespace

// Spreads a source pixels over n scaled pixels by carrying the remainder r, so the n entries sum
// to a whenever a/n stays below 255 (each entry must fit a byte). With n = 3 and a = 2 the table
// is {0, 1, 1}: entry i is how far the source advances after scaled pixel i. Bad input leaves the
// table untouched and returns 0.
int Pvw_BuildStepTable(uint8_t* table, int n, int a) {
  if (!table || n <= 0 || a <= 0) return 0;
  int r = 0;
  for (int i = 0; i < n; ++i) {
    table[i] = static_cast<uint8_t>(std::min((a + r) / n, 255));
    r = (a + r) % n;
  }
  return 1;
}

// Entry i takes blue from i % 6, green from (i / 6) % 6 and red from i / 36, matching the index
// the dither decodes.
void Pvw_FillCubeQuads(RGBQUAD* quads) {
  for (int i = 0; i < 216; ++i)
    quads[i] = RGBQUAD{kCubeLevel[i % 6], kCubeLevel[(i / 6) % 6], kCubeLevel[(i / 36) % 6], 0};
}

void Pvw_FillGrayQuads(RGBQUAD* quads) {
  for (int i = 0; i < 256; ++i) {
    const BYTE v = static_cast<BYTE>(i);
    quads[i] = RGBQUAD{v, v, v, 0};
  }
}

void Pvw_FillMonoQuads(RGBQUAD* quads) {
  quads[0] = RGBQUAD{0, 0, 0, 0};
  quads[1] = RGBQUAD{255, 255, 255, 0};
}

// On a display of 8 bits or fewer, a colour scan gets 8-bit cube output. On a deeper display it
// shows in true colour only when the image is 24-bit, and as greys otherwise. The grey family
// stays at 8 bits, line-art modes drop to 1 bit, and any other mode follows the image depth.
PvwOutput Pvw_OutputFor(int scanMode, int imageBits, int displayBits) {
  const bool palette = displayBits <= 8;
  if (scanMode == MODE_RGB) {
    if (palette) return {MODE_256COLOR, 8};
    return imageBits == 24 ? PvwOutput{MODE_RGB, 24} : PvwOutput{MODE_GRAY, 8};
  }
  if (scanMode == MODE_GRAY || (scanMode >= MODE_256COLOR && scanMode <= MODE_GRAY_BLUE) || scanMode == MODE_16GRAY)
    return {scanMode, 8};
  if (IsLineArtMode(scanMode)) return {scanMode, 1};
  return {scanMode, imageBits == 24 ? 24 : 8};
}

// One step table serves both axes, since it depends only on d and t. startX and startY are
// positions in the scaled image. Rows run until either the destination or the source runs out, so
// a short source leaves the remaining destination rows untouched.
void Pvw_RenderRows(const uint8_t* srcBits, int d, int srcStride, int srcWidth, int srcHeight, int srcBitsPerPixel,
                    uint8_t* dstBits, int t, int dstStride, int dstWidth, int dstHeight, int dstDepth, int startX,
                    int startY, int mode) {
  if (!srcBits || !dstBits || d <= 0 || t <= 0 || (srcBitsPerPixel != 8 && srcBitsPerPixel != 24)) return;
  std::vector<uint8_t> steps(static_cast<size_t>(t));
  Pvw_BuildStepTable(steps.data(), t, d);
  int x0 = 0, xPos0 = 0, row = 0, rowPos = 0;
  StartOf(steps, t, d, startX, &x0, &xPos0);
  StartOf(steps, t, d, startY, &row, &rowPos);

  const ToneLock T(kValToneComposite), M(kValToneMonitorGamma);
  const bool matching = ValueInt(kValColorMatch) != 0;
  // Error diffusion applies only when a 24-bit source goes to the 8-bit cube. An 8-bit source in
  // that mode writes its single toned value as the index.
  const bool dither = mode == MODE_256COLOR && srcBitsPerPixel == 24 && dstDepth == 8;
  // Errors of the row above, three per slot (blue, green, red).
  std::vector<int16_t> line(dither ? static_cast<size_t>(dstWidth + 2) * 3 : 0, 0);
  const int bytesPerPixel = srcBitsPerPixel / 8;

  for (int j = 0; j < dstHeight && row < srcHeight; ++j) {
    // DIBs store rows bottom-up, so source row `row` and destination row j, both counted from the
    // top, are addressed from the last stored row.
    const uint8_t* src = srcBits + static_cast<size_t>(srcHeight - 1 - row) * static_cast<size_t>(srcStride);
    uint8_t* dst = dstBits + static_cast<size_t>(dstHeight - 1 - j) * static_cast<size_t>(dstStride);
    int col = x0, pos = xPos0;
    // The error carried from the pixel to the left, reset at the start of each row.
    int eB = 0, eG = 0, eR = 0;
    // Bits gathered for the current 1-bit output byte, most significant first.
    int bits = 0, bitCount = 0;
    for (int i = 0; i < dstWidth && col < srcWidth; ++i) {
      const uint8_t* p = src + static_cast<size_t>(col) * static_cast<size_t>(bytesPerPixel);
      int b = 0, g = 0, r = 0, v = 0;
      if (srcBitsPerPixel == 8) {
        // Grey sources take the master tables, and black-and-white modes skip monitor gamma.
        v = T(kMaster, p[0]);
        if (!IsUngammaedMode(mode)) v = M(kMaster, v);
        b = g = r = v;
      } else {
        const int B = p[0], G = p[1], R = p[2];
        switch (mode) {
          // The single-channel grey modes skip monitor gamma while colour matching is on. The
          // line-art versions never apply it.
          case MODE_GRAY_RED: v = T(kRed, R), v = matching ? v : M(kRed, v); break;
          case MODE_GRAY_GREEN: v = T(kGreen, G), v = matching ? v : M(kGreen, v); break;
          case MODE_GRAY_BLUE: v = T(kBlue, B), v = matching ? v : M(kBlue, v); break;
          case MODE_LINEART_RED: v = T(kRed, R); break;
          case MODE_LINEART_GREEN: v = T(kGreen, G); break;
          case MODE_LINEART_BLUE: v = T(kBlue, B); break;
          default:
            // Composite toning is applied on all channels. Monitor gamma follows unless matching
            // is on or the mode is black and white, and luminance modes then reduce the result to
            // one grey value.
            b = T(kBlue, B), g = T(kGreen, G), r = T(kRed, R);
            if (!IsUngammaedMode(mode) && !matching) b = M(kBlue, b), g = M(kGreen, g), r = M(kRed, r);
            if (IsLuminanceMode(mode)) v = Luminance(b, g, r);
            break;
        }
        if (dither) {
          // Slot i holds the row above's error at column i - 1, slot i + 1 its error at column i,
          // and slot i + 2 its error at column i + 1; the line has two spare slots for this. The
          // weights 4 (left), 2, 1 and 1 sum to 8, and doubled over 16 they pass on the whole
          // error.
          int16_t* e = &line[static_cast<size_t>(i) * 3];
          const int carried[3] = {eB, eG, eR};
          int c[3] = {b, g, r};
          for (int k = 0; k < 3; ++k)
            c[k] = std::clamp(c[k] + (2 * (4 * carried[k] + 2 * e[k] + e[3 + k] + e[6 + k])) / 16, 0, 255);
          // After it is read, slot i takes this row's error at column i - 1, which the next row
          // reads as its up-left neighbour.
          for (int k = 0; k < 3; ++k) e[k] = static_cast<int16_t>(carried[k]);
          // v is the cube index of the adjusted colour. The new errors compare the adjusted colour
          // with the levels that index decodes to.
          v = g_cubeIndexRed[c[2]] + g_cubeIndexGreen[c[1]] + g_cubeIndexBlue[c[0]];
          eB = c[0] - kCubeLevel[v % 6];
          eG = c[1] - kCubeLevel[(v / 6) % 6];
          eR = c[2] - kCubeLevel[(v / 36) % 6];
        }
      }
      // 24-bit output writes blue, green and red. 8-bit output writes v, which is a grey value or
      // a cube index. Any other depth is packed at one bit per pixel.
      switch (dstDepth) {
        case 24:
          dst[i * 3] = static_cast<uint8_t>(b), dst[i * 3 + 1] = static_cast<uint8_t>(g);
          dst[i * 3 + 2] = static_cast<uint8_t>(r);
          break;
        case 8: dst[i] = static_cast<uint8_t>(v); break;
        default: {
          // A value above 128 sets a white bit, entry 1 of the mono table.
          if (v > 128) bits |= 0x80 >> bitCount;
          ++bitCount;
          // The column advances here, before the end test, because a row can end where the next
          // column passes the source width; the partial byte is then still written. The continue
          // below skips the shared advance.
          col += steps[static_cast<size_t>(pos)];
          const bool last = i + 1 == dstWidth || col >= srcWidth;
          if (bitCount == 8 || last) {
            dst[i / 8] = static_cast<uint8_t>(bits);
            bits = bitCount = 0;
          }
          pos = (pos + 1) % t;
          continue;
        }
      }
      col += steps[static_cast<size_t>(pos)];
      pos = (pos + 1) % t;
    }
    // Rows advance through the same step table as columns.
    row += steps[static_cast<size_t>(rowPos)];
    rowPos = (rowPos + 1) % t;
  }
}

void Pvw_PaintImage(HDC dc, HGLOBAL dib, int pixelsPerInch, const RECT* source, const RECT* destination) {
  // Without a destination nothing is drawn. Without an image header or a source rectangle, the
  // destination is painted white.
  if (!dc || !destination) return;
  const RECT whole = *destination;
  const BITMAPINFOHEADER* header = dib && GlobalSize(dib) >= sizeof(BITMAPINFOHEADER)
                                       ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))
                                       : nullptr;
  if (!header || !source) {
    if (header) GlobalUnlock(dib);
    FillWhite(dc, whole.left, whole.top, whole.right, whole.bottom);
    return;
  }
  const int b = header->biBitCount;
  // The image's resolution in pixels per inch, rounded: 11811 pixels per metre gives 300. It
  // becomes the step table's d, while pixelsPerInch is its t.
  const int d = static_cast<int>(header->biXPelsPerMeter * 0.0254 + 0.5);
  const int t = pixelsPerInch;
  const int width = header->biWidth, height = header->biHeight;
  // Rows are padded to four bytes: 101 pixels at 24 bits take 303 bytes and are stored as 304.
  const size_t stride = ((static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(b) / 8) + 3) / 4 * 4;
  // Pixels follow the header and, for 8-bit images, biClrUsed colour entries (256 when biClrUsed
  // is 0, capped at 256).
  const DWORD colors = b == 8 ? (header->biClrUsed ? std::min<DWORD>(header->biClrUsed, 256) : 256) : 0;
  const size_t offset = header->biSize + colors * sizeof(RGBQUAD);
  // An image whose resolution is unknown cannot be scaled (every step would
  // be 0), and one whose rows run past its block cannot be read: both paint
  // white, as an empty preview does.
  const bool usable = (b == 8 || b == 24) && d > 0 && t > 0 && width > 0 && height > 0 &&
                      header->biSize >= sizeof(BITMAPINFOHEADER) &&
                      offset + stride * static_cast<size_t>(height) <= GlobalSize(dib);
  if (!usable) {
    GlobalUnlock(dib);
    FillWhite(dc, whole.left, whole.top, whole.right, whole.bottom);
    return;
  }

  // source is in scaled-image pixels. A negative left or top moves the destination by the same
  // amount, so image pixel 0 lands where it belongs and the area before it stays white.
  RECT src = *source, dst = *destination;
  if (src.left < 0) dst.left -= src.left, src.left = 0;
  if (src.top < 0) dst.top -= src.top, src.top = 0;
  int w = std::min(src.right - src.left, dst.right - dst.left);
  int h = std::min(src.bottom - src.top, dst.bottom - dst.top);
  std::vector<uint8_t> steps(static_cast<size_t>(t));
  Pvw_BuildStepTable(steps.data(), t, d);
  // The size is then clipped to what remains of the scaled image from the source start. A start
  // past the image makes it negative.
  w = std::min(w, ScaledExtent(steps, t, d, width) - src.left);
  h = std::min(h, ScaledExtent(steps, t, d, height) - src.top);
  dst.right = dst.left + w;
  dst.bottom = dst.top + h;

  const int displayBits = GetDeviceCaps(dc, BITSPIXEL);
  // Palette displays receive palette indices instead of colours.
  const bool paletteDisplay = displayBits <= 8;
  const PvwOutput out = Pvw_OutputFor(ValueInt(kValScanMode), b, displayBits);

  if (w < 0 || h < 0) {
    GlobalUnlock(dib);
    FillWhite(dc, whole.left, whole.top, whole.right, whole.bottom);
    return;
  }
  // The four bands around dst are whitened before the image is drawn, even when w or h is 0.
  FillWhite(dc, whole.left, whole.top, whole.right, dst.top);
  FillWhite(dc, whole.left, dst.top, dst.left, whole.bottom);
  FillWhite(dc, dst.right, dst.top, whole.right, whole.bottom);
  FillWhite(dc, whole.left, dst.bottom, whole.right, whole.bottom);
  if (w == 0 || h == 0) {
    GlobalUnlock(dib);
    return;
  }

  // 24-bit output carries no colour table. 8-bit output has 256 entries and 1-bit output has two.
  const int entries = out.depth == 8 ? 256 : out.depth == 1 ? 2 : 0;
  // 1-bit rows take one byte per 8 pixels, and every row is padded to four bytes: 50 pixels need 7
  // bytes and are stored as 8.
  const size_t rowBytes = ((out.depth == 1 ? (static_cast<size_t>(w) + 7) / 8
                                           : static_cast<size_t>(w) * static_cast<size_t>(out.depth) / 8) +
                           3) /
                          4 * 4;
  // On a palette display the table holds WORD palette indices for DIB_PAL_COLORS. The slot is
  // rounded to four bytes so the pixels start aligned; two WORD entries fill exactly 4 bytes.
  const size_t tableBytes = static_cast<size_t>(entries) * (paletteDisplay ? sizeof(WORD) : sizeof(RGBQUAD));
  const size_t tableSlot = (tableBytes + 3) / 4 * 4;
  // The block is zero-initialised, so any destination rows RenderRows leaves unwritten stay 0.
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT,
                              sizeof(BITMAPINFOHEADER) + tableSlot + rowBytes * static_cast<size_t>(h));
  uint8_t* memory = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
  // On allocation failure the margins are already white, but the image area is left as it was.
  if (!memory) {
    if (block) GlobalFree(block);
    GlobalUnlock(dib);
    return;
  }
  BITMAPINFOHEADER* info = reinterpret_cast<BITMAPINFOHEADER*>(memory);
  *info = *header;
  info->biSize = sizeof(BITMAPINFOHEADER);
  info->biWidth = w;
  info->biHeight = h;
  info->biBitCount = static_cast<WORD>(out.depth);
  info->biCompression = BI_RGB;
  info->biSizeImage = static_cast<DWORD>(rowBytes * static_cast<size_t>(h));
  info->biClrUsed = info->biClrImportant = static_cast<DWORD>(entries);
  uint8_t* table = memory + sizeof(BITMAPINFOHEADER);
  if (paletteDisplay) {
    WORD* index = reinterpret_cast<WORD*>(table);
    // Identity indices make DIB value i mean entry i of the palette realised into dc.
    for (int i = 0; i < entries; ++i) index[i] = static_cast<WORD>(i);
  } else if (out.depth == 8) {
    RGBQUAD* quads = reinterpret_cast<RGBQUAD*>(table);
    // The cube table is used only for a 24-bit image in cube mode, the one case RenderRows
    // dithers. Everything else at 8 bits is grey.
    if (out.mode == MODE_256COLOR && b == 24)
      Pvw_FillCubeQuads(quads);
    else
      Pvw_FillGrayQuads(quads);
  } else if (out.depth == 1) {
    Pvw_FillMonoQuads(reinterpret_cast<RGBQUAD*>(table));
  }
  uint8_t* bits = table + tableSlot;
  const uint8_t* pixels = reinterpret_cast<const uint8_t*>(header) + offset;
  Pvw_RenderRows(pixels, d, static_cast<int>(stride), width, height, b, bits, t, static_cast<int>(rowBytes), w, h,
                 out.depth, src.left, src.top, out.mode);

  HPALETTE palette = nullptr, previous = nullptr;
  UIValue_Get(kValDisplayPalette, &palette);
  if (palette) {
    // When the system palette is in use with no static colours, it is returned to static use and
    // the palette is unrealised, so realising it again maps its entries afresh.
    if (GetSystemPaletteUse(dc) == SYSPAL_NOSTATIC) {
      SetSystemPaletteUse(dc, SYSPAL_STATIC);
      UnrealizeObject(palette);
    }
    // The palette is selected as a foreground palette and realised before the bits are drawn. The
    // previous palette is put back afterwards.
    previous = SelectPalette(dc, palette, FALSE);
    RealizePalette(dc);
  }
  SetDIBitsToDevice(dc, dst.left, dst.top, static_cast<DWORD>(w), static_cast<DWORD>(h), 0, 0, 0, static_cast<UINT>(h),
                    bits, reinterpret_cast<const BITMAPINFO*>(info), paletteDisplay ? DIB_PAL_COLORS : DIB_RGB_COLORS);
  if (previous) SelectPalette(dc, previous, FALSE);
  GlobalUnlock(block);
  GlobalFree(block);
  GlobalUnlock(dib);
}

// ---- sampling and the magnifier's colours ----

DWORD Pvw_SampleDibPixel(int x, int y, HGLOBAL dib, int scanMode) {
  // The failure value is white with a zero top byte. Every successful sample has 0xFF in its top
  // byte, which tells a sample from a missing one.
  const DWORD invalid = 0x00FFFFFF;
  const BITMAPINFOHEADER* h = dib && GlobalSize(dib) >= sizeof(BITMAPINFOHEADER)
                                  ? static_cast<const BITMAPINFOHEADER*>(GlobalLock(dib))
                                  : nullptr;
  if (!h) return invalid;
  const int b = h->biBitCount;
  DWORD result = invalid;
  // x and y count from the image's top-left corner. Pixels outside the image, and depths other
  // than 8 and 24, give the failure value.
  if ((b == 8 || b == 24) && x >= 0 && y >= 0 && x < h->biWidth && y < h->biHeight) {
    const size_t stride = (static_cast<size_t>(h->biWidth) * static_cast<size_t>(b) / 8 + 3) / 4 * 4;
    const size_t colors = b == 8 ? (h->biClrUsed ? std::min<DWORD>(h->biClrUsed, 256) : 256) : 0;
    const size_t offset = h->biSize + colors * sizeof(RGBQUAD);
    const size_t at = offset + static_cast<size_t>(h->biHeight - 1 - y) * stride +
                      static_cast<size_t>(x) * static_cast<size_t>(b / 8);
    if (at + static_cast<size_t>(b / 8) <= GlobalSize(dib)) {
      const uint8_t* p = reinterpret_cast<const uint8_t*>(h) + at;
      // An 8-bit pixel yields its stored byte in all three channels, without looking up the colour
      // table.
      int B = p[0], G = p[0], R = p[0];
      if (b == 24) {
        B = p[0], G = p[1], R = p[2];
        // 24-bit pixels are reduced as the scan mode shows them. Grey takes the luminance, the
        // single-channel modes repeat their own channel, and the listed colour modes keep all
        // three channels.
        switch (scanMode) {
          case MODE_GRAY: B = G = R = Luminance(B, G, R); break;
          case MODE_GRAY_BLUE:
          case MODE_LINEART_BLUE: G = R = B; break;
          case MODE_GRAY_RED:
          case MODE_LINEART_RED: B = G = R; break;
          case 2085:
          case 2086:
          case MODE_256COLOR:
          case MODE_16GRAY:
          case MODE_12BIT_COLOR: break;
          default: B = R = G; break;
        }
      }
      result = 0xFF000000u | static_cast<DWORD>(R) << 16 | static_cast<DWORD>(G) << 8 | static_cast<DWORD>(B);
    }
  }
  GlobalUnlock(dib);
  return result;
}

// The magnifier maps the raw pixels by its own rules, so the block keeps
// them unchanged (the scan mode that passes a pixel through).
void Pvw_SampleDibBlock(DWORD out[15], int x, int y, HGLOBAL dib) {
  // Samples a 5 by 3 block centred on (x, y). Entry j·5 + k lies k - 2 columns and j - 1 rows
  // away, so entry 7 is the centre. Pixels off the image give the failure value.
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 5; ++k) out[j * 5 + k] = Pvw_SampleDibPixel(x - 2 + k, y - 1 + j, dib, 2085);
}

COLORREF Pvw_MagnifiedColor(DWORD sample, int scanMode) {
  // A failure sample (0x00FFFFFF) reads as white before toning.
  int R = (sample >> 16) & 0xFF, G = (sample >> 8) & 0xFF, B = sample & 0xFF;
  const ToneLock T(kValToneComposite), M(kValToneMonitorGamma);
  // Colour modes tone each channel by its composite table, then take the low byte of its
  // monitor-gamma entry.
  if (scanMode == MODE_RGB || scanMode == MODE_CMYK || scanMode == MODE_256COLOR || scanMode == MODE_12BIT_COLOR) {
    R = M.Low(kRed, T(kRed, R)), G = M.Low(kGreen, T(kGreen, G)), B = M.Low(kBlue, T(kBlue, B));
  } else if (scanMode == MODE_GRAY || (scanMode >= MODE_GRAY_RED && scanMode <= MODE_GRAY_BLUE) ||
             scanMode == MODE_16GRAY) {
    // Grey modes tone the green sample with the master tables.
    R = G = B = M.Low(kMaster, T(kMaster, G));
  } else if (IsLineArtMode(scanMode)) {
    // Line art shows pure black or white: white when the toned value reaches the level of the
    // current brightness setting.
    R = G = B = M.Low(kMaster, T(kMaster, G)) >= Img_BrightnessToLevel(ValueInt(kValBrightness)) ? 255 : 0;
  }
  // Any other mode shows the sample unchanged.
  return RGB(R, G, B);
}

// ---- readouts ----

void UI_UpdateCursorPosText(POINT point) {
  HWND main = nullptr;
  UIValue_Get(kValMainWnd, &main);
  HWND xText = g_uiHandles.texts[3].wnd, yText = g_uiHandles.texts[4].wnd;
  // The x readout is optional. Without the main window or the y readout, nothing is written.
  if (!main || !yText) return;
  // The point becomes bed units, and the unit factor over kBedUnitsPerInch converts it to the
  // current unit. Positions before the bed read as 0.
  Pvw_ClientToScanner(&point);
  float factor = 1;
  UIValue_Get(kValUnitFactor, &factor);
  const float x = std::max(0.0f, static_cast<float>(point.x) * factor * (1.0f / kBedUnitsPerInch));
  const float y = std::max(0.0f, static_cast<float>(point.y) * factor * (1.0f / kBedUnitsPerInch));
  char xs[32], ys[32];
  // Pixels show whole numbers, truncated; other units show two decimals.
  if (ValueInt(kValUnit) == CMD_UNIT_PIXEL) {
    snprintf(xs, sizeof xs, "X:%d", static_cast<int>(x));
    snprintf(ys, sizeof ys, "Y:%d", static_cast<int>(y));
  } else {
    snprintf(xs, sizeof xs, "X:%.2f", static_cast<double>(x));
    snprintf(ys, sizeof ys, "Y:%.2f", static_cast<double>(y));
  }
  if (xText) SetWindowTextA(xText, xs);
  SetWindowTextA(yText, ys);
}

void UI_UpdatePixelValueText(DWORD color) {
  HWND main = nullptr;
  UIValue_Get(kValMainWnd, &main);
  HWND readout[3] = {g_uiHandles.texts[0].wnd, g_uiHandles.texts[1].wnd, g_uiHandles.texts[2].wnd};
  if (!main || !readout[0] || !readout[1] || !readout[2]) return;
  const int R = (color >> 16) & 0xFF, G = (color >> 8) & 0xFF, B = color & 0xFF;
  const ToneLock T(kValToneComposite);
  const int mode = ValueInt(kValScanMode);
  char text[3][32];
  // Colour modes show each channel as raw/composite-toned.
  if (mode == MODE_RGB || mode == MODE_CMYK || mode == MODE_256COLOR || mode == MODE_12BIT_COLOR) {
    snprintf(text[0], sizeof text[0], ":%d/%d", R, T.Low(kRed, R));
    snprintf(text[1], sizeof text[1], ":%d/%d", G, T.Low(kGreen, G));
    snprintf(text[2], sizeof text[2], ":%d/%d", B, T.Low(kBlue, B));
  } else {
    const bool grey = mode == MODE_GRAY || mode == MODE_GRAY_RED || mode == MODE_GRAY_GREEN || mode == MODE_GRAY_BLUE ||
                      mode == MODE_16GRAY;
    // Modes that are neither grey nor line art leave the readouts unchanged.
    if (!grey && !IsLineArtMode(mode)) return;
    // The single-channel modes read their own channel, and all others read green.
    const int v = (mode == MODE_GRAY_RED || mode == MODE_LINEART_RED)     ? R
                  : (mode == MODE_GRAY_BLUE || mode == MODE_LINEART_BLUE) ? B
                                                                          : G;
    const int shown = T.Low(kMaster, v);
    // Grey modes show raw/toned. Line art shows both values thresholded at 128 as 0 or 255. The
    // same text fills all three readouts.
    if (grey)
      snprintf(text[0], sizeof text[0], ":%d/%d", v, shown);
    else
      snprintf(text[0], sizeof text[0], ":%d/%d", v >= 128 ? 255 : 0, shown >= 128 ? 255 : 0);
    memcpy(text[1], text[0], sizeof text[0]);
    memcpy(text[2], text[0], sizeof text[0]);
  }
  for (int i = 0; i < 3; ++i) SetWindowTextA(readout[i], text[i]);
  // The labels beside the readouts are set to R, G and B in every mode that reaches this point.
  const char* labels[3] = {"R", "G", "B"};
  for (int i = 0; i < 3; ++i)
    if (HWND label = g_uiHandles.texts[40 + i].wnd) SetWindowTextA(label, labels[i]);
}

// ---- the magnifier ----

namespace {

// point is the last packed position shown, samples is the last 5 by 3 block, and captured records
// whether the magnifier holds the mouse capture.
struct MagnifierState {
  LPARAM point;
  DWORD samples[15];
  int captured;
} g_magnifier;

void MagnifierLook(HWND wnd, LPARAM lParam) {
  HDC dc = GetDC(wnd);
  if (!dc) return;
  POINT origin{};
  // Shifting the origin by one pixel keeps the cells inside the border that WM_PAINT draws.
  SetWindowOrgEx(dc, -1, -1, &origin);
  g_magnifier.point = lParam;
  // The coordinates are signed 16-bit halves, as in mouse messages.
  POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
  UI_UpdateCursorPosText(p);
  HGLOBAL image = nullptr;
  UIValue_Get(kValPreviewDib, &image);
  if (image) {
    // The point is converted to image pixels for sampling; the cursor readout above used the
    // unconverted point.
    Pvw_ClientToDib(&p);
    Pvw_SampleDibBlock(g_magnifier.samples, p.x, p.y, image);
    const int mode = ValueInt(kValScanMode);
    // With the null pen, GDI fills one pixel less on the right and bottom, so each 11-pixel span
    // gives a 10-pixel cell that meets its neighbour.
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 5; ++k) {
        HBRUSH brush = CreateSolidBrush(Pvw_MagnifiedColor(g_magnifier.samples[j * 5 + k], mode));
        HGDIOBJ old = SelectObject(dc, brush);
        Rectangle(dc, 10 * k, 10 * j, 10 * k + 11, 10 * j + 11);
        SelectObject(dc, old);
        DeleteObject(brush);
      }
    SelectObject(dc, oldPen);
    // The centre sample, with its marker byte removed, feeds the value readouts.
    UI_UpdatePixelValueText(g_magnifier.samples[7] & 0x00FFFFFF);
  }
  // The centre cell (column 2, row 1) is framed with a black pen in NOTXOR, which inverts what
  // lies under it, so the frame shows on any colour.
  const int oldRop = SetROP2(dc, R2_NOTXORPEN);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, 20, 10, 30, 20);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  SetROP2(dc, oldRop);
  SetWindowOrgEx(dc, origin.x, origin.y, nullptr);
  ReleaseDC(wnd, dc);
}

}  // namespace

// The window builds the magnifier hidden: there is nothing to magnify
// before a prescan. Once there is a prescan image, it stands over the lower
// middle of the preview (below the bed at 100 %) and is kept in front of it,
// since the preview paints the whole of its client area.
void Pvw_UpdateMagnifier(void) {
  HWND magnifier = g_uiHandles.magnifier;
  if (!magnifier) return;
  HGLOBAL image = nullptr;
  UIValue_Get(kValPreviewDib, &image);
  // The magnifier is hidden again once the prescan image is gone.
  if (!image) {
    if (IsWindowVisible(magnifier)) ShowWindow(magnifier, SW_HIDE);
    return;
  }
  // HWND_TOP with SWP_SHOWWINDOW raises the magnifier above the preview as it appears, without
  // moving, sizing or activating it.
  if (!IsWindowVisible(magnifier))
    SetWindowPos(magnifier, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

LRESULT CALLBACK Pvw_MicroWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      g_magnifier.point = 0;
      // Clears the colour bytes of each sample and keeps its top byte.
      for (DWORD& s : g_magnifier.samples) s &= 0xFF000000u;
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(wnd, &ps);
      RECT r{};
      GetClientRect(wnd, &r);
      // Draws a one-pixel frame: white along the right and bottom, grey along the left and top.
      HPEN grey = CreatePen(PS_SOLID, 1, RGB(128, 128, 128));
      HGDIOBJ old = SelectObject(dc, GetStockObject(WHITE_PEN));
      MoveToEx(dc, r.right - 1, r.top, nullptr);
      LineTo(dc, r.right - 1, r.bottom - 1);
      LineTo(dc, r.left - 1, r.bottom - 1);
      SelectObject(dc, grey);
      MoveToEx(dc, r.left, r.bottom - 1, nullptr);
      LineTo(dc, r.left, r.top);
      LineTo(dc, r.right - 1, r.top);
      SelectObject(dc, old);
      DeleteObject(grey);
      EndPaint(wnd, &ps);
      // The cells are redrawn after EndPaint, through a window DC, from the last point shown.
      SendMessageA(wnd, 1041, 0, g_magnifier.point);
      return 0;
    }
    // Message 1041 carries a point in lParam, packed as in mouse messages, and redraws the cells
    // and readouts for it.
    case 1041: MagnifierLook(wnd, lParam); return 0;
    case WM_MOUSEMOVE: {
      RECT r{};
      GetClientRect(wnd, &r);
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      // The help tip is tracked only while the pointer is inside and the magnifier does not hold
      // the capture.
      if (PtInRect(&r, p) && GetCapture() != wnd) UI_TrackHelpTip(wnd);
      return 0;
    }
    case WM_LBUTTONDOWN:
      UI_TrackHelpTip(nullptr);
      // The flag keeps a second press from capturing again, and keeps a release from releasing a
      // capture the magnifier does not hold.
      if (!g_magnifier.captured) {
        SetCapture(wnd);
        g_magnifier.captured = 1;
      }
      return 0;
    case WM_LBUTTONUP:
      if (g_magnifier.captured) {
        ReleaseCapture();
        g_magnifier.captured = 0;
      }
      return 0;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}
