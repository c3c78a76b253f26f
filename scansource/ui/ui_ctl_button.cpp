// The bitmap buttons: push buttons, radio buttons, check boxes, page
// buttons and toggles, all of one window procedure.
#include <string.h>

#include "ui_ctl_common.h"
#include "ui_procs.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "window_seam.h"
#include "ui_actions.h"
#include "value_ids.h"

namespace {

// One row per push-button kind: the bitmap resource drawn at rest and the one drawn while pressed
// or on.
struct Faces {
  int kind;
  int normal, pressed;  // pressed 0: none
};

// Ctl_DrawFace takes the first row whose kind matches, so a kind with no row draws only its
// caption. Kinds 14 and 16 share one face, as do 15 and 17.
const Faces kPushFaces[] = {
    {2, 892, 893},    {3, 894, 895},    {4, 896, 897},    {5, 898, 899}, {6, 900, 901},    {7, 830, 0},
    {14, 1066, 0},    {16, 1066, 0},    {15, 1067, 0},    {17, 1067, 0}, {18, 1043, 1044}, {29, 1004, 0},
    {30, 1045, 1046}, {32, 1180, 1049}, {33, 1050, 1051}, {68, 1057, 0}, {69, 1073, 0},    {70, 1072, 0},
    {71, 1076, 0},    {72, 1075, 0},    {73, 1074, 0},    {74, 1077, 0}, {75, 1078, 0},
};

// Caption colours of the channel buttons, indexed by kind minus kButtonMaster, so kinds
// kButtonMaster to kButtonBlue must be four in a row. A COLORREF keeps blue in its high byte, so
// the entries read white, red, green and blue.
const COLORREF kChannelColours[] = {0xFFFFFF, 0x0000FF, 0x00FF00, 0xFF0000};

// Each button keeps its action type, kind and state in its own window longs; painting and the
// button-up read and flip the state.
int Type(HWND wnd) { return CtlLong(wnd, kLongActionType); }
int Kind(HWND wnd) { return CtlLong(wnd, kLongActionKind); }
int State(HWND wnd) { return CtlLong(wnd, kLongState); }
void SetState(HWND wnd, int state) { SetWindowLongA(wnd, kLongState, state); }

// UpdateWindow paints at once, so both buttons of a pair show their new states before UI_DoAction
// runs.
void Repaint(HWND wnd) {
  InvalidateRect(wnd, nullptr, TRUE);
  UpdateWindow(wnd);
}

void DrawLine(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Left and top in one colour, right and bottom in another.
void DrawBorder(HDC dc, int left, int top, int right, int bottom, COLORREF topLeft, COLORREF bottomRight) {
  // RECT right and bottom are exclusive and LineTo leaves out its end point, so the right and
  // bottom edges sit at right - 1 and bottom - 1.
  DrawLine(dc, left, bottom - 1, left, top, topLeft);
  DrawLine(dc, left, top, right, top, topLeft);
  DrawLine(dc, right - 1, top, right - 1, bottom, bottomRight);
  DrawLine(dc, left, bottom - 1, right, bottom - 1, bottomRight);
}

// The bitmap sits 2 pixels in from the left, centred vertically: a 13-pixel bitmap in a 20-pixel
// face starts 3 pixels down.
void DrawFaceBitmap(HDC dc, int left, int top, int bottom, int bitmapId) {
  const SIZE size = Ctl_BitmapSize(bitmapId);
  if (size.cx > 0) Ctl_DrawBitmapAt(dc, left + 2, top + (bottom - top - size.cy) / 2, bitmapId);
}

// The partner handle is a class long, so all windows of the class share one: the last radio or
// push button painted in the on state. A handle that no longer names a window gives null.
HWND Partner(HWND wnd) {
  HWND partner = CtlWindowOf(static_cast<LONG>(GetClassLongA(wnd, kClassPartner)));
  return partner && IsWindow(partner) ? partner : nullptr;
}

// Draws outside WM_PAINT so the face follows the pointer during a press. A push button shows state
// 1 while held, and a frame button goes by the pressed flag alone.
void DrawPressedFace(HWND wnd, int pressed) {
  HDC dc = GetDC(wnd);
  RECT r{};
  GetClientRect(wnd, &r);
  const int type = Type(wnd);
  if (type == kActButton)
    Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, pressed ? 1 : State(wnd), 0);
  else if (type == kActFrameButton)
    Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, 0, pressed);
  else
    Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, State(wnd), pressed);
  ReleaseDC(wnd, dc);
}

}  // namespace

void Ctl_DrawFace(HWND wnd, int type, HDC dc, int left, int top, int right, int bottom, int state, int pressed) {
  switch (type) {
    case kActTool:
      if (state == 1)
        DrawBorder(dc, left, top, right, bottom, 0x000000, 0xFFFFFF);
      else
        DrawBorder(dc, left, top, right, bottom, 0xBDBDC6, 0xBDBDC6);
      break;
    case kActRadio:
    case kActCheck: {
      const int base = type == kActRadio ? 869 : 871;
      // Radio faces run from 864 to 869 and check faces from 866 to 871: a radio that is on and
      // not pressed gives 869 - 5 + 0 + 4 = 868, off and not pressed gives 869, on and pressed
      // gives 864.
      DrawFaceBitmap(dc, left, top, bottom, base - 5 + (state == 0 ? 1 : 0) + (pressed == 0 ? 4 : 0));
      break;
    }
    case kActButton: {
      const int kind = Kind(wnd);
      for (const Faces& f : kPushFaces) {
        if (f.kind != kind) continue;
        const int id = state == 0 && pressed == 0 ? f.normal : f.pressed;
        if (id) DrawFaceBitmap(dc, left, top, bottom, id);
        break;
      }
      break;
    }
    case kActFrameButton:
      if (pressed && state == 0)
        DrawBorder(dc, left, top, right, bottom, 0x000000, 0xFFFFFF);
      else
        DrawBorder(dc, left, top, right, bottom, 0xFFFFFF, 0x000000);
      break;
    default: break;
  }
}

void Ctl_PaintButton(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  HFONT font = nullptr;
  UIValue_Get(kValUiFont, &font);
  HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
  RECT r{};
  GetClientRect(wnd, &r);
  const int type = Type(wnd), state = State(wnd);
  const bool disabled = !IsWindowEnabled(wnd);
  switch (type) {
    case kActRadio:
    case kActButton:
      Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, state, 0);
      // A radio or push button painted on records itself as the class partner, which the next
      // button-up turns off.
      if (state) SetClassLongA(wnd, kClassPartner, CtlLongOf(wnd));
      break;
    case kActCheck: Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, state, 0); break;
    case kActPage:
      Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, 1, 0);
      Win_StretchBitmap(dc, r.left, r.top, r.right, r.bottom, CtlLong(wnd, kLongExtra), 1);
      Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, 1, 0);
      if (disabled) Ctl_DrawDisabledOverlay(wnd, dc);
      break;
    case kActToggle:
      Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, state, 0);
      // The picture is kLongExtra2 plus the state, so a toggle's pictures need consecutive
      // resource ids, one per state.
      Win_StretchBitmap(dc, r.left, r.top, r.right, r.bottom, CtlLong(wnd, kLongExtra2) + state, 1);
      Ctl_DrawFace(wnd, type, dc, r.left, r.top, r.right, r.bottom, state, 0);
      if (disabled) Ctl_DrawDisabledOverlay(wnd, dc);
      break;
    default: break;
  }
  if (type == kActRadio || type == kActCheck || type == kActButton) {
    char text[128] = "";
    GetWindowTextA(wnd, text, sizeof text);
    if (text[0]) {
      COLORREF colour = 0x000000;
      const int kind = Kind(wnd);
      HGDIOBJ previous = nullptr;
      RECT area = r;
      UINT format = DT_VCENTER;
      if (type == kActButton) {
        format |= DT_CENTER;
        if (kind >= kButtonMaster && kind <= kButtonBlue) {
          colour = kChannelColours[kind - kButtonMaster];
          HFONT bold = nullptr;
          UIValue_Get(kValBoldFont, &bold);
          if (bold) previous = SelectObject(dc, bold);
        }
      } else {
        // Radio and check captions start past the off, unpressed bitmap, with 2 pixels before it
        // and 4 after.
        area.left += 2 + Ctl_BitmapSize(type == kActRadio ? 869 : 871).cx + 4;
      }
      Ctl_DrawCaption(dc, text, area, format, colour, disabled);
      if (previous) SelectObject(dc, previous);
    }
  }
  if (oldFont) SelectObject(dc, oldFont);
  EndPaint(wnd, &ps);
}

void Ctl_ButtonDown(HWND wnd) {
  if (g_uiBusy) return;
  UI_TrackHelpTip(nullptr);
  // kClassPressed is a class long: while one button of a class is held, no other of that class
  // starts a press. The capture brings the button-up here even outside the window.
  if (GetClassLongA(wnd, kClassPressed)) return;
  SetClassLongA(wnd, kClassPressed, 1);
  SetCapture(wnd);
  DrawPressedFace(wnd, 1);
}

void Ctl_ButtonMove(HWND wnd, int x, int y) {
  const bool inside = Ctl_Inside(wnd, POINT{x, y});
  if (GetClassLongA(wnd, kClassPressed)) {
    if (GetCapture() == wnd) DrawPressedFace(wnd, inside ? 1 : 0);
  } else if (inside) {
    UI_TrackHelpTip(wnd);
  }
}

void Ctl_ButtonUp(HWND wnd, int x, int y) {
  // Only the button that holds the mouse finishes a press of its class.
  if (GetCapture() != wnd) return;
  SetClassLongA(wnd, kClassPressed, 0);
  ReleaseCapture();
  // Released outside, the face returns to its stored state and no action runs.
  if (!Ctl_Inside(wnd, POINT{x, y})) {
    InvalidateRect(wnd, nullptr, TRUE);
    return;
  }
  const int type = Type(wnd), kind = Kind(wnd);
  switch (type) {
    case kActRadio: {
      // If the clicked radio is itself the partner, the second SetState undoes the first, so
      // clicking the selected radio leaves it selected.
      const int state = !State(wnd);
      SetState(wnd, state);
      if (HWND partner = Partner(wnd)) {
        SetState(partner, !state);
        Repaint(partner);
      }
      Repaint(wnd);
      break;
    }
    case kActCheck:
    case kActPage:
      SetState(wnd, !State(wnd));
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    case kActButton:
      if (kind >= kButtonMaster && kind <= kButtonBlue) {
        const int state = !State(wnd);
        SetState(wnd, state);
        if (HWND partner = Partner(wnd)) {
          SetState(partner, !state);
          Repaint(partner);
        }
      }
      Repaint(wnd);
      break;
    case kActFrameButton:
    case kActToggle: {
      const int count = CtlLong(wnd, kLongExtra);
      // States cycle below the count in kLongExtra: with 3 they go 0, 1, 2 and back to 0. A count
      // of 0 or less holds state 0.
      SetState(wnd, count > 0 ? (State(wnd) + 1) % count : 0);
      InvalidateRect(wnd, nullptr, TRUE);
      break;
    }
    default: break;
  }
  UI_DoAction(type, kind, wnd);
}

LRESULT CALLBACK Ctl_ButtonWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_ENABLE: InvalidateRect(wnd, nullptr, TRUE); return 0;
    case WM_PAINT: Ctl_PaintButton(wnd); return 0;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    case WM_GETFONT: {
      HFONT font = nullptr;
      UIValue_Get(kValUiFont, &font);
      return reinterpret_cast<LRESULT>(font);
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: Ctl_ButtonDown(wnd); return 0;
    case WM_MOUSEMOVE: {
      const POINT at = CtlPoint(lParam);
      Ctl_ButtonMove(wnd, at.x, at.y);
      return 0;
    }
    case WM_LBUTTONUP: {
      const POINT at = CtlPoint(lParam);
      Ctl_ButtonUp(wnd, at.x, at.y);
      return 0;
    }
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}
