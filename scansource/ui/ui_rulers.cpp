// The two rulers along the preview's top and left edges: the scan area in
// the current unit at the current zoom and scroll position, major ticks
// every unit with half ticks between, labels every few units, the unit's
// abbreviation in the corner and two red markers that follow the pointer or
// the edited frame.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "command_ids.h"
#include "window_seam.h"
#include "ui_dialogs.h"
#include "ui_procs.h"
#include "ui_rulers.h"
#include "value_access.h"
#include "uivalue.h"
#include "value_ids.h"

namespace {

// Geometry is kept in view pixels at 100 % (s, h, len, o) and multiplied by z while painting.
// scroll is the preview's scroll position in screen pixels.
struct Ruler {
  bool vertical = false;
  float s = 0, h = 0;  // pixels per unit at 100 %, and half of it
  int k = 1;           // label units per unit
  int unit = CMD_UNIT_INCH;
  char abbreviation[4] = "in";
  int z = 1;  // zoom factor
  // Labels are written on every sub-th major tick.
  int sub = 1;
  // len is the scan area's length in view pixels at 100 %. o is its offset, scaled from bed units
  // by s.
  float len = 0;
  int o = 0;
  int scroll = 0;
  // A non-zero value counts ticks outward from the middle of the scan area. Only the horizontal
  // ruler takes it.
  int centred = 0;
  // Positions of the two red markers along the ruler; -1 draws none.
  int marker[2] = {-1, -1};
  // The pixels under each drawn marker line and where they were taken, with -1 when nothing is
  // saved.
  std::vector<COLORREF> saved[2];
  int savedAt[2] = {-1, -1};
  HPEN dark = nullptr, light = nullptr, red = nullptr;
  HFONT font = nullptr;
  // The ruler width setting less one; ticks start after it.
  int thickness = 0;
  int length = 0;  // along the ruler, as made: what it draws, however much shows
  // Tick lengths across the ruler: half its client thickness, and two thirds of that.
  int major = 0, minor = 0;
  std::vector<int> labels;  // the labels the last paint wrote
};

// Index 0 is the horizontal ruler and index 1 the vertical one.
Ruler g_rulers[2];

// Any window but the vertical ruler, null included, maps to the horizontal ruler.
Ruler& Of(HWND wnd) { return g_rulers[wnd && wnd == g_uiHandles.yRuler ? 1 : 0]; }

// The zoom factor of a zoom in percent: 0 (never written) counts as 100 %
// and the factor stays within the zoom steps, so no step is ever 0 wide.
int ZoomFactor(int percent) {
  // 250 % gives 2. 50 % gives 0 before clamping and so 1. 1000 % gives 8.
  if (percent <= 0) percent = 100;
  return std::clamp(percent / 100, 1, 8);
}

// s is view pixels per major tick and k the label step per tick. A centimetre is 0.3937 of an
// inch. Millimetres tick per centimetre and are labelled in tens. Pixels, picas and points tick
// per inch and are labelled by the output resolution, 6 and 72 respectively; a resolution of 300
// gives labels 0, 300, 600. An unknown unit returns false and leaves the ruler unchanged.
bool SetUnit(Ruler& r, int unit, int resolution) {
  const float v = g_viewDpi;
  switch (unit) {
    case CMD_UNIT_INCH: r.s = v, r.k = 1, strcpy(r.abbreviation, "in"); break;
    case CMD_UNIT_CM: r.s = v * 0.39370078f, r.k = 1, strcpy(r.abbreviation, "cm"); break;
    case CMD_UNIT_MM: r.s = v * 0.39370078f, r.k = 10, strcpy(r.abbreviation, "mm"); break;
    case CMD_UNIT_PIXEL: r.s = v, r.k = std::max(resolution, 0), strcpy(r.abbreviation, "px"); break;
    case CMD_UNIT_PICA: r.s = v, r.k = 6, strcpy(r.abbreviation, "pc"); break;
    case CMD_UNIT_POINT: r.s = v, r.k = 72, strcpy(r.abbreviation, "pt"); break;
    default: return false;
  }
  r.unit = unit;
  r.h = r.s / 2;
  // Subdivisions depend on both zoom and unit, so they are recomputed with the current zoom.
  r.sub = Rul_GetSubdivisions(r.z, unit);
  return true;
}

// Drawing along the ruler (a) and across it (c): x and y on the horizontal
// ruler, y and x on the vertical one.
struct Pen {
  HDC dc;
  bool vertical;
  void Line(int a0, int c0, int a1, int c1) const {
    if (vertical) {
      MoveToEx(dc, c0, a0, nullptr);
      LineTo(dc, c1, a1);
    } else {
      MoveToEx(dc, a0, c0, nullptr);
      LineTo(dc, a1, c1);
    }
  }
  void Text(int a, int c, const char* text, int n) const {
    if (vertical)
      TextOutA(dc, c, a, text, n);
    else
      TextOutA(dc, a, c, text, n);
  }
  COLORREF Get(int a, int c) const { return vertical ? GetPixel(dc, c, a) : GetPixel(dc, a, c); }
  void Set(int a, int c, COLORREF color) const {
    if (vertical)
      SetPixel(dc, c, a, color);
    else
      SetPixel(dc, a, c, color);
  }
};

// The client size across the ruler: the width of the vertical ruler, or the height of the
// horizontal one.
int Across(HWND wnd, const Ruler& r) {
  RECT client{};
  GetClientRect(wnd, &client);
  return r.vertical ? client.right : client.bottom;
}

// Saves the pixels each marker line is about to cover, so RestoreMarkers can erase the line
// without a repaint. A marker at -1 saves nothing, but its slot is still sized.
void SaveMarkers(HWND wnd, Ruler& r, const Pen& pen) {
  const int across = Across(wnd, r);
  for (int i = 0; i < 2; ++i) {
    r.saved[i].assign(static_cast<size_t>(std::max(across, 0)), 0);
    r.savedAt[i] = r.marker[i];
    if (r.marker[i] < 0) continue;
    for (int c = 0; c < across; ++c) r.saved[i][static_cast<size_t>(c)] = pen.Get(r.marker[i], c);
  }
}

void DrawMarkers(HWND wnd, Ruler& r, const Pen& pen) {
  const int across = Across(wnd, r);
  HGDIOBJ old = SelectObject(pen.dc, r.red);
  for (int i = 0; i < 2; ++i)
    if (r.marker[i] >= 0) pen.Line(r.marker[i], 0, r.marker[i], across);
  SelectObject(pen.dc, old);
}

// Puts back every saved strip and marks it spent, so restoring twice changes nothing.
void RestoreMarkers(Ruler& r, const Pen& pen) {
  for (int i = 1; i >= 0; --i) {
    if (r.savedAt[i] < 0) continue;
    for (size_t c = 0; c < r.saved[i].size(); ++c) pen.Set(r.savedAt[i], static_cast<int>(c), r.saved[i][c]);
    r.savedAt[i] = -1;
  }
}

// The ruler's background bitmap at its own size from the top-left corner;
// the face colour where there is none.
void DrawBackground(HDC dc, int id, const RECT& client) {
  HBITMAP bitmap = g_resInstance ? LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(id)) : nullptr;
  if (!bitmap) {
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    return;
  }
  BITMAP info{};
  GetObjectA(bitmap, sizeof info, &info);
  HDC source = CreateCompatibleDC(dc);
  HGDIOBJ old = SelectObject(source, bitmap);
  BitBlt(dc, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, old);
  DeleteDC(source);
  DeleteObject(bitmap);
}

void Paint(HWND wnd, Ruler& r) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  const Pen pen{dc, r.vertical};
  // Zoom, scroll and subdivisions are re-read at every paint, so the ruler stays correct even if
  // it missed the matching message.
  r.z = ZoomFactor(ValueInt(kValZoomPercent));
  r.scroll = g_uiHandles.preview ? GetScrollPos(g_uiHandles.preview, r.vertical ? SB_VERT : SB_HORZ) : 0;
  r.sub = Rul_GetSubdivisions(r.z, r.unit);
  // Clearing here means Rul_DrawnLabels reports only what this paint writes.
  r.labels.clear();

  RECT client{};
  GetClientRect(wnd, &client);
  DrawBackground(dc, r.vertical ? 904 : 903, client);
  const int T = r.thickness;
  const int L = T;
  const int R = r.length > 0 ? r.length : r.vertical ? client.bottom : client.right;
  const int top = 0;
  const int B = r.vertical ? client.right : client.bottom;
  const double z = r.z;
  // Without a unit size, only the background is drawn.
  if (r.s <= 0) {
    EndPaint(wnd, &ps);
    return;
  }
  // The first major tick at or before the visible start.
  double a = 0, p = 0;
  int n = 0;
  if (!r.centred) {
    // a is the visible start in zoomed pixels, n the major tick at or before it, and p that tick's
    // position at 100 % relative to the area. With s = 100, z = 1, o = 0 and scroll 250, n = 2 and
    // p = 200, so x = L - 50. The first half step then lands on L and tick 3 on L + 50.
    a = r.scroll + z * r.o;
    n = static_cast<int>(a / (z * r.s));
    p = n * r.s - r.o;
  } else {
    // When centred, ticks are counted from the middle of the scan area, so n is negative before
    // the middle.
    a = r.scroll + (r.o - static_cast<int>((r.len + r.s) * 0.5)) * z;
    n = static_cast<int>(a / (z * r.s));
    p = n * r.s - r.o + r.len * 0.5;
  }
  double x = z * p - r.scroll + L;
  // e is where the scan area ends on screen, never past the ruler's drawn length.
  const int e = std::min(R - L, static_cast<int>(z * (r.len - r.o) - r.scroll)) + T;

  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  pen.Line(L, B - 1, e + 1, B - 1);
  SelectObject(dc, r.light);
  pen.Line(e, top + 1, 0, top + 1);
  SelectObject(dc, GetStockObject(WHITE_PEN));
  pen.Line(0, top, R, top);
  pen.Line(0, top, 0, B);

  HGDIOBJ oldFont = SelectObject(dc, r.font);
  SetBkMode(dc, TRANSPARENT);
  const double half = z * r.h;
  bool majorTick = true;
  // Each step moves half a unit and alternates major and minor ticks. guard bounds the loop.
  for (int guard = 0; x <= e && guard < 100000; ++guard, x += half, majorTick = !majorTick) {
    const int xi = static_cast<int>(x);
    if (majorTick) {
      // Ticks inside the corner are skipped but still counted.
      if (xi >= T) {
        // abs keeps labels positive before the centred origin.
        const int label = abs(n * r.k);
        SelectObject(dc, GetStockObject(BLACK_PEN));
        // The zero tick runs 9 pixels further across the ruler and one pixel past its edge.
        const int from = label == 0 ? B - r.major - 9 : B - r.major + 1, to = label == 0 ? B + 1 : B - 1;
        pen.Line(xi, from, xi, to);
        if (r.sub > 0 && n % r.sub == 0) {
          SelectObject(dc, GetStockObject(WHITE_PEN));
          // Labelled ticks get a white line beside the black one.
          pen.Line(xi + 1, from, xi + 1, to);
          if (label != 0) {
            char text[16];
            const int length = snprintf(text, sizeof text, "%d", label);
            // Digits are drawn one at a time, 7 pixels apart, starting 3 pixels per digit before
            // the tick. Each is drawn in white offset by one pixel, then in black.
            const int start = xi - 3 * length;
            for (int i = 0; i < length; ++i) {
              SetTextColor(dc, RGB(255, 255, 255));
              pen.Text(start + 7 * i + 1, top + 1, text + i, 1);
              SetTextColor(dc, RGB(0, 0, 0));
              pen.Text(start + 7 * i, top, text + i, 1);
            }
            r.labels.push_back(label);
          }
          // The corner the two rulers share shows the unit once: the
          // horizontal ruler, whose corner opens the unit dialog, writes it.
          SetTextColor(dc, RGB(0, 0, 0));
          if (!r.vertical) pen.Text(1, top + 1, r.abbreviation, static_cast<int>(strlen(r.abbreviation)));
        }
      }
      ++n;
    } else if (xi >= T && xi <= e) {
      SelectObject(dc, GetStockObject(BLACK_PEN));
      pen.Line(xi, B - r.minor + 1, xi, B - 1);
    }
  }
  SelectObject(dc, r.dark);
  pen.Line(e, B - 2, e, top);
  SelectObject(dc, GetStockObject(BLACK_PEN));
  pen.Line(e + T + 1, B - 1, e + T + 1, top);
  SelectObject(dc, oldFont);
  SelectObject(dc, oldPen);

  // Markers are saved and drawn after the ticks, so their saved strips match this paint.
  SaveMarkers(wnd, r, pen);
  DrawMarkers(wnd, r, pen);
  EndPaint(wnd, &ps);
}

void Refresh(HWND wnd) {
  // A synchronous repaint, so the new state shows before the message returns.
  InvalidateRect(wnd, nullptr, TRUE);
  UpdateWindow(wnd);
}

LRESULT RulerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, bool vertical) {
  Ruler& r = g_rulers[vertical ? 1 : 0];
  switch (msg) {
    case WM_CREATE: {
      for (auto& saved : r.saved) saved.clear();
      // The reset replaces every field, including the tick lengths and the saved strips.
      r = Ruler{};
      r.vertical = vertical;
      r.s = g_viewDpi;
      r.h = r.s / 2;
      // COLORREF is 0x00BBGGRR, so 0x0000FF is red.
      r.dark = CreatePen(PS_SOLID, 1, 0x8C8C8C);
      r.light = CreatePen(PS_SOLID, 1, 0xC8C8C8);
      r.red = CreatePen(PS_SOLID, 1, 0x0000FF);
      r.font = CreateFontA(10, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, VARIABLE_PITCH | FF_SWISS, "Small Fonts");
      r.thickness = ValueInt(kValRulerWidth) - 1;
      // length is the size given at creation, before Rul_FitToPreview trims the window.
      if (const auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam)) r.length = vertical ? cs->cy : cs->cx;
      r.z = ZoomFactor(ValueInt(kValZoomPercent));
      const int unit = ValueInt(kValUnit);
      // The pixel unit labels in output pixels: this ruler's half of the
      // packed output size (x in the low, y in the high word).
      const int packed = ValueInt(kValOutputDpi);
      const int resolution = vertical ? HIWORD(packed) : LOWORD(packed);
      SetUnit(r, unit, unit == CMD_UNIT_PIXEL ? resolution : 0);
      // The scan area's size in bed units, converted to view pixels at 100 %.
      r.len = static_cast<float>(g_viewDpi) *
              static_cast<float>(ValueInt(vertical ? kValScanAreaHeight : kValScanAreaWidth)) / float{kBedUnitsPerInch};
      RECT client{};
      GetClientRect(wnd, &client);
      r.major = (vertical ? client.right : client.bottom) / 2;
      r.minor = r.major * 2 / 3;
      return 0;
    }
    case WM_DESTROY: {
      HGDIOBJ objects[] = {r.dark, r.light, r.red, r.font};
      for (HGDIOBJ o : objects)
        if (o) DeleteObject(o);
      r.dark = r.light = r.red = nullptr;
      r.font = nullptr;
      // Swapping with an empty vector frees the storage, which clear would keep.
      for (auto& saved : r.saved) std::vector<COLORREF>().swap(saved);
      return 0;
    }
    // Paint covers the whole client area with the background, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(wnd, r); return 0;
    // Messages 1024 to 1029 each set one parameter and repaint: offset, scan length, zoom percent,
    // unit (with the resolution in lParam), scroll position and centring. Centring is taken by the
    // horizontal ruler only.
    case 1024:
      r.o = static_cast<int>(static_cast<float>(static_cast<int>(wParam)) * r.s / kBedUnitsPerInch);
      Refresh(wnd);
      return 0;
    case 1025:
      r.len = static_cast<float>(g_viewDpi) * static_cast<float>(static_cast<int>(wParam)) / kBedUnitsPerInch;
      Refresh(wnd);
      return 0;
    case 1026:
      r.z = ZoomFactor(static_cast<int>(wParam));
      r.sub = Rul_GetSubdivisions(r.z, r.unit);
      Refresh(wnd);
      return 0;
    case 1027:
      if (!SetUnit(r, static_cast<int>(wParam), static_cast<int>(lParam))) return 0;
      Refresh(wnd);
      return 0;
    case 1028:
      r.scroll = static_cast<int>(wParam);
      Refresh(wnd);
      return 0;
    case 1029:
      if (!vertical) r.centred = static_cast<int>(wParam);
      Refresh(wnd);
      return 0;
    // Moves the markers without a repaint. The old lines are erased from their saved pixels, then
    // the new strips are saved and the lines drawn; -1 hides a marker.
    case 1031: {
      HDC dc = GetDC(wnd);
      const Pen pen{dc, vertical};
      RestoreMarkers(r, pen);
      r.marker[0] = static_cast<int>(wParam);
      r.marker[1] = static_cast<int>(lParam);
      SaveMarkers(wnd, r, pen);
      DrawMarkers(wnd, r, pen);
      ReleaseDC(wnd, dc);
      return 0;
    }
    case WM_MOUSEMOVE:
      // The horizontal ruler's unit corner shows its own cursor and opens the unit dialog on
      // release.
      if (!vertical && static_cast<short>(LOWORD(lParam)) <= 14 && static_cast<short>(HIWORD(lParam)) <= 10)
        SetCursor(Win_LoadCursor(MAKEINTRESOURCEA(750)));
      return 0;
    case WM_LBUTTONUP:
      if (!vertical && static_cast<short>(LOWORD(lParam)) <= 14 && static_cast<short>(HIWORD(lParam)) <= 14)
        Dlg_ShowCustomUnit();
      return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

}  // namespace

// Sets how many major ticks apart labels go. At 100 %, centimetres and millimetres are labelled
// every fifth tick and pixels and points every second. Zoomed in, labels come more often.
int Rul_GetSubdivisions(int z, int unit) {
  switch (unit) {
    case CMD_UNIT_CM: return z == 1 ? 5 : 1;
    case CMD_UNIT_MM: return z == 1 ? 5 : z == 2 ? 2 : 1;
    case CMD_UNIT_PIXEL:
    case CMD_UNIT_POINT: return z == 1 ? 2 : 1;
    default: return 1;
  }
}

// The labels of the last paint, in drawing order.
const std::vector<int>& Rul_DrawnLabels(HWND ruler) { return Of(ruler).labels; }

// The length given at creation, not the current window size.
int Rul_Length(HWND ruler) { return Of(ruler).length; }

// Sizes each ruler along its length to what fits in the preview's client area from its own
// position, but never beyond its created length. Its thickness stays, and a ruler is resized only
// when its size changes.
void Rul_FitToPreview(void) {
  HWND preview = g_uiHandles.preview;
  if (!preview) return;
  RECT client{};
  GetClientRect(preview, &client);
  for (HWND ruler : {g_uiHandles.xRuler, g_uiHandles.yRuler}) {
    if (!ruler || !IsWindow(ruler)) continue;
    const Ruler& r = Of(ruler);
    RECT at{};
    GetWindowRect(ruler, &at);
    // Converts screen coordinates to the preview's client coordinates.
    MapWindowPoints(nullptr, preview, reinterpret_cast<POINT*>(&at), 2);
    const int room = r.vertical ? client.bottom - at.top : client.right - at.left;
    const int along = std::max(0, std::min(r.length, room));
    const int w = r.vertical ? at.right - at.left : along, h = r.vertical ? along : at.bottom - at.top;
    if (w != at.right - at.left || h != at.bottom - at.top)
      SetWindowPos(ruler, nullptr, 0, 0, w, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// A marker that is not shown reads as -1.
void Rul_Markers(HWND ruler, int* first, int* second) {
  const Ruler& r = Of(ruler);
  *first = r.marker[0];
  *second = r.marker[1];
}

LRESULT CALLBACK Rul_XWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RulerProc(wnd, msg, wParam, lParam, false);
}

LRESULT CALLBACK Rul_YWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return RulerProc(wnd, msg, wParam, lParam, true);
}
