/*
 * Test fixture for the Enhancement dialog. SetUp and TearDown wrap the session fixture, clearing
 * the dialog's global state first and the queued steps last. MakePreview writes a bottom-up DIB
 * into global memory and installs it as the prescan preview, with a frame covering the whole
 * image. Step queues callbacks in a list that the modal loop runs through RunStep, so every Step
 * must be pushed before OpenAdvanced or Enh_ShowDialog opens the dialog. LevelX and DragMarker
 * turn levels into strip positions and mouse messages.
 */
#include "enh_fixture.h"

#include <stdlib.h>
#include <string.h>

#include "dib_file.h"
#include "uivalue.h"
#include "cfg/uivalue_state.h"
#include "window_seam.h"

void EnhTest::SetUp() {
  // The session comes up first; zeroing g_enh afterwards means every test starts with the dialog
  // state uninitialised.
  SessionTest::SetUp();
  memset(&g_enh, 0, sizeof g_enh);
}

void EnhTest::TearDown() {
  // The list owns the callbacks whose addresses were handed to WhUi_PushStep, so it is emptied
  // only after the test body is done with them.
  steps_.clear();
  SessionTest::TearDown();
}

void EnhTest::MakePreview(int bits, int width, int height, int dpi, const PixelFn& pixel) {
  const int bytes = bits / 8;
  // Each row is padded to a multiple of 4 bytes: 61 pixels at 24 bits is 183 bytes, rounded up to
  // 184.
  const int stride = (width * bytes + 3) / 4 * 4;
  const int palette = bits == 8 ? 256 * 4 : 0;
  HGLOBAL dib = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 40 + palette + static_cast<size_t>(stride) * height);
  auto* p = static_cast<uint8_t*>(GlobalLock(dib));
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = static_cast<WORD>(bits);
  // Converts dots per inch to pixels per metre, rounded: 100 / 0.0254 + 0.5 gives 3937.
  h.biXPelsPerMeter = h.biYPelsPerMeter = static_cast<LONG>(dpi / 0.0254 + 0.5);
  memcpy(p, &h, sizeof h);
  // For 8 bits, each palette entry i has equal blue, green and red bytes of i, so a pixel's byte
  // is its grey level.
  for (int i = 0; i < palette / 4; ++i) p[40 + i * 4] = p[41 + i * 4] = p[42 + i * 4] = static_cast<uint8_t>(i);
  uint8_t* rows = p + 40 + palette;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t v = pixel(x, y);
      // DIB rows are stored bottom-up, so y = 0 lands in the last stored row.
      uint8_t* at = rows + static_cast<size_t>(stride) * (height - 1 - y) + x * bytes;
      // Low byte first: Rgb(r, g, b) packs b | g << 8 | r << 16, so the bytes come out in blue,
      // green, red order.
      for (int k = 0; k < bytes; ++k) at[k] = static_cast<uint8_t>(v >> (8 * k));
    }
  GlobalUnlock(dib);
  Dib_FreePreview(&g_previewDib);
  g_previewDib = dib;
  // The area counts 1200 units per inch: 120 pixels at 100 dpi span 1440.
  g_settings.prescanArea = RECT{0, 0, width * 1200 / dpi, height * 1200 / dpi};
  g_settings.prescanDone = 1;
  g_settings.currentJob->frame = g_settings.prescanArea;
}

void EnhTest::Prescan() {
  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.buttons[kButtonPrescan].wnd, 10, 10);
  Pump();
}

void EnhTest::OpenAdvanced() {
  ClickTab(1);
  WhInput_Wait(1000);
  WhInput_ClickWindow(g_uiHandles.buttons[kButtonAdvanced].wnd, 5, 5);
  Pump();
}

int EnhTest::LevelX(HWND dialog, int control, int level) {
  const RECT r = Rect(dialog, control);
  // Levels outside 0..255 land past the strip's edges by the overshoot: -40 gives left - 40, and
  // 300 gives right + 45.
  if (level < 0) return r.left + level;
  if (level > 255) return r.right + level - 255;
  // Starts from the proportional guess and walks right until the slider maps to at least the
  // level, stopping at the right edge.
  int x = r.left + (r.right - r.left) * level / 256;
  while (x < r.right && Enh_LevelFromSliderPos(r, x) < level) ++x;
  return x;
}

void EnhTest::DragMarker(HWND dialog, int control, int from, int to) {
  const int y = StripY(dialog, control);
  Send(dialog, WM_LBUTTONDOWN, LevelX(dialog, control, from), y, MK_LBUTTON);
  Send(dialog, WM_MOUSEMOVE, LevelX(dialog, control, to), y, MK_LBUTTON);
  Send(dialog, WM_LBUTTONUP, LevelX(dialog, control, to), y);
}

void WINAPI EnhTest::RunStep(HWND dialog, void* data) { (*static_cast<std::function<void(HWND)>*>(data))(dialog); }

void EnhTest::Step(std::function<void(HWND)> step) {
  // A std::list keeps each element's address fixed as more are pushed, so the pointer queued here
  // stays valid until TearDown.
  steps_.push_back(std::move(step));
  WhUi_PushStep(RunStep, &steps_.back());
}

std::vector<COLORREF> EnhTest::Pixels(HWND window, RECT r) {
  // Pending paints are finished first, so the pixels read reflect the latest state.
  UpdateWindow(window);
  std::vector<COLORREF> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(WhWindow_GetPixel(window, x, y));
  return out;
}

void EnhTest::Shot(HWND window, const char* name) const {
  // Kept in ENH_SHOT_DIR when it is set, to be looked at; else in the root.
  const char* keep = getenv("ENH_SHOT_DIR");
  const std::string dir = keep && *keep ? std::string(keep) : RootDir();
  UpdateWindow(window);
  EXPECT_TRUE(WhWindow_Screenshot(window, (dir + "/" + name).c_str()));
}

// The engine fixture clears these; the real hooks do not use them.
std::vector<std::string> g_hookCalls;
int g_takeDialogMessage;
