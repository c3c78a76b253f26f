// The real scan window with its source opened and enabled, a prescan image
// made to order (uniform levels, two halves) or taken by the prescan button,
// and steps that act inside the Enhancement dialog's modal loop.
#pragma once

#include <stdint.h>

#include <functional>
#include <list>
#include <string>
#include <vector>

#include "enhance.h"
#include "ui/session_fixture.h"
#include "cfg/uivalue_state.h"

class EnhTest : public SessionTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A preview image of width x height pixels at `dpi` whose pixel (x, y) is
  // pixel(x, y) (grey for 8 bits; blue, green, red bytes for 24), covering
  // the bed from its top-left corner; the frame is the whole image.
  using PixelFn = std::function<uint32_t(int x, int y)>;
  void MakePreview(int bits, int width, int height, int dpi, const PixelFn& pixel);
  static uint32_t Rgb(int r, int g, int b) { return static_cast<uint32_t>(b | g << 8 | r << 16); }

  // The prescan button, as a user presses it.
  void Prescan();
  // Acts inside the modal loop of the next dialog, in order.
  void Step(std::function<void(HWND dialog)> step);
  // The Advanced button of the Image Quality tab, which opens the
  // Enhancement dialog (its steps pushed before).
  void OpenAdvanced();
  // Opens the Enhancement dialog on `page` with the steps pushed so far.
  void OpenDialog(int page = 0) { Enh_ShowDialog(page); }

  static HWND Control(HWND dialog, int id) { return GetDlgItem(dialog, id); }
  static RECT Rect(HWND dialog, int id) { return Enh_ControlRect(dialog, id); }
  static void Send(HWND dialog, UINT message, int x, int y, WPARAM keys = 0) {
    SendMessageA(dialog, message, keys, MAKELPARAM(x, y));
  }
  static void Command(HWND dialog, int id) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  static std::string Text(HWND dialog, int id) {
    char text[64] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
  }
  // The x of a level on the levels strip under a control, and the strip's
  // middle.
  static int LevelX(HWND dialog, int control, int level);
  // The level a drag to `level` ends on: that of the first pixel at or above
  // it (a strip narrower than 256 pixels skips some levels).
  static int LevelAt(HWND dialog, int control, int level) {
    return Enh_LevelFromSliderPos(Rect(dialog, control), LevelX(dialog, control, level));
  }
  static int StripY(HWND dialog, int control) { return Rect(dialog, control).bottom + 3; }
  // Presses on the marker of `from`, drags it to `to` and lets go.
  static void DragMarker(HWND dialog, int control, int from, int to);
  // The pixels of a rectangle of a window's client area.
  static std::vector<COLORREF> Pixels(HWND window, RECT r);
  static std::vector<int> Quad(int id) {
    std::vector<int> v(4);
    UIValue_Get(id, v.data());
    return v;
  }
  void Shot(HWND window, const char* name) const;

 private:
  static void WINAPI RunStep(HWND dialog, void* data);
  std::list<std::function<void(HWND)>> steps_;
};
