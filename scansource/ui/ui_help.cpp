// Help, the tool tip that names the control under the mouse, and the about
// window.
#include <stdio.h>

#include <initializer_list>
#include <string.h>

#include "window_seam.h"
#include "ui_dialogs.h"
#include "ui_windows.h"
#include "text_ids.h"

// Set to the about window in its WM_CREATE and cleared in WM_DESTROY, but only while it still
// names the window being destroyed.
HWND g_aboutWnd;

namespace {

// The tip timer fires once a second; TipTick shows the tip on the first tick and hides it once the
// tick count passes 4, so an untouched tip stays up about four seconds.
enum { kTipTimerId = 4938, kTipPeriod = 1000 };

// trackedWindow is the window last passed to UI_TrackHelpTip; ticks counts timer ticks since
// tracking began; timerOn records whether the tip timer is running, so TipTick only kills a timer
// that is set.
struct HelpTipState {
  HWND trackedWindow;
  int ticks;
  int timerOn;
};
HelpTipState g_tip;

// Compares screen coordinates on both sides; a null or destroyed window never counts as containing
// the cursor.
bool CursorIn(HWND wnd) {
  if (!wnd || !IsWindow(wnd)) return false;
  POINT p{};
  GetCursorPos(&p);
  RECT r{};
  GetWindowRect(wnd, &r);
  return PtInRect(&r, p) != FALSE;
}

// UI_GetHelpText writes at most 256 characters, which the 257-byte buffers of both callers hold;
// an empty result falls back to a generic label so the tip is never blank.
void TipText(char* text, int size) {
  UI_GetHelpText(g_tip.trackedWindow, text);
  if (!text[0]) snprintf(text, static_cast<size_t>(size), "%s", "Help Tip");
}

// On the first tick after tracking starts, and only if the cursor is still over the control, sizes
// the tip to its text plus 25 px for the arrow and 6 px of height, and shows it 5 px below the
// cursor as a topmost window that does not take activation.
void TipTick(HWND tip) {
  if (CursorIn(g_tip.trackedWindow) && g_tip.ticks == 0) {
    char text[257];
    TipText(text, sizeof text);
    HDC dc = GetDC(tip);
    HGDIOBJ old = SelectObject(dc, g_uiHandles.uiFont);
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    SelectObject(dc, old);
    ReleaseDC(tip, dc);
    POINT p{};
    GetCursorPos(&p);
    SetWindowPos(tip, HWND_TOPMOST, p.x, p.y + 5, size.cx + 25, size.cy + 6, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    InvalidateRect(tip, nullptr, TRUE);
  }
  // Drops any further WM_TIMER messages already queued for the tip, so a backlog counts as one
  // tick rather than several.
  MSG m;
  while (PeekMessageA(&m, tip, WM_TIMER, WM_TIMER, PM_REMOVE)) {
  }
  ++g_tip.ticks;
  if (g_tip.timerOn && g_tip.ticks > 4) {
    KillTimer(tip, kTipTimerId);
    g_tip.timerOn = 0;
    g_tip.ticks = 0;
    ShowWindow(tip, SW_HIDE);
  }
}

// Colours follow the cursor: dark text on pale yellow while the pointer is inside the tracked
// window, white on dark blue once it has left. The text is centred but shifted 7 px left to leave
// room for the arrow.
void PaintTip(HWND tip) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(tip, &ps);
  RECT r{};
  GetClientRect(tip, &r);
  const bool inside = CursorIn(g_tip.trackedWindow);
  char text[257];
  TipText(text, sizeof text);
  HGDIOBJ oldFont = SelectObject(dc, g_uiHandles.uiFont);
  SetTextColor(dc, inside ? RGB(0, 0, 0) : RGB(255, 255, 255));
  SetBkColor(dc, inside ? RGB(255, 255, 192) : RGB(0, 0, 64));
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  // Leaves a 1-px edge for the bevel lines drawn after the text.
  RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  ExtTextOutA(dc, (r.right - size.cx) / 2 - 7, (r.bottom - size.cy) / 2, ETO_OPAQUE | ETO_CLIPPED, &inner, text,
              static_cast<UINT>(strlen(text)), nullptr);
  // Both pens are created for each paint and deleted only after the original pen is selected back
  // into the DC.
  HPEN white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255)), black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, white);
  MoveToEx(dc, r.left, r.bottom - 1, nullptr);
  LineTo(dc, r.left, r.top);
  LineTo(dc, r.right - 1, r.top);
  SelectObject(dc, black);
  LineTo(dc, r.right - 1, r.bottom - 1);
  LineTo(dc, r.left, r.bottom - 1);
  SelectObject(dc, inside ? black : white);
  const int midY = (r.top + r.bottom) / 2;
  // Draws a right-pointing triangle from four vertical strokes: at x = right-11 to right-8 they
  // run 7, 5, 3 and 1 px, centred on midY.
  for (int i = 0; i < 4; ++i) {
    MoveToEx(dc, r.right - 11 + i, midY - 3 + i, nullptr);
    LineTo(dc, r.right - 11 + i, midY + 4 - i);
  }
  SelectObject(dc, oldPen);
  DeleteObject(white);
  DeleteObject(black);
  SelectObject(dc, oldFont);
  EndPaint(tip, &ps);
}

// ---- about window ----

struct AboutState {
  // bitmap comes from a resource in WM_CREATE, and width and height are its size; font is built
  // from Loc_GetUIFont. All are reset when the window is destroyed.
  HBITMAP bitmap;
  int width, height;
  HFONT font;
};
AboutState g_about;

void PaintAbout(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT r{};
  GetClientRect(wnd, &r);
  if (g_about.bitmap) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, g_about.bitmap);
    BitBlt(dc, 3, 3, g_about.width, g_about.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
  }
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 0, 0));
  HGDIOBJ oldFont = SelectObject(dc, g_about.font);
  // Text lines stack upward from 6 px above the bottom. Each line's height is capped at 16, and
  // the next line moves up by that height plus 2; with cy 13, the first line is drawn at bottom-13
  // and bottom drops by 15. A string that fails to load is skipped.
  int bottom = r.bottom - 6;
  for (int id : {kTxtLocalizeCompany, kTxtLocalizeThank}) {
    char text[128] = "";
    if (!Loc_GetString(id, text, sizeof text)) continue;
    SIZE size{};
    GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
    const int lineHeight = size.cy < 16 ? size.cy : 16;
    TextOutA(dc, 22, bottom - lineHeight, text, static_cast<int>(strlen(text)));
    bottom -= lineHeight + 2;
  }
  SelectObject(dc, oldFont);
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  // A black outline plus two white/black bevels inset by 1 and 2 px make the 3-px frame that the
  // +6 window size and the bitmap offset of (3,3) allow for.
  Rectangle(dc, r.left, r.top, r.right, r.bottom);
  for (int inset = 1; inset <= 2; ++inset) {
    SelectObject(dc, GetStockObject(WHITE_PEN));
    MoveToEx(dc, r.left + inset, r.bottom - 1 - inset, nullptr);
    LineTo(dc, r.left + inset, r.top + inset);
    LineTo(dc, r.right - 1 - inset, r.top + inset);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    LineTo(dc, r.right - 1 - inset, r.bottom - 1 - inset);
    LineTo(dc, r.left + inset, r.bottom - 1 - inset);
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  EndPaint(wnd, &ps);
}

LRESULT CALLBACK UI_AboutWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      // If the bitmap fails to load, bm stays zeroed and the window shrinks to a bare 6x6 frame.
      g_about.bitmap = LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(854));
      BITMAP bm{};
      if (g_about.bitmap) GetObjectA(g_about.bitmap, sizeof bm, &bm);
      g_about.width = bm.bmWidth;
      g_about.height = bm.bmHeight;
      // The window is the bitmap plus 3 px of frame on each side, centred on the primary screen.
      const int w = g_about.width + 6, h = g_about.height + 6;
      SetWindowPos(wnd, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, w, h,
                   SWP_NOZORDER | SWP_SHOWWINDOW);
      // Mouse capture sends clicks anywhere on screen here, so any click or key closes the window.
      SetCapture(wnd);
      LOGFONTA lf{};
      Loc_GetUIFont(&lf);
      g_about.font = CreateFontIndirectA(&lf);
      g_aboutWnd = wnd;
      return 0;
    }
    case WM_PAINT:
      BringWindowToTop(wnd);
      PaintAbout(wnd);
      return 0;
    case WM_CHAR:
    case WM_LBUTTONDOWN: DestroyWindow(wnd); return 0;
    case WM_DESTROY:
      ReleaseCapture();
      if (g_about.font) DeleteObject(g_about.font);
      if (g_about.bitmap) DeleteObject(g_about.bitmap);
      // Clearing the state makes the next about window start without stale handles.
      g_about = AboutState{};
      if (g_aboutWnd == wnd) g_aboutWnd = nullptr;
      // Flags 0x10 and 0x20 repaint the x and y rulers, when rulers are shown, where the about
      // window covered them.
      Pvw_Invalidate(0x30, 0);
      return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

}  // namespace

// The help file name is read from the working profile, with a built-in default. A control's stored
// help context replaces the context argument; a zero context opens the contents instead. The
// second parameter is ignored and the result is always 1.
int UI_ShowHelp(HWND control, int, int context) {
  char file[MAX_PATH] = "";
  GetPrivateProfileStringA("ZENTRO_TWAIN", "Help File", "zentro.hlp", file, sizeof file, CFG_WORKING_FILE);
  if (control) context = GetWindowLongA(control, kLongHelpContext);
  if (context)
    WinHelpA(g_uiHandles.mainWnd, file, HELP_CONTEXT, static_cast<ULONG_PTR>(context));
  else
    WinHelpA(g_uiHandles.mainWnd, file, HELP_CONTENTS, 0);
  return 1;
}

// Callers must supply at least 256 bytes. The buffer is left empty for a null or destroyed
// control, a zero text id, or a failed lookup.
int UI_GetHelpText(HWND control, char* buffer) {
  buffer[0] = 0;
  if (!control || !IsWindow(control)) return 1;
  const int id = GetWindowLongA(control, kLongHelpText);
  if (id && !Loc_GetString(id, buffer, 256)) buffer[0] = 0;
  return 1;
}

// Fed the window under the mouse. Staying on the same window only resets ticks to 1 while the tip
// is visible, which extends its life. Moving to a new control other than the main window, preview
// or preview container starts the timer, and any other window stops it. Either way the tip hides
// until the next first tick.
void UI_TrackHelpTip(HWND wnd) {
  HWND tip = g_uiHandles.helpWnd;
  if (!tip) return;
  if (wnd && wnd == g_tip.trackedWindow) {
    if (IsWindowVisible(tip)) g_tip.ticks = 1;
    return;
  }
  const bool control =
      wnd && wnd != g_uiHandles.mainWnd && wnd != g_uiHandles.preview && wnd != g_uiHandles.previewContainer;
  if (control) {
    SetTimer(tip, kTipTimerId, kTipPeriod, nullptr);
    g_tip.timerOn = 1;
  } else {
    KillTimer(tip, kTipTimerId);
    g_tip.timerOn = 0;
  }
  g_tip.trackedWindow = wnd;
  g_tip.ticks = 0;
  ShowWindow(tip, SW_HIDE);
}

// Background erasing is suppressed because PaintTip fills the inner area opaquely and draws the
// border over the rest; a mouse move repaints so the colours follow the cursor.
LRESULT CALLBACK UI_HelpWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_TIMER:
      if (wParam == kTipTimerId) TipTick(wnd);
      return 0;
    case WM_PAINT: PaintTip(wnd); return 0;
    case WM_MOUSEMOVE: InvalidateRect(wnd, nullptr, TRUE); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_DESTROY: g_tip = HelpTipState{}; return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}

// The class is registered only if it is not already registered. Position and size are left to
// WM_CREATE, which centres the window. The result is 1 even when creation fails.
int UI_ShowAbout(HWND owner) {
  WNDCLASSA wc{};
  if (!GetClassInfoA(g_resInstance, "ABOUT", &wc)) {
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;
    wc.lpfnWndProc = UI_AboutWndProc;
    wc.hInstance = g_resInstance;
    wc.hCursor = LoadCursorA(g_resInstance, MAKEINTRESOURCEA(751));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "ABOUT";
    RegisterClassA(&wc);
  }
  HWND about = CreateWindowExA(0, "ABOUT", "", WS_POPUP | WS_CLIPSIBLINGS, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, owner, nullptr, g_resInstance, nullptr);
  if (!about) return 1;
  ShowWindow(about, SW_SHOW);
  UpdateWindow(about);
  return 1;
}
