// Scroll-bar arithmetic, drawing and mouse tracking, shared by the scroll
// bars of windows (WS_HSCROLL / WS_VSCROLL) and the scroll-bar control.
//
// A bar is a line of `length` pixels along its direction: an arrow at each
// end (`arrow` pixels each, less when the bar is short), the shaft between
// them and the thumb in the shaft, whose size follows the page and whose
// place follows the position.
#pragma once

#include <functional>

#include "winhost/user.h"

namespace wh::scroll {

struct Info {
  int min = 0, max = 100;
  UINT page = 0;
  int pos = 0;
  int trackPos = 0;
};

// The lines a WM_MOUSEWHEEL's wParam scrolls: three a notch, positive
// towards the end (the wheel turned towards the person).
inline int WheelLines(WPARAM wp) { return -(int)(short)HIWORD(wp) * 3 / WHEEL_DELTA; }

// The largest position the range and page allow.
int MaxPos(const Info& info);
int ClampPos(const Info& info, int pos);
// Applies the fields of `si` named by its mask (page limited to the range,
// position clamped); answers the new position.
int Apply(Info& info, const SCROLLINFO& si);
void Fill(const Info& info, SCROLLINFO& si);  // the fields named by si.fMask
// Nothing to scroll: the range holds no more than a page.
bool NothingToScroll(const Info& info);

enum Part { kNone, kLineUp, kPageUp, kThumb, kPageDown, kLineDown };

struct Geometry {
  int length = 0;
  int arrow = 0;       // length of each arrow
  int thumbStart = 0;  // offset of the thumb along the bar (0 when there is no thumb)
  int thumbLen = 0;    // 0: the shaft is too short for a thumb, or nothing to scroll
};
Geometry Measure(const Info& info, int length, int arrow);
Part PartAt(const Geometry& g, int offset);
// The position for a thumb whose start is at `thumbStart`.
int PosFromThumb(const Info& info, const Geometry& g, int thumbStart);

// Draws a bar into `rect` (DC coordinates) in the classic look. `disabled`
// takes ESB_DISABLE_* bits; `pressed` shows that part pushed in.
void Draw(HDC dc, const RECT& rect, bool vertical, const Info& info, UINT disabled, Part pressed);

// The mouse loop of a press on a bar, as Windows runs it: `owner` holds the
// capture, `screenRect` gives the bar's screen rectangle, `info` the current
// state (the notified window usually changes the position in between),
// `notify(code, pos)` sends WM_HSCROLL / WM_VSCROLL. Arrows and the shaft
// repeat on a timer while held (first after 250 ms, then every 50 ms of the
// clock); dragging the thumb gives SB_THUMBTRACK on each move and
// SB_THUMBPOSITION at the release; every release gives SB_ENDSCROLL. Returns
// when the button is up, the capture is lost or the loop would stall.
void Track(HWND owner, bool vertical, POINT start, const std::function<RECT()>& screenRect,
           const std::function<Info()>& info, const std::function<void(Info&)>& setTrack,
           const std::function<void(int code, int pos)>& notify, UINT disabled = 0,
           const std::function<void(Part pressed)>& redraw = nullptr);

}  // namespace wh::scroll
