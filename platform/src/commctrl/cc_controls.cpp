// InitCommonControls, the progress bar "msctls_progress32" and tool tips
// "tooltips_class32" (tools by window or rectangle, shown after the initial
// delay of a mouse rest relayed to them, hidden when the mouse leaves).
#include <algorithm>

#include "dialog/dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {

// Both are registered from RegisterCommonControls below, before the classes defined in this file.
void RegisterTab();
void RegisterListView();

namespace {

// ---- progress bar ----
struct ProgressState {
  // Every message that moves the position clamps it into low..high. The step is read only by
  // PBM_STEPIT.
  int low = 0, high = 100, pos = 0, step = 10;
};
StateMap<ProgressState> g_progress;

// The classic look: a thin sunken edge and blocks of the highlight colour
// (one solid bar with PBS_SMOOTH), filled from the left or, vertical, from
// the bottom.
void PaintProgress(HWND h, ProgressState* s) {
  ControlPaint p(h);
  HDC dc = p.dc();
  if (!dc || !s) return;
  RECT r = p.client();
  // The edge takes one pixel from each side of r, and the inflate takes one more, so blocks stand
  // apart from the sunken frame.
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  FillSys(dc, r, COLOR_BTNFACE);
  InflateRect(&r, -1, -1);
  DWORD style = (DWORD)GetWindowLongA(h, GWL_STYLE);
  bool vertical = (style & PBS_VERTICAL) != 0;
  int length = vertical ? r.bottom - r.top : r.right - r.left;
  int across = vertical ? r.right - r.left : r.bottom - r.top;
  int span = s->high - s->low;
  if (length <= 0 || across <= 0 || span <= 0) return;
  // The fill is the position's share of the inner length. It is computed in 64 bits so that a long
  // bar times a wide range cannot overflow. For example, a length of 200 with range 0..100 and
  // position 30 fills 60 pixels.
  int filled = (int)((long long)length * (s->pos - s->low) / span);
  if (style & PBS_SMOOTH) {
    RECT bar =
        vertical ? RECT{r.left, r.bottom - filled, r.right, r.bottom} : RECT{r.left, r.top, r.left + filled, r.bottom};
    FillSys(dc, bar, COLOR_HIGHLIGHT);
    return;
  }
  // A block is two thirds as long as the bar is thick, at least 2, with 2-pixel gaps. With a
  // thickness of 15 a chunk is 10, so a fill of 30 starts blocks at 0, 12 and 24. Every block is a
  // whole chunk, so the last one reaches 34; only the bar's length cuts a block short.
  int chunk = std::max(2, across * 2 / 3), gap = 2;
  for (int at = 0; at < filled; at += chunk + gap) {
    int end = std::min(at + chunk, length);
    RECT block = vertical ? RECT{r.left, r.bottom - end, r.right, r.bottom - at}
                          : RECT{r.left + at, r.top, r.left + end, r.bottom};
    FillSys(dc, block, COLOR_HIGHLIGHT);
  }
}

LRESULT CALLBACK ProgressProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  // State is made on the first message for the window, so even the first PBM_ message sees the
  // defaults. WM_NCDESTROY is passed on without creating state.
  ProgressState* s = g_progress.Get(h);
  if (!s && msg != WM_NCDESTROY) s = g_progress.Make(h);
  auto clamp = [s](int v) { return std::max(s->low, std::min(s->high, v)); };
  switch (msg) {
    case PBM_SETRANGE:
    case PBM_SETRANGE32: {
      // The old range goes back packed as a low and a high word. PBM_SETRANGE takes two unsigned
      // 16-bit values from lp, and PBM_SETRANGE32 takes full ints from wp and lp.
      LRESULT old = MAKELONG(s->low, s->high);
      if (msg == PBM_SETRANGE)
        s->low = LOWORD(lp), s->high = HIWORD(lp);
      else
        s->low = (int)wp, s->high = (int)lp;
      // A reversed range is swapped, so the span painting divides by is never negative. The
      // position is then clamped into the new range.
      if (s->high < s->low) std::swap(s->low, s->high);
      s->pos = clamp(s->pos);
      Redraw(h);
      return old;
    }
    case PBM_GETRANGE: {
      auto* r = reinterpret_cast<PBRANGE*>(lp);
      if (r) r->iLow = s->low, r->iHigh = s->high;
      // Nonzero wp asks for the low limit and zero for the high one. A PBRANGE, when given, gets
      // both.
      return wp ? s->low : s->high;
    }
    case PBM_SETPOS: {
      int old = s->pos;
      s->pos = clamp((int)wp);
      Redraw(h);
      return old;
    }
    case PBM_DELTAPOS: {
      int old = s->pos;
      s->pos = clamp(s->pos + (int)wp);
      Redraw(h);
      return old;
    }
    case PBM_GETPOS: return s->pos;
    case PBM_SETSTEP: {
      int old = s->step;
      // The step is stored as given, zero or negative included, and takes effect on the next
      // PBM_STEPIT.
      s->step = (int)wp;
      return old;
    }
    case PBM_STEPIT: {
      int old = s->pos;
      // For example, range 0..100, position 95 and step 10 give 105, which wraps to 5.
      s->pos += s->step;
      if (s->pos > s->high) s->pos = s->low + (s->pos - s->high);  // wraps as the real bar does
      s->pos = clamp(s->pos);
      Redraw(h);
      return old;
    }
    case PBM_SETBARCOLOR:
    // No colour is stored. Painting uses the system highlight and face colours whatever is set,
    // and CLR_DEFAULT is returned as the old colour.
    case PBM_SETBKCOLOR: return (LRESULT)CLR_DEFAULT;
    case WM_PAINT: PaintProgress(h, s); return 0;
  }
  return ControlDefault(g_progress, h, msg, wp, lp, false);
}

// ---- tool tips ----
constexpr UINT_PTR kShowTimer = 1, kPopTimer = 2;
// A tool is keyed by its window and id. With TTF_IDISHWND the id is itself a window handle and all
// of that window is the tool. Otherwise rect is the tool, in the client coordinates of window.
struct Tool {
  UINT flags;
  HWND window;
  UINT_PTR id;
  RECT rect;
  // text is the fixed text. callback marks tools whose text is asked for with TTN_GETDISPINFOA
  // each time the tip shows.
  std::string text;
  bool callback;
  LPARAM param;
};
struct TipState {
  std::vector<Tool> tools;
  bool active = true;
  // Delays in milliseconds: how long the mouse must rest on a tool before its tip shows, and how
  // long the tip then stays up.
  int initial = 500, autopop = 5000;
  // Both fields index tools and are -1 for none. TTM_DELTOOLA shifts or clears them when entries
  // move.
  int over = -1;   // the tool under the mouse
  int shown = -1;  // the tool whose tip is up
};
StateMap<TipState> g_tips;

// Linear search for the entry with this window and id, returning -1 if none. TTM_ADDTOOLA replaces
// an entry with the same pair, so each pair appears only once.
int FindTool(TipState* s, HWND window, UINT_PTR id) {
  for (size_t i = 0; i < s->tools.size(); ++i)
    if (s->tools[i].window == window && s->tools[i].id == id) return (int)i;
  return -1;
}

// p is in the client coordinates of window at, taken from a relayed mouse message.
bool Contains(const Tool& t, HWND at, POINT p) {
  if (t.flags & TTF_IDISHWND) return (HWND)t.id == at;
  return t.window == at && PtInRect(&t.rect, p);
}

void Hide(HWND h, TipState* s) {
  // The pop timer is killed even when no tip is up.
  KillTimer(h, kPopTimer);
  if (s->shown < 0) return;
  int was = s->shown;
  // shown is cleared before TTN_POP goes out, so a tool message sent from the owner's handler
  // finds no tip up.
  s->shown = -1;
  ShowWindow(h, SW_HIDE);
  NMHDR nm{h, s->tools[(size_t)was].id, TTN_POP};
  if (HWND owner = s->tools[(size_t)was].window) SendMessageA(owner, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
}

void Show(HWND h, TipState* s, int i) {
  Tool& t = s->tools[(size_t)i];
  std::string text = t.text;
  // A callback tool asks its window each time, through a block laid out as NMTTDISPINFOA. The
  // owner may point lpszText at its own string, or fill the 80-char szText, which is used when
  // lpszText is null or left as the callback marker.
  if (t.callback && t.window) {
    struct {
      NMHDR hdr;
      LPSTR lpszText;
      char szText[80];
      HINSTANCE hinst;
      UINT uFlags;
      LPARAM lParam;
    } info{};
    info.hdr = NMHDR{h, t.id, TTN_GETDISPINFOA};
    info.lParam = t.param;
    SendMessageA(t.window, WM_NOTIFY, t.id, (LPARAM)&info);
    text = info.lpszText && info.lpszText != LPSTR_TEXTCALLBACKA ? info.lpszText : info.szText;
  }
  // The owner's handler can destroy the tip window, so the state is looked up again before use. An
  // empty text shows nothing and leaves shown unchanged.
  if (!(s = g_tips.Get(h)) || text.empty()) return;
  DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)text.c_str());
  s->shown = i;
  NMHDR nm{h, s->tools[(size_t)i].id, TTN_SHOW};
  if (HWND owner = s->tools[(size_t)i].window) SendMessageA(owner, WM_NOTIFY, nm.idFrom, (LPARAM)&nm);
  // TTN_SHOW also runs owner code, hence the second lookup.
  if (!(s = g_tips.Get(h))) return;
  // The tip fits its text and stands below the mouse pointer.
  if (HDC dc = GetDC(h)) {
    HGDIOBJ font = SelectControlFont(h, dc);
    RECT calc{0, 0, 0, 0};
    DrawTextA(dc, text.c_str(), (int)text.size(), &calc, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    if (font) SelectObject(dc, font);
    ReleaseDC(h, dc);
    POINT at{0, 0};
    GetCursorPos(&at);
    // The window is the measured text plus 4 pixels on each side and 2 above and below, the same
    // inset WM_PAINT uses. It is placed 20 pixels below the cursor's screen position.
    SetWindowPos(h, HWND_TOPMOST, at.x, at.y + 20, calc.right + 8, calc.bottom + 4, SWP_NOACTIVATE);
  }
  ShowWindow(h, SW_SHOWNOACTIVATE);
  WhLog_Add(WH_EV_NOTE, text.c_str(), "tool tip", 0);
  // The tip hides itself after autopop milliseconds through kPopTimer.
  SetTimer(h, kPopTimer, (UINT)s->autopop, nullptr);
}

LRESULT CALLBACK TipProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  TipState* s = g_tips.Get(h);
  if (!s && msg != WM_NCDESTROY) s = g_tips.Make(h);
  switch (msg) {
    case TTM_ACTIVATE:
      s->active = wp != 0;
      if (!s->active) {
        KillTimer(h, kShowTimer);
        Hide(h, s);
      }
      return 0;
    case TTM_SETDELAYTIME: {
      // The delay is the signed low word of lp, so a negative value restores a default.
      // TTDT_AUTOMATIC sets both delays from one value: 400 gives an initial delay of 400 and an
      // autopop of 4000.
      int v = (int)(short)LOWORD(lp);
      if (wp == TTDT_INITIAL)
        s->initial = v < 0 ? 500 : v;
      else if (wp == TTDT_AUTOPOP)
        s->autopop = v < 0 ? 5000 : v;
      else if (wp == TTDT_AUTOMATIC)
        s->initial = v < 0 ? 500 : v, s->autopop = v < 0 ? 5000 : v * 10;
      return 0;
    }
    case TTM_ADDTOOLA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
      if (!ti) return FALSE;
      Tool t{ti->uFlags, ti->hwnd, ti->uId, ti->rect, "", ti->lpszText == LPSTR_TEXTCALLBACKA, ti->lParam};
      if (!t.callback && ti->lpszText) {
        // A value up to 0xFFFF is a string resource id loaded from hinst; LoadStringA cuts longer
        // strings to the 256-byte buffer. A failed load leaves the text empty, and Show then keeps
        // the tip hidden until the text is updated.
        if ((uintptr_t)ti->lpszText <= 0xFFFF) {
          char buf[256];
          if (LoadStringA(ti->hinst, (UINT)(uintptr_t)ti->lpszText, buf, sizeof buf) > 0) t.text = buf;
        } else {
          t.text = ti->lpszText;
        }
      }
      // A second add with the same window and id overwrites the first entry in place.
      int at = FindTool(s, t.window, t.id);
      if (at >= 0)
        s->tools[(size_t)at] = t;
      else
        s->tools.push_back(t);
      return TRUE;
    }
    case TTM_DELTOOLA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
      int at = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (at < 0) return 0;
      // The tip is hidden first if it belongs to this tool. The entries after it then move down
      // one, so shown follows them. over is cleared so the next mouse move finds the tool again.
      if (s->shown == at) Hide(h, s);
      s->tools.erase(s->tools.begin() + at);
      if (s->shown > at) --s->shown;
      s->over = -1;
      return 0;
    }
    case TTM_NEWTOOLRECTA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
      int at = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (at >= 0) s->tools[(size_t)at].rect = ti->rect;
      return 0;
    }
    case TTM_UPDATETIPTEXTA: {
      auto* ti = reinterpret_cast<const TOOLINFOA*>(lp);
      int at = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (at < 0) return 0;
      // Only inline strings are kept here: the callback marker or a resource id leaves the stored
      // text empty. A tip that is already up gets the new window text but keeps the size Show
      // measured.
      s->tools[(size_t)at].callback = ti->lpszText == LPSTR_TEXTCALLBACKA;
      s->tools[(size_t)at].text =
          !s->tools[(size_t)at].callback && ti->lpszText && (uintptr_t)ti->lpszText > 0xFFFF ? ti->lpszText : "";
      if (s->shown == at) DefWindowProcA(h, WM_SETTEXT, 0, (LPARAM)s->tools[(size_t)at].text.c_str());
      return 0;
    }
    case TTM_GETTEXTA: {
      auto* ti = reinterpret_cast<TOOLINFOA*>(lp);
      int at = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      // 80 is passed to CopyOut as the size of the caller's buffer.
      if (at >= 0 && ti->lpszText) CopyOut(s->tools[(size_t)at].text, ti->lpszText, 80);
      return 0;
    }
    case TTM_GETTOOLCOUNT: return (LRESULT)s->tools.size();
    case TTM_GETTOOLINFOA: {
      auto* ti = reinterpret_cast<TOOLINFOA*>(lp);
      int at = ti ? FindTool(s, ti->hwnd, ti->uId) : -1;
      if (at < 0) return FALSE;
      // Only the flags and rect are filled in; the other TOOLINFOA fields stay as the caller left
      // them.
      ti->uFlags = s->tools[(size_t)at].flags;
      ti->rect = s->tools[(size_t)at].rect;
      return TRUE;
    }
    case TTM_POP: Hide(h, s); return 0;
    case TTM_RELAYEVENT: {
      auto* m = reinterpret_cast<const MSG*>(lp);
      if (!m || !s->active) return 0;
      if (m->message == WM_MOUSEMOVE) {
        POINT p = LParamPoint(m->lParam);
        int at = -1;
        // Where tools overlap, the last one containing the point wins.
        for (size_t i = 0; i < s->tools.size(); ++i)
          if (Contains(s->tools[i], m->hwnd, p)) at = (int)i;
        // Only a change of tool restarts the delay, so moving within one tool leaves the tip and
        // its timers alone. A zero initial delay still arms a 1 ms timer.
        if (at != s->over) {
          s->over = at;
          KillTimer(h, kShowTimer);
          Hide(h, s);
          if (at >= 0) SetTimer(h, kShowTimer, (UINT)std::max(s->initial, 1), nullptr);
        }
      } else if (m->message == WM_LBUTTONDOWN || m->message == WM_RBUTTONDOWN) {
        // A click hides the tip and cancels a pending one, but over is kept. The tip therefore
        // comes back only after the mouse leaves the tool and enters one again.
        KillTimer(h, kShowTimer);
        Hide(h, s);
      }
      return 0;
    }
    case WM_TIMER:
      if (wp == kShowTimer) {
        // The show timer is killed at once, so it fires once per rest. The bounds check guards an
        // over that no longer names a tool.
        KillTimer(h, kShowTimer);
        if (s->over >= 0 && s->over < (int)s->tools.size()) Show(h, s, s->over);
      } else if (wp == kPopTimer) {
        Hide(h, s);
      }
      return 0;
    // The tip is transparent to hit tests, so mouse input goes to the window beneath it.
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_PAINT: {
      // A black line around the info colours, the text inside.
      ControlPaint p(h);
      if (!p.dc()) return 0;
      RECT r = p.client();
      FillSys(p.dc(), r, COLOR_INFOBK);
      FrameRect(p.dc(), &r, GetSysColorBrush(COLOR_INFOTEXT));
      char text[256] = {};
      // The text is read back from the window text that Show and TTM_UPDATETIPTEXTA set, up to 255
      // characters.
      GetWindowTextA(h, text, sizeof text);
      SetBkMode(p.dc(), TRANSPARENT);
      SetTextColor(p.dc(), GetSysColor(COLOR_INFOTEXT));
      RECT tr = r;
      InflateRect(&tr, -4, -2);
      DrawTextA(p.dc(), text, -1, &tr, DT_SINGLELINE | DT_NOPREFIX | DT_LEFT | DT_VCENTER);
      return 0;
    }
  }
  return ControlDefault(g_tips, h, msg, wp, lp, false);
}

}  // namespace

// Registers the tab and list view classes along with the progress bar and tool tip classes of this
// file.
void RegisterCommonControls() {
  RegisterTab();
  RegisterListView();
  RegisterControlClass(PROGRESS_CLASSA, ProgressProc, 0);
  RegisterControlClass(TOOLTIPS_CLASSA, TipProc, CS_DBLCLKS);
}

}  // namespace wh::dlg

extern "C" {

WH_EXPORT void WINAPI InitCommonControls(void) { wh::dlg::EnsureClasses(); }

WH_EXPORT BOOL WINAPI InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  // Only the size field is checked. dwICC is not read, so every valid request gets the same
  // classes.
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  wh::dlg::EnsureClasses();
  return TRUE;
}

}  // extern "C"
