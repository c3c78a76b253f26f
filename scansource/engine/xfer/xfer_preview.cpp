// The prescan: a low-resolution image of the preview area read through the
// strip reader into PreviewDib, a packed bottom-up DIB, and painted into the
// preview window strip by strip as it arrives.
#include <string.h>

#include "joblist.h"
#include "engine_helpers.h"
#include "pvw_coords.h"
#include "tone_sets.h"
#include "records.h"
#include "uivalue.h"
#include "value_ids.h"
#include "xfer.h"
#include "dev/dev_scanner.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

namespace {

// The grey palette is 256 entries of four bytes each, written after the 40-byte header only for
// 8-bit images.
enum { kHeaderBytes = 40, kGreyPaletteBytes = 1024 };

// Little-endian, as the DIB header fields require.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
void PutU16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The header of a packed DIB of `width` x `height` at `bits` (8 or 24).
void FillHeader(uint8_t* dib, int width, int height, int bits, int rowBytes, int dpi) {
  PutU32(dib, kHeaderBytes);
  PutU32(dib + 4, static_cast<uint32_t>(width));
  PutU32(dib + 8, static_cast<uint32_t>(height));
  PutU16(dib + 12, 1);
  PutU16(dib + 14, static_cast<uint32_t>(bits));
  PutU32(dib + 16, 0);
  PutU32(dib + 20, static_cast<uint32_t>(rowBytes) * static_cast<uint32_t>(height));
  // Dots per inch to pixels per metre, rounded to nearest: 75 dpi gives 2952.76 + 0.5, stored as
  // 2953.
  const uint32_t ppm = static_cast<uint32_t>(dpi * 39.37007874015747 + 0.5);
  PutU32(dib + 24, ppm);
  PutU32(dib + 28, ppm);
  PutU32(dib + 32, bits == 8 ? 256 : 0);
  PutU32(dib + 36, bits == 8 ? 256 : 0);
  // An 8-bit preview is always grey here, so its palette is the identity ramp: entry i is (i, i,
  // i).
  if (bits == 8) {
    for (int i = 0; i < 256; ++i) {
      uint8_t* entry = dib + kHeaderBytes + 4 * i;
      entry[0] = entry[1] = entry[2] = static_cast<uint8_t>(i);
      entry[3] = 0;
    }
  }
}

// Shows the strip just placed: the preview's part of it repainted at once,
// with the tones of the remembered job.
void RepaintStrip(ScanJob* remembered, ScanJob* preview, RECT strip) {
  HWND wnd = g_uiHandles.preview;
  // The strip is painted with the remembered job's tone tables; the preview job's tables are
  // rebuilt afterwards so the scan goes on with its own settings.
  g_settings.currentJob = remembered;
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  if (wnd) {
    POINT a{strip.left, strip.top}, b{strip.right, strip.bottom};
    Pvw_DibToClient(&a);
    Pvw_DibToClient(&b);
    int zoom = 100;
    UIValue_Get(kValZoomPercent, &zoom);
    // The repainted rectangle grows by one client pixel per whole 100% of zoom (250% gives 2;
    // below 100% gives 0), covering rounding at the strip's edges.
    const int grow = zoom / 100;
    RECT r{a.x - grow, a.y - grow, b.x + grow, b.y + grow};
    InvalidateRect(wnd, &r, FALSE);
    UpdateWindow(wnd);
  }
  g_settings.currentJob = preview;
  Img_BuildToneTables(256, Img_ToneFlagsForScan(0), 1);
}

}  // namespace

int Xfer_PreviewScan(void) {
  g_scanner.runKind = kRunPrescan;
  ScanJob* remembered = g_settings.currentJob;
  ScanJob* preview = Job_MakePreviewJob();
  // Without a preview job nothing has been changed yet, so the current job needs no restoring.
  if (!preview) return 0;
  int resolution = Job_GetOutputResolution(preview);
  UIValue_Set(kValPreviewDpi, &resolution);
  UIValue_Set(kValPrescanArea, &preview->frame);
  g_settings.currentJob = preview;

  int result = 0;
  HGLOBAL block = nullptr, stripBlock = nullptr;
  TW_IMAGEINFO info;
  if (Xfer_GetImageInfo(&info) == TWRC_SUCCESS && (info.BitsPerPixel == 8 || info.BitsPerPixel == 24) &&
      info.ImageWidth > 0 && info.ImageLength > 0) {
    const int width = info.ImageWidth, length = info.ImageLength;
    const bool threePass = info.Planar != 0;
    const int rowBytes = info.BitsPerPixel / 8 * width;
    // DIB rows are padded to four bytes: 101 pixels at 24 bits is 303 bytes, padded to 304.
    const int padded = (rowBytes + 3) / 4 * 4;
    const size_t pixelsAt = kHeaderBytes + (info.BitsPerPixel == 8 ? kGreyPaletteBytes : 0);
    const size_t size = pixelsAt + static_cast<size_t>(padded) * length;
    block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    // In a planar scan each pass delivers one sample per pixel, so a strip row is a third of a
    // packed row.
    const int stripRowBytes = threePass ? rowBytes / 3 : rowBytes;
    // A strip holds under 64 KiB and at most `resolution` lines: 3000-byte rows give 21 lines,
    // which a resolution of 75 leaves as 21.
    int stripLines = 65535 / (rowBytes > 0 ? rowBytes : 1);
    if (resolution < stripLines) stripLines = resolution;
    if (stripLines < 1) stripLines = 1;
    stripBlock = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, static_cast<SIZE_T>(stripLines) * stripRowBytes);
    uint8_t* dib = block ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr;
    uint8_t* strip = stripBlock ? static_cast<uint8_t*>(GlobalLock(stripBlock)) : nullptr;
    if (dib && strip) {
      FillHeader(dib, width, length, info.BitsPerPixel, padded, resolution);
      // A single-pass preview starts white so rows not yet scanned show white; a planar one stays
      // zeroed because each pass fills only one of each pixel's three bytes.
      if (!threePass) memset(dib + pixelsAt, 0xFF, size - pixelsAt);
      Dib_FreePreview(&g_previewDibByMode[0]);
      Dib_FreePreview(&g_previewDibByMode[1]);
      // The new block becomes the preview before any strip arrives, so RepaintStrip paints from
      // it.
      g_previewDib = block;
      g_previewDibByMode[0] = g_previewDibByMode[1] = block;

      TW_UINT16 rc = TWRC_SUCCESS;
      int linesScanned = 0;
      for (int pass = 0; pass < (threePass ? 3 : 1) && rc == TWRC_SUCCESS; ++pass) {
        RECT repaint{0, 0, width - 1, 0};
        int passLines = 0;
        do {
          TW_IMAGEMEMXFER x{};
          x.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
          x.Memory.Length = static_cast<TW_UINT32>(stripLines) * stripRowBytes;
          x.Memory.TheMem = strip;
          rc = Xfer_ReadStrip(&x);
          if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) break;
          // Rows come from the bytes written; a zero BytesPerRow yields no rows rather than a
          // division by zero.
          const int rows = x.BytesPerRow ? static_cast<int>(x.BytesWritten / x.BytesPerRow) : 0;
          for (int r = 0; r < rows; ++r) {
            const int imageRow = static_cast<int>(x.YOffset) + r;
            if (imageRow < 0 || imageRow >= length) continue;
            // The DIB is bottom-up: image row 0 is the last padded row of the block.
            uint8_t* to = dib + size - static_cast<size_t>(padded) * (imageRow + 1);
            const uint8_t* from = strip + static_cast<size_t>(r) * x.BytesPerRow;
            if (threePass) {
              // Pass 0 fills byte 2 of each BGR pixel, pass 1 byte 1 and pass 2 byte 0.
              for (int i = 0; i < width; ++i) to[3 * i + 2 - pass] = from[i];
            } else if (info.BitsPerPixel == 24) {
              for (int i = 0; i < width; ++i) {
                to[3 * i] = from[3 * i + 2];
                to[3 * i + 1] = from[3 * i + 1];
                to[3 * i + 2] = from[3 * i];
              }
            } else {
              memcpy(to, from, static_cast<size_t>(width));
            }
          }
          repaint.bottom = repaint.top + rows;
          RepaintStrip(remembered, preview, repaint);
          repaint.top = repaint.bottom;
          passLines += rows;
        } while (rc == TWRC_SUCCESS && passLines < length);
        // Only the first pass's line count decides whether a cancelled scan is kept.
        if (pass == 0) linesScanned = passLines;
      }

      if (rc == TWRC_XFERDONE) {
        result = 1;
      } else if (rc == TWRC_CANCEL && linesScanned >= resolution && linesScanned < length) {
        // Keep what was scanned: its rows, now the last of the pixel area,
        // move to its start, and the prescan area shrinks to them.
        const size_t kept = static_cast<size_t>(padded) * linesScanned;
        // With 800 lines, 200 scanned and 304-byte rows, the last 60800 bytes move to the start of
        // the pixel area, and the height and image size in the header follow.
        memmove(dib + pixelsAt, dib + size - kept, kept);
        PutU32(dib + 8, static_cast<uint32_t>(linesScanned));
        PutU32(dib + 20, static_cast<uint32_t>(kept));
        RECT area = preview->frame;
        // Kept lines are converted back to bed units at the preview resolution, rounded, plus one.
        area.bottom =
            area.top + static_cast<LONG>(linesScanned * static_cast<double>(kBedUnitsPerInch) / resolution + 0.5) + 1;
        UIValue_Set(kValPrescanArea, &area);
        result = 1;
      }
    }
    if (strip) GlobalUnlock(stripBlock);
    if (dib) GlobalUnlock(block);
  }

  g_previewDibByMode[0] = g_previewDibByMode[1] = nullptr;
  // On failure the block is freed and dropped as the preview; on success it stays as g_previewDib.
  if (!result) {
    if (block) GlobalFree(block);
    if (g_previewDib == block) g_previewDib = nullptr;
  }
  if (stripBlock) GlobalFree(stripBlock);
  g_settings.currentJob = remembered;
  Img_BuildToneTables(256, Img_ToneFlagsForScan(1), 1);
  g_settings.currentJob = preview;  // so that setting the remembered one runs its effects
  UIValue_Set(kValCurrentJob, &remembered);
  Job_Free(preview);
  return result;
}
