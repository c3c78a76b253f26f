// The "scrollbar" control (SB_CTL): range, position and page, arrows that can
// be disabled, and the WM_HSCROLL / WM_VSCROLL codes it sends its parent for
// clicks on the arrows and the page areas, thumb drags and keys. The parent
// moves the position; the control only reports.
#include <algorithm>
#include <cstdlib>

#include "dialog/dlg_internal.h"
#include "user/scroll_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

struct BarState {
  int min = 0, max = 100, pos = 0;
  UINT page = 0;
  UINT arrows = ESB_ENABLE_BOTH;
  bool dragging = false;
  int dragOffset = 0;
  int trackPos = 0;
  bool pressed = false;
  wh::scroll::Part pressedPart = wh::scroll::kNone;  // shown pushed in while held
};
StateMap<BarState> g_bars;

// SBS_VERT picks the axis for every measurement and mouse coordinate, and picks WM_VSCROLL rather
// than WM_HSCROLL for every report.
bool Vertical(HWND h) { return (GetWindowLongA(h, GWL_STYLE) & SBS_VERT) != 0; }

// The last position at which a full page still fits: with min 0, max 100 and page 10 it is 100 - 9
// = 91. With no page it is max, and it never drops below min.
int MaxPos(const BarState* s) { return std::max(s->min, s->max - (s->page ? (int)s->page - 1 : 0)); }

void Clamp(BarState* s) { s->pos = std::max(s->min, std::min(MaxPos(s), s->pos)); }

// The position travels in the high word of wParam, so only its low 16 bits reach the parent. The
// bar's own handle goes in lParam.
void Send(HWND h, WORD code, int pos) {
  HWND parent = ParentOf(h);
  if (parent) SendMessageA(parent, Vertical(h) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, (WORD)pos), (LPARAM)h);
}

// While a drag runs, trackPos is the thumb's position; otherwise it equals pos, so drawing and
// measuring follow the dragged thumb.
wh::scroll::Info InfoOf(const BarState* s) {
  wh::scroll::Info info;
  info.min = s->min;
  info.max = s->max;
  info.page = s->page;
  info.pos = s->pos;
  info.trackPos = s->dragging ? s->trackPos : s->pos;
  return info;
}

// Geometry along the bar, the same as a window's scroll bar of that size:
// arrow size, thumb start and size.
struct Geometry {
  int length, arrow, thumbStart, thumbSize;
};
// A zero thickness falls back to the system's vertical scroll-bar width, so the arrows keep a
// usable size.
Geometry Measure(HWND h, const BarState* s) {
  RECT r{};
  GetClientRect(h, &r);
  int length = Vertical(h) ? r.bottom : r.right;
  int across = Vertical(h) ? r.right : r.bottom;
  wh::scroll::Geometry sg =
      wh::scroll::Measure(InfoOf(s), length, across > 0 ? across : GetSystemMetrics(SM_CXVSCROLL));
  return Geometry{sg.length, sg.arrow, sg.thumbStart, sg.thumbLen};
}

// Maps a thumb start in client pixels back to a position, using the same measurement as Measure.
int PosFromThumb(HWND h, const BarState* s, int thumbStart) {
  RECT r{};
  GetClientRect(h, &r);
  int length = Vertical(h) ? r.bottom : r.right;
  int across = Vertical(h) ? r.right : r.bottom;
  wh::scroll::Info info = InfoOf(s);
  wh::scroll::Geometry sg = wh::scroll::Measure(info, length, across > 0 ? across : GetSystemMetrics(SM_CXVSCROLL));
  return wh::scroll::PosFromThumb(info, sg, thumbStart);
}

// The shared loop calls back into these lambdas. Each one looks the state up again by handle
// rather than holding s, because the parent may destroy the bar while reacting to a report.
void TrackPress(HWND h, POINT client) {
  POINT screen = client;
  ClientToScreen(h, &screen);
  auto rect = [h] {
    RECT r{};
    GetClientRect(h, &r);
    MapWindowPoints(h, nullptr, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  auto info = [h] {
    BarState* b = g_bars.Get(h);
    return b ? InfoOf(b) : wh::scroll::Info{};
  };
  auto setTrack = [h](wh::scroll::Info& i) {
    if (BarState* b = g_bars.Get(h)) {
      b->dragging = true;
      b->trackPos = i.trackPos;
      Redraw(h);
    }
  };
  // Dragging is cleared before SB_THUMBPOSITION is sent, so SBM_GETSCROLLINFO and
  // WH_SBM_GETTRACKPOS report pos during the parent's handling.
  auto notify = [h](int code, int pos) {
    if (code == SB_THUMBPOSITION)
      if (BarState* b = g_bars.Get(h)) b->dragging = false;  // the parent reads the final position
    Send(h, (WORD)code, pos);
  };
  auto redraw = [h](wh::scroll::Part part) {
    // The thumb is never drawn pushed in; only arrows and page areas are.
    if (BarState* b = g_bars.Get(h)) b->pressedPart = part == wh::scroll::kThumb ? wh::scroll::kNone : part;
    Redraw(h);
  };
  BarState* s = g_bars.Get(h);
  // The arrow flags are read once, when the press starts.
  UINT disabled = s ? s->arrows : 0;
  wh::scroll::Track(h, Vertical(h), screen, rect, info, setTrack, notify, disabled, redraw);
  // The loop ends with SB_THUMBPOSITION after a drag and SB_ENDSCROLL.
  if (!(s = g_bars.Get(h))) return;
  s->dragging = false;
  s->pressedPart = wh::scroll::kNone;
  Redraw(h);
}

void Paint(HWND h, BarState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  ControlColors(h, dc, WM_CTLCOLORSCROLLBAR);
  // A disabled window draws both arrows disabled, whatever SBM_ENABLE_ARROWS set.
  UINT disabled = IsWindowEnabled(h) ? s->arrows : ESB_DISABLE_BOTH;
  wh::scroll::Draw(dc, p.client(), Vertical(h), InfoOf(s), disabled, s->pressedPart);
}

LRESULT CALLBACK BarProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  BarState* s = g_bars.Get(h);
  // State is made on the first message, so s is non-null in every case below. Only WM_NCDESTROY
  // can arrive without it, and that case goes to ControlDefault.
  if (!s && msg != WM_NCDESTROY) s = g_bars.Make(h);
  switch (msg) {
    // Arrow keys reach the bar instead of moving the dialog's focus.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // wp is the new position and lp the redraw flag. The return is the position before the change,
    // and the new one is clamped.
    case SBM_SETPOS: {
      int old = s->pos;
      s->pos = (int)wp;
      Clamp(s);
      if (lp) Redraw(h);
      return old;
    }
    case SBM_GETPOS: return s->pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->pos;
      s->min = (int)wp;
      s->max = (int)lp;
      // A reversed range is accepted: wp 50 and lp 10 give min 10 and max 50.
      if (s->max < s->min) std::swap(s->min, s->max);
      Clamp(s);
      if (msg == SBM_SETRANGEREDRAW) Redraw(h);
      return old;
    }
    case SBM_GETRANGE:
      if (wp) *reinterpret_cast<int*>(wp) = s->min;
      if (lp) *reinterpret_cast<int*>(lp) = s->max;
      return 0;
    case SBM_ENABLE_ARROWS: {
      // The return tells whether the flags differed. The bar redraws even when they match.
      bool changed = s->arrows != (UINT)wp;
      s->arrows = (UINT)wp;
      Redraw(h);
      return changed ? TRUE : FALSE;
    }
#ifdef SIF_RANGE
    case SBM_SETSCROLLINFO: {
      auto* si = reinterpret_cast<const SCROLLINFO*>(lp);
      if (!si) return s->pos;
      if (si->fMask & SIF_RANGE) {
        s->min = si->nMin;
        // A max below nMin is raised to nMin. The return is the position after clamping.
        s->max = std::max(si->nMin, si->nMax);
      }
      if (si->fMask & SIF_PAGE) s->page = si->nPage;
      if (si->fMask & SIF_POS) s->pos = si->nPos;
      Clamp(s);
      if (wp) Redraw(h);
      return s->pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* si = reinterpret_cast<SCROLLINFO*>(lp);
      if (!si) return FALSE;
      // Only the fields named in fMask are written. The others keep what the caller put there.
      if (si->fMask & SIF_RANGE) si->nMin = s->min, si->nMax = s->max;
      if (si->fMask & SIF_PAGE) si->nPage = s->page;
      if (si->fMask & SIF_POS) si->nPos = s->pos;
      if (si->fMask & SIF_TRACKPOS) si->nTrackPos = s->dragging ? s->trackPos : s->pos;
      return TRUE;
    }
#endif
    case WH_SBM_SETPAGE:
      // Clamped, but not redrawn.
      s->page = (UINT)wp;
      Clamp(s);
      return 0;
    case WH_SBM_GETPAGE: return (LRESULT)s->page;
    case WH_SBM_GETTRACKPOS: return s->dragging ? s->trackPos : s->pos;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      if (!IsWindowEnabled(h)) return 0;
      if (GetWindowLongA(h, GWL_STYLE) & WS_TABSTOP)
        if (GetFocus() != h) SetFocus(h);
      if (!(s = g_bars.Get(h))) return 0;
      // The button is really held only for a live press. A message without the button down takes
      // the simple path below and waits for WM_LBUTTONUP.
      if (GetKeyState(VK_LBUTTON) & 0x8000) {
        // A press of the real (or injected) mouse: the shared scroll-bar loop
        // runs it as Windows does, with holds that repeat and thumb drags.
        TrackPress(h, LParamPoint(lp));
        return 0;
      }
      Geometry g = Measure(h, s);
      int at = Vertical(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
      // Set for every part, the thumb included, so WM_LBUTTONUP ends any press begun here.
      s->pressed = true;
      if (at < g.arrow) {
        s->pressedPart = wh::scroll::kLineUp;
        Redraw(h);
        // A disabled arrow still shows pushed in but sends nothing.
        if (!(s->arrows & ESB_DISABLE_LEFT)) Send(h, SB_LINEUP, 0);
      } else if (at >= g.length - g.arrow) {
        s->pressedPart = wh::scroll::kLineDown;
        Redraw(h);
        if (!(s->arrows & ESB_DISABLE_RIGHT)) Send(h, SB_LINEDOWN, 0);
      } else if (at < g.thumbStart) {
        s->pressedPart = wh::scroll::kPageUp;
        Redraw(h);
        Send(h, SB_PAGEUP, 0);
      } else if (at >= g.thumbStart + g.thumbSize) {
        s->pressedPart = wh::scroll::kPageDown;
        Redraw(h);
        Send(h, SB_PAGEDOWN, 0);
      } else {
        s->dragging = true;
        // The grab point inside the thumb is kept, so the thumb does not jump: grabbing at 45 with
        // the thumb at 40 gives an offset of 5, and the mouse at 60 puts the thumb start at 55.
        s->dragOffset = at - g.thumbStart;
        s->trackPos = s->pos;
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (s->dragging) {
        int at = Vertical(h) ? GET_Y_LPARAM(lp) : GET_X_LPARAM(lp);
        int p = PosFromThumb(h, s, at - s->dragOffset);
        // SB_THUMBTRACK goes out only when the mapped position changes, not on every pixel.
        if (p != s->trackPos) {
          s->trackPos = p;
          Redraw(h);  // the thumb follows the mouse
          Send(h, SB_THUMBTRACK, p);
        }
      }
      return 0;
    case WM_LBUTTONUP:
      if (!s->pressed) return 0;
      s->pressed = false;
      s->pressedPart = wh::scroll::kNone;
      Redraw(h);
      if (s->dragging) {
        s->dragging = false;
        Send(h, SB_THUMBPOSITION, s->trackPos);
      }
      // The parent may destroy the bar while handling SB_THUMBPOSITION.
      if (IsWindow(h)) Send(h, SB_ENDSCROLL, 0);
      return 0;
    case WM_KEYDOWN: {
      WORD code;
      switch (wp) {
        case VK_UP:
        // Up and left, or down and right, mean the same step whatever the orientation.
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      Send(h, code, 0);
      return 0;
    }
    case WM_KEYUP:
      if (wp == VK_UP || wp == VK_DOWN || wp == VK_LEFT || wp == VK_RIGHT || wp == VK_PRIOR || wp == VK_NEXT ||
          wp == VK_HOME || wp == VK_END)
        Send(h, SB_ENDSCROLL, 0);
      return 0;
    case WM_MOUSEWHEEL: {
      // The wheel moves the bar a line at a time, as its arrows do.
      int lines = wh::scroll::WheelLines(wp);
      // A count of 3 sends three SB_LINEDOWN and one SB_ENDSCROLL. A negative count sends
      // SB_LINEUP. Each send checks that the window still exists.
      for (int k = 0; k < std::abs(lines) && IsWindow(h); k++) Send(h, lines < 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      if (lines && IsWindow(h)) Send(h, SB_ENDSCROLL, 0);
      return 0;
    }
    case WM_ENABLE: Redraw(h); return 0;
    case WM_PAINT: Paint(h, s); return 0;
  }
  return ControlDefault(g_bars, h, msg, wp, lp, false);
}

}  // namespace

// CS_DBLCLKS makes a quick second click arrive as WM_LBUTTONDBLCLK, which is handled as a press.
void RegisterScrollBar() { RegisterControlClass("ScrollBar", BarProc, CS_DBLCLKS); }

}  // namespace wh::dlg
