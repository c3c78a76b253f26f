/*
 * Converts points between the preview's client pixels, bed units and the preview image's pixels,
 * and builds the colour-cube lookup tables. Client pixels and bed units convert through the view,
 * which is read afresh on each call: view resolution, zoom, ruler margin and scroll positions. Bed
 * units and image pixels convert through the image's own resolution and the prescan area's corner.
 * The client-image pairs chain both steps, always passing through bed units.
 */
#include "pvw_coords.h"

#include <string.h>

#include "cfg/uivalue_state.h"
#include "engine_helpers.h"
#include "pvw/pvw_palettes.h"
#include "records.h"
#include "uivalue.h"
#include "window_seam.h"
#include "window_hooks.h"

uint8_t g_cubeIndexRed[256];
uint8_t g_cubeIndexGreen[256];
uint8_t g_cubeIndexBlue[256];

// Example: i = 200 is level 200 / 51 = 3, giving 108, 18 and 3. Since 255 / 51 is 5, white's three
// entries add up to 215.
void Pvw_BuildCubeIndexTables(void) {
  for (int i = 0; i < 256; ++i) {
    g_cubeIndexRed[i] = static_cast<uint8_t>(i / 51 * 36);
    g_cubeIndexGreen[i] = static_cast<uint8_t>(i / 51 * 6);
    g_cubeIndexBlue[i] = static_cast<uint8_t>(i / 51);
  }
  Img_Fill332Palette(g_transferPalette);
}

// Reads the image's horizontal resolution from the header's pixels per metre and rounds it: 11811
// x 0.0254 = 299.9994, plus 0.5, gives 300. A null handle, a block under 40 bytes or a failed lock
// give 0.
int Dib_GetDpi(HGLOBAL dib) {
  if (!dib || GlobalSize(dib) < 40) return 0;
  const uint8_t* header = static_cast<const uint8_t*>(GlobalLock(dib));
  if (!header) return 0;
  int32_t pelsPerMeter;
  memcpy(&pelsPerMeter, header + 24, sizeof pelsPerMeter);  // biXPelsPerMeter
  GlobalUnlock(dib);
  return static_cast<int>(pelsPerMeter * 0.0254 + 0.5);
}

namespace {

// A bed unit times the view's dots per inch times the zoom in percent, over
// this, is a client pixel.
constexpr long long kPerZoomedInch = kBedUnitsPerInch * 100LL;

struct View {
  long long dpi, zoom, margin, scrollX, scrollY;
};

// The margin is the ruler width only while rulers show. Without a preview window, both scroll
// positions count as 0.
View CurrentView(void) {
  const HWND preview = g_uiHandles.preview;
  return View{g_viewDpi, g_settings.zoomPercent, g_settings.showRuler ? g_store.rulerWidth : 0,
              preview ? Win_GetScrollPos(preview, 0) : 0, preview ? Win_GetScrollPos(preview, 1) : 0};
}

}  // namespace

void Pvw_ScannerToClient(POINT* p) {
  const View v = CurrentView();
  p->x = static_cast<LONG>((p->x * v.dpi * v.zoom + kPerZoomedInch / 2) / kPerZoomedInch + v.margin - v.scrollX);
  p->y = static_cast<LONG>((p->y * v.dpi * v.zoom + kPerZoomedInch / 2) / kPerZoomedInch + v.margin - v.scrollY);
}

void Pvw_ClientToScanner(POINT* p) {
  const View v = CurrentView();
  const long long scale = v.zoom * v.dpi;
  // Without a view resolution or zoom there is no scale to undo.
  if (scale <= 0) return;
  p->x = static_cast<LONG>(((v.scrollX + p->x - v.margin) * kPerZoomedInch + scale / 2) / scale);
  p->y = static_cast<LONG>(((v.scrollY + p->y - v.margin) * kPerZoomedInch + scale / 2) / scale);
}

static LONG Round(double value) { return static_cast<LONG>(value + 0.5); }

void Pvw_DibToScanner(POINT* p) {
  const int d = Dib_GetDpi(g_previewDib);
  // The preview image's origin is the prescan area's top-left corner. Without an image resolution
  // the point is left unchanged.
  if (d <= 0) return;
  p->x = Round(p->x * static_cast<double>(kBedUnitsPerInch) / d) + g_settings.prescanArea.left;
  p->y = Round(p->y * static_cast<double>(kBedUnitsPerInch) / d) + g_settings.prescanArea.top;
}

void Pvw_ScannerToDib(POINT* p) {
  const int d = Dib_GetDpi(g_previewDib);
  if (d <= 0) return;
  const float perInch = 1.0f / static_cast<float>(kBedUnitsPerInch);
  p->x = Round(static_cast<double>(d) * (p->x - g_settings.prescanArea.left) * perInch);
  p->y = Round(static_cast<double>(d) * (p->y - g_settings.prescanArea.top) * perInch);
}

void Pvw_ClientToDib(POINT* p) {
  Pvw_ClientToScanner(p);
  Pvw_ScannerToDib(p);
}

void Pvw_DibToClient(POINT* p) {
  Pvw_DibToScanner(p);
  Pvw_ScannerToClient(p);
}
