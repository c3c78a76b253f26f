// Scroll bars: the arithmetic and drawing shared with the scroll-bar
// control, the mouse loop, and the scroll bars of windows.
#include <algorithm>
#include <cstdlib>

#include "scroll_internal.h"
#include "user_internal.h"

namespace wh::scroll {

// The highest position the thumb can reach is max minus one page less one, and never below min.
// For example, min 0, max 99 and page 10 give 99 - 9 = 90. With page 0, (int)page - 1 is -1 and is
// raised to 0, so the result is 99.
int MaxPos(const Info& i) { return std::max(i.min, i.max - std::max<int>((int)i.page - 1, 0)); }
// MaxPos never returns less than min, so std::clamp always gets lo <= hi here.
int ClampPos(const Info& i, int pos) { return std::clamp(pos, i.min, MaxPos(i)); }
// The bar has nothing to scroll when the range is empty or when a page covers all of it. With min
// 0 and max 99, page 100 gives 100 > 99 and so true, while page 99 gives false. The 64-bit
// arithmetic keeps max - min from overflowing at extreme ranges.
bool NothingToScroll(const Info& i) {
  return i.max <= i.min || (i.page && (long long)i.page > (long long)i.max - i.min);
}

// Only the masked fields are merged, and max is raised to at least min. The page is cut to the
// count of positions, max - min + 1. The position is clamped again even when only the range or
// page changed, so the value returned is the one stored. For example, range 0..9 with page 20
// gives a page of 10 and MaxPos 9 - 9 = 0, so any position becomes 0.
int Apply(Info& i, const SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) {
    i.min = si.nMin;
    i.max = std::max(si.nMax, si.nMin);
  }
  if (si.fMask & SIF_PAGE) i.page = si.nPage;
  long long range = (long long)i.max - i.min + 1;
  if ((long long)i.page > range) i.page = (UINT)range;
  if (si.fMask & SIF_POS) i.pos = si.nPos;
  i.pos = ClampPos(i, i.pos);
  return i.pos;
}

// Only the fields named by si.fMask are written, and the rest of si keeps what the caller put
// there.
void Fill(const Info& i, SCROLLINFO& si) {
  if (si.fMask & SIF_RANGE) si.nMin = i.min, si.nMax = i.max;
  if (si.fMask & SIF_PAGE) si.nPage = i.page;
  if (si.fMask & SIF_POS) si.nPos = i.pos;
  if (si.fMask & SIF_TRACKPOS) si.nTrackPos = i.trackPos;
}

// The pixel layout is computed along the bar's axis, and the callers pass the bar's thickness as
// the arrow size, which makes the arrows square. A thumb length of zero means no thumb. Otherwise
// the thumb is shaft * page / range, at least 8. For example, length 200 and arrow 16 give a shaft
// of 168. Range 0..99 with page 10 gives thumb 16, travel 152 and span 90, so pos 45 puts
// thumbStart at 16 + 152 * 45 / 90 = 92.
Geometry Measure(const Info& i, int length, int arrow) {
  Geometry g;
  g.length = std::max(length, 0);
  g.arrow = std::min(arrow, g.length / 2);  // a short bar shares its length between the arrows
  int shaft = g.length - 2 * g.arrow;
  if (NothingToScroll(i) || shaft < 8) return g;
  long long range = (long long)i.max - i.min + 1;
  // Without a page the thumb is as long as an arrow button.
  int thumb = i.page ? (int)((long long)shaft * i.page / range) : arrow;
  thumb = std::clamp(thumb, std::min(8, shaft), shaft);
  int travel = shaft - thumb;
  int span = MaxPos(i) - i.min;
  g.thumbLen = thumb;
  g.thumbStart = g.arrow + (span > 0 ? (int)((long long)travel * (i.pos - i.min) / span) : 0);
  return g;
}

// The arrows are tested before the thumb, so an arrow wins wherever they touch. When there is no
// thumb, a press in the shaft hits nothing, so Track ignores it.
Part PartAt(const Geometry& g, int offset) {
  if (offset < 0 || offset >= g.length) return kNone;
  if (offset < g.arrow) return kLineUp;
  if (offset >= g.length - g.arrow) return kLineDown;
  if (!g.thumbLen) return kNone;
  if (offset < g.thumbStart) return kPageUp;
  if (offset < g.thumbStart + g.thumbLen) return kThumb;
  return kPageDown;
}

// This reverses Measure's thumbStart formula and rounds to the nearest position. Continuing
// Measure's example, thumbStart 92 gives off 76 and (76 * 90 + 76) / 152 = 45. When the thumb
// cannot move or the span is empty, the result is min.
int PosFromThumb(const Info& i, const Geometry& g, int thumbStart) {
  int shaft = g.length - 2 * g.arrow;
  int travel = shaft - g.thumbLen;
  int span = MaxPos(i) - i.min;
  if (travel <= 0 || span <= 0) return i.min;
  int off = std::clamp(thumbStart - g.arrow, 0, travel);
  // Rounded to the nearest position.
  return ClampPos(i, i.min + (int)(((long long)off * span + travel / 2) / travel));
}

namespace {

void Button(HDC dc, RECT r, UINT arrowState, bool pressed, bool disabled) {
  // A pressed button draws pushed and flat, and a disabled one draws inactive, as
  // DrawFrameControl's DFC_SCROLL states.
  UINT state = arrowState | (pressed ? DFCS_PUSHED | DFCS_FLAT : 0) | (disabled ? DFCS_INACTIVE : 0);
  DrawFrameControl(dc, &r, DFC_SCROLL, state);
}

}  // namespace

// The bar is painted in layers: both arrows, then the whole shaft, then the darkened page area if
// that part is pressed, then the thumb on top. `disabled` holds ESB_ flags. When there is nothing
// to scroll, both arrows are greyed whatever the flags say.
void Draw(HDC dc, const RECT& rect, bool vertical, const Info& info, UINT disabled, Part pressed) {
  int length = vertical ? rect.bottom - rect.top : rect.right - rect.left;
  int thick = vertical ? rect.right - rect.left : rect.bottom - rect.top;
  if (length <= 0 || thick <= 0) return;
  Geometry g = Measure(info, length, thick);
  // The lambda turns an interval [a, b) along the axis into a rectangle across the bar's full
  // thickness.
  auto span = [&](int a, int b) {
    return vertical ? RECT{rect.left, rect.top + a, rect.right, rect.top + b}
                    : RECT{rect.left + a, rect.top, rect.left + b, rect.bottom};
  };
  bool none = NothingToScroll(info);
  Button(dc, span(0, g.arrow), vertical ? DFCS_SCROLLUP : DFCS_SCROLLLEFT, pressed == kLineUp,
         none || (disabled & ESB_DISABLE_LTUP));
  Button(dc, span(g.length - g.arrow, g.length), vertical ? DFCS_SCROLLDOWN : DFCS_SCROLLRIGHT, pressed == kLineDown,
         none || (disabled & ESB_DISABLE_RTDN));
  RECT shaft = span(g.arrow, g.length - g.arrow);
  FillRect(dc, &shaft, GetSysColorBrush(COLOR_SCROLLBAR));
  if (pressed == kPageUp && g.thumbLen) {
    RECT r = span(g.arrow, g.thumbStart);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (pressed == kPageDown && g.thumbLen) {
    RECT r = span(g.thumbStart + g.thumbLen, g.length - g.arrow);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (g.thumbLen) {
    RECT t = span(g.thumbStart, g.thumbStart + g.thumbLen);
    FillRect(dc, &t, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT);
  }
}

// This is a modal mouse loop for one press on a bar. All geometry and state are read through the
// callbacks on each use, so the owner's reaction to each notify, which usually moves the position,
// shows up at once. The loop ends on button up, Escape, WM_QUIT, loss of capture or the owner's
// destruction. A thumb drag then reports SB_THUMBPOSITION, and every tracked press ends with
// SB_ENDSCROLL.
void Track(HWND owner, bool vertical, POINT start, const std::function<RECT()>& screenRect,
           const std::function<Info()>& info, const std::function<void(Info&)>& setTrack,
           const std::function<void(int code, int pos)>& notify, UINT disabled,
           const std::function<void(Part)>& redraw) {
  constexpr UINT_PTR kTimer = 0xFFF3;
  // The first repeat waits 250 ms, and the following repeats come every 50 ms.
  constexpr UINT kFirstDelay = 250, kRepeat = 50;
  auto geometry = [&](RECT* r) {
    *r = screenRect();
    int length = vertical ? r->bottom - r->top : r->right - r->left;
    int thick = vertical ? r->right - r->left : r->bottom - r->top;
    return Measure(info(), length, thick);
  };
  auto offsetOf = [&](const RECT& r, POINT p) { return vertical ? p.y - r.top : p.x - r.left; };
  RECT r;
  Geometry g = geometry(&r);
  Part part = PartAt(g, offsetOf(r, start));
  if (part == kNone) return;
  // A press on a disabled arrow returns here before capture is taken, so it sends no notification
  // at all.
  if ((part == kLineUp && (disabled & ESB_DISABLE_LTUP)) || (part == kLineDown && (disabled & ESB_DISABLE_RTDN)))
    return;
  SetCapture(owner);
  // Keeping the grab offset lets the thumb follow the cursor by the same distance instead of
  // snapping its start to the cursor.
  int grab = offsetOf(r, start) - g.thumbStart;  // where the thumb was taken
  // Starting from the current position means a move that does not change the position sends
  // nothing.
  int trackPos = info().pos;
  auto step = [&]() {
    switch (part) {
      case kLineUp: notify(SB_LINEUP, 0); break;
      case kLineDown: notify(SB_LINEDOWN, 0); break;
      case kPageUp: notify(SB_PAGEUP, 0); break;
      case kPageDown: notify(SB_PAGEDOWN, 0); break;
      default: break;
    }
  };
  // A press on an arrow or the shaft acts at once, then repeats while held.
  if (part != kThumb) {
    step();
    SetTimer(owner, kTimer, kFirstDelay, nullptr);
  } else {
    // The track position is published before the first move, so a SIF_TRACKPOS query during the
    // drag already reads a valid value.
    Info i = info();
    i.trackPos = trackPos;
    setTrack(i);
  }
  if (redraw) redraw(part);
  POINT now = start;
  bool inside = true;
  for (;;) {
    if (!IsWindow(owner) || GetCapture() != owner) break;
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      // When the queue is empty, the loop defers to WhUser_Idle, and its false result ends
      // tracking.
      if (!WhUser_Idle()) break;
      continue;
    }
    if (m.message == WM_QUIT) {
      // WM_QUIT is posted again so the outer message loop still sees it after this loop returns.
      PostQuitMessage((int)m.wParam);
      break;
    }
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_TIMER && m.hwnd == owner && m.wParam == kTimer) {
      // The first firing switches the timer from the first delay to the repeat interval.
      SetTimer(owner, kTimer, kRepeat, nullptr);
      // While the cursor is off the pressed part, the timer keeps running but steps nothing.
      if (!inside) continue;
      // The shaft stops repeating once the thumb has reached the cursor.
      g = geometry(&r);
      Part under = PartAt(g, offsetOf(r, now));
      if (under == part) step();
      continue;
    }
    if (m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE) {
      now = m.pt;
      g = geometry(&r);
      if (part == kThumb) {
        // The cursor offset minus the grab is where the thumb's start would be, and it is turned
        // back into a position.
        int pos = PosFromThumb(info(), g, offsetOf(r, now) - grab);
        if (pos != trackPos) {
          trackPos = pos;
          Info i = info();
          i.trackPos = pos;
          setTrack(i);
          notify(SB_THUMBTRACK, pos);
        }
      } else {
        // Only presses other than the thumb use `inside`, and the timer branch reads it.
        inside = PartAt(g, offsetOf(r, now)) == part;
      }
      continue;
    }
    // Presses of other buttons are swallowed. Everything else is dispatched so that painting and
    // other windows keep working during the drag.
    if ((m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ||
        (m.message >= WM_NCMOUSEMOVE && m.message <= WM_NCMBUTTONDBLCLK))
      continue;  // other buttons are ignored while the bar is held
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  // The owner may have been destroyed inside the loop, so its timer is killed only if it still
  // exists.
  if (IsWindow(owner)) KillTimer(owner, kTimer);
  if (GetCapture() == owner) ReleaseCapture();
  if (part == kThumb) notify(SB_THUMBPOSITION, trackPos);
  notify(SB_ENDSCROLL, 0);
  if (redraw && IsWindow(owner)) redraw(kNone);
}

}  // namespace wh::scroll

namespace wh::user {
namespace {

using wh::scroll::Info;

// This returns null for any value but SB_HORZ and SB_VERT, so every caller checks the bar first.
ScrollState* Bar(Window& w, int bar) { return bar == SB_HORZ ? &w.hbar : bar == SB_VERT ? &w.vbar : nullptr; }

// These copies let the shared arithmetic in wh::scroll work on a window's own ScrollState.
Info ToInfo(const ScrollState& s) {
  Info i;
  i.min = s.min, i.max = s.max, i.page = s.page, i.pos = s.pos, i.trackPos = s.trackPos;
  return i;
}

void FromInfo(ScrollState& s, const Info& i) {
  s.min = i.min, s.max = i.max, s.page = i.page, s.pos = i.pos, s.trackPos = i.trackPos;
}

// Any value other than SB_HORZ maps to the vertical style bit.
DWORD StyleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Shows or hides window bars; the frame changes when the style does.
void ShowBars(HWND h, DWORD bits, bool show) {
  auto w = Find(h);
  if (!w) return;
  DWORD before = w->style;
  if (show)
    w->style |= bits;
  else
    w->style &= ~bits;
  // The frame is recomputed only when the style actually changed, which spares a WM_SIZE and an
  // invalidation when the state is set to what it already was.
  if (w->style != before) FrameChanged(h);
}

// The bars are drawn at once through the window DC, outside any paint message. `pressed` applies
// only to the bar named by `which`, so the default of -1 draws both bars unpressed. Invisible
// windows are skipped.
void RedrawBars(HWND h, wh::scroll::Part pressed = wh::scroll::kNone, int which = -1) {
  auto w = Find(h);
  if (!w || !IsWindowVisible(h)) return;
  NcLayout l = Layout(*w);
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  if (!IsRectEmpty(&l.vscroll))
    wh::scroll::Draw(dc, l.vscroll, true, ToInfo(w->vbar), w->vbar.arrows,
                     which == SB_VERT ? pressed : wh::scroll::kNone);
  if (!IsRectEmpty(&l.hscroll))
    wh::scroll::Draw(dc, l.hscroll, false, ToInfo(w->hbar), w->hbar.arrows,
                     which == SB_HORZ ? pressed : wh::scroll::kNone);
  if (!IsRectEmpty(&l.sizeBox)) FillRect(dc, &l.sizeBox, GetSysColorBrush(COLOR_BTNFACE));
  ReleaseDC(h, dc);
}

}  // namespace

// The paint path draws into the caller's DC with the caller's layout and never shows a pressed
// part.
void PaintScrollBars(HWND h, HDC dc, const NcLayout& l) {
  auto w = Find(h);
  if (!w) return;
  if (!IsRectEmpty(&l.vscroll))
    wh::scroll::Draw(dc, l.vscroll, true, ToInfo(w->vbar), w->vbar.arrows, wh::scroll::kNone);
  if (!IsRectEmpty(&l.hscroll))
    wh::scroll::Draw(dc, l.hscroll, false, ToInfo(w->hbar), w->hbar.arrows, wh::scroll::kNone);
  if (!IsRectEmpty(&l.sizeBox)) FillRect(dc, &l.sizeBox, GetSysColorBrush(COLOR_BTNFACE));
}

void TrackScrollBar(HWND h, int hit, POINT screen) {
  // Any hit code other than HTVSCROLL is treated as the horizontal bar.
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  bool vertical = bar == SB_VERT;
  UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
  // The layout gives the bar's rectangle relative to the window. It is shifted by the window's
  // screen rectangle so that it matches the screen point Track compares it with.
  auto rect = [h, vertical]() {
    auto w = Find(h);
    if (!w) return RECT{};
    NcLayout l = Layout(*w);
    RECT r = vertical ? l.vscroll : l.hscroll, wr = ScreenRect(h);
    OffsetRect(&r, wr.left, wr.top);
    return r;
  };
  auto info = [h, bar]() {
    auto w = Find(h);
    // If the window is gone, an empty Info is returned instead of dereferencing a missing window.
    return w ? ToInfo(*Bar(*w, bar)) : Info{};
  };
  auto setTrack = [h, bar](Info& i) {
    if (auto w = Find(h)) Bar(*w, bar)->trackPos = i.trackPos;
  };
  // The scroll code travels in the low word of wParam and the position in the high word, so only
  // 16 bits of the position are carried.
  auto notify = [h, message](int code, int pos) { SendMessageA(h, message, MAKEWPARAM((WORD)code, (WORD)pos), 0); };
  auto w = Find(h);
  if (!w) return;
  // The disabled arrows are read once, when the press starts.
  UINT disabled = Bar(*w, bar)->arrows;
  wh::scroll::Track(h, vertical, screen, rect, info, setTrack, notify, disabled,
                    [h, bar](wh::scroll::Part p) { RedrawBars(h, p, bar); });
}

}  // namespace wh::user

using namespace wh::user;

extern "C" {

// SB_CTL is passed to the control as SBM_SETSCROLLINFO. For a window bar, the masked fields are
// applied and written back. The bar's visibility is decided again only when the range or page was
// in the mask. The return value is the clamped position.
WH_EXPORT int WINAPI SetScrollInfo(HWND window, int bar, LPCSCROLLINFO si, BOOL redraw) {
  if (!si) return 0;
  if (bar == SB_CTL) return (int)SendMessageA(window, SBM_SETSCROLLINFO, (WPARAM)redraw, (LPARAM)si);
  auto w = Find(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  ScrollState* s = Bar(*w, bar);
  Info i = ToInfo(*s);
  int pos = wh::scroll::Apply(i, *si);
  FromInfo(*s, i);
  if (si->fMask & (SIF_RANGE | SIF_PAGE)) {
    // A bar with nothing to scroll goes away, or is only disabled when asked.
    bool none = wh::scroll::NothingToScroll(i);
    if (si->fMask & SIF_DISABLENOSCROLL) {
      ShowBars(window, StyleBit(bar), true);
      // ShowBars can run FrameChanged, which sends messages that may destroy the window, so the
      // window is looked up again before it is written.
      if ((w = Find(window))) Bar(*w, bar)->arrows = none ? ESB_DISABLE_BOTH : ESB_ENABLE_BOTH;
    } else {
      // Without SIF_DISABLENOSCROLL, a bar that has something to scroll is shown again here, and
      // one that has nothing is hidden.
      ShowBars(window, StyleBit(bar), !none);
    }
  }
  if (redraw) RedrawBars(window);
  return pos;
}

WH_EXPORT BOOL WINAPI GetScrollInfo(HWND window, int bar, LPSCROLLINFO si) {
  if (!si) return FALSE;
  // SB_CTL asks the control through SBM_GETSCROLLINFO. For a window bar, Fill copies only the
  // fields the caller's mask asks for.
  if (bar == SB_CTL) return (BOOL)SendMessageA(window, SBM_GETSCROLLINFO, 0, (LPARAM)si);
  auto w = Find(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  wh::scroll::Fill(ToInfo(*Bar(*w, bar)), *si);
  return TRUE;
}

// The old position is returned and the new one is clamped to the current range and page. No scroll
// message is sent.
WH_EXPORT int WINAPI SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  if (bar == SB_CTL) return (int)SendMessageA(window, SBM_SETPOS, (WPARAM)pos, (LPARAM)redraw);
  auto w = Find(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  ScrollState* s = Bar(*w, bar);
  int old = s->pos;
  Info i = ToInfo(*s);
  s->pos = wh::scroll::ClampPos(i, pos);
  if (redraw) RedrawBars(window);
  return old;
}

WH_EXPORT int WINAPI GetScrollPos(HWND window, int bar) {
  if (bar == SB_CTL) return (int)SendMessageA(window, SBM_GETPOS, 0, 0);
  auto w = Find(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return 0;
  return Bar(*w, bar)->pos;
}

// SB_CTL picks the redrawing or non-redrawing range message and reports success as long as the
// control still exists.
WH_EXPORT BOOL WINAPI SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
  if (bar == SB_CTL) {
    SendMessageA(window, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, (WPARAM)min, (LPARAM)max);
    return IsWindow(window);
  }
  if (!Find(window)) return FALSE;
  // The range alone: a page set before stays, and min == max removes the bar.
  SCROLLINFO si{sizeof si, SIF_RANGE, min, max, 0, 0, 0};
  SetScrollInfo(window, bar, &si, redraw);
  return TRUE;
}

// Both output pointers must be given, even for SB_CTL, whose message fills them in place.
WH_EXPORT BOOL WINAPI GetScrollRange(HWND window, int bar, LPINT min, LPINT max) {
  if (!min || !max) return FALSE;
  if (bar == SB_CTL) {
    SendMessageA(window, SBM_GETRANGE, (WPARAM)min, (LPARAM)max);
    return IsWindow(window);
  }
  auto w = Find(window);
  if (!w || (bar != SB_HORZ && bar != SB_VERT)) return FALSE;
  *min = Bar(*w, bar)->min;
  *max = Bar(*w, bar)->max;
  return TRUE;
}

WH_EXPORT BOOL WINAPI ShowScrollBar(HWND window, int bar, BOOL show) {
  // For SB_CTL the control window itself is shown or hidden. Otherwise SB_BOTH toggles both style
  // bits at once.
  if (bar == SB_CTL) return ShowWindow(window, show ? SW_SHOW : SW_HIDE), IsWindow(window);
  if (!Find(window)) return FALSE;
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? WS_HSCROLL | WS_VSCROLL : 0;
  if (!bits) return FALSE;
  ShowBars(window, bits, show != FALSE);
  return TRUE;
}

// Only the ESB_DISABLE_BOTH bits of `arrows` are stored. SB_BOTH updates both bars, and any other
// value updates only the bar it names. The result tells whether any bar's flags changed, and the
// bars are redrawn in every case.
WH_EXPORT BOOL WINAPI EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return (BOOL)SendMessageA(window, SBM_ENABLE_ARROWS, arrows, 0);
  auto w = Find(window);
  if (!w) return FALSE;
  bool changed = false;
  for (int b : {SB_HORZ, SB_VERT}) {
    if (bar != SB_BOTH && (int)bar != b) continue;
    ScrollState* s = Bar(*w, b);
    changed |= s->arrows != (arrows & ESB_DISABLE_BOTH);
    s->arrows = arrows & ESB_DISABLE_BOTH;
  }
  RedrawBars(window);
  return changed;
}

}  // extern "C"
