// Frame editing in the preview: the hit tests of the frame and the preview
// area, the cursor clip of a drag, moving and resizing with their limits, new
// frames, Shift for the aspect or a square, auto-scroll above 100 %, the XOR
// redraw and the rulers' markers, and the hover cursors.
#include <stdlib.h>

#include <algorithm>

#include "command_ids.h"
#include "window_seam.h"
#include "ui_actions.h"
#include "value_access.h"
#include "ui_joblist.h"
#include "ui_preview.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"

namespace {

// Tracks mouse drags in the preview that move or resize the scan frame, draw a new frame, or
// resize the preview area. Pvw_TrackFrame sends each phase to Press, Move or Release, which share
// g_drag. Press hit-tests the point, clips the cursor and takes the capture and a DC; Move erases
// the inverted outline, scrolls above 100 %, changes the rectangle, sends ruler markers and stores
// the result in scanner units. Release sets the custom area, finishes a new frame and gives back
// the capture, clip and DC. Hit codes 1 to 8 are the frame's handles, 9 its inside, 10 outside or
// a new frame, and 11 to 18 the preview area's handles.
struct DragState {
  // Hit code of the press.
  int hit = 0;
  // Non-zero when the drag resizes the preview area rather than the frame.
  int area = 0;
  int started = 0;  // a new rectangle has passed the drag threshold
  int drawn = 0;    // dragRect is drawn inverted
  RECT rect{};
  RECT shown{};  // the rectangle drawn inverted, normalised
  // Pointer position of the previous move in client pixels; for a new frame it stays the anchor
  // corner.
  POINT last{};
  // Cursor clip in screen pixels, computed again after a scroll during a resize.
  RECT clip{};
  // DC held from the press until EndDrag for the inverted drawing.
  HDC dc = nullptr;
  // Width / height of the frame at the press, 1 for a frame without area; Shift keeps it.
  float aspect = 0;
  // Hit code of the last cursor set; -1 makes the next hover set it.
  int hoverHit = -1;
} g_drag;

// Smallest frame side in client pixels: 3 at 100 %, 12 at 400 %.
int MinExtent() { return Pvw_CurrentZoom() * 3 / 100; }

// The visible scan area in client pixels; for the preview area it is read
// as the lens that covers the whole bed shows it.
RECT Visible(bool area) {
  int lens = ValueInt(kValLensControl);
  const bool swap = area && lens == 0;
  if (swap) {
    int two = 2;
    UIValue_Set(kValLensControl, &two);
  }
  RECT v{};
  UIValue_Get(kValVisibleBed, &v);
  // The lens value is set to 2 only around the read and then put back.
  if (swap) UIValue_Set(kValLensControl, &lens);
  return v;
}

RECT ScanAreaClient(bool area) {
  int lens = ValueInt(kValLensControl);
  const bool swap = area && lens == 0;
  if (swap) {
    int two = 2;
    UIValue_Set(kValLensControl, &two);
  }
  POINT a{0, 0}, b{ValueInt(kValScanAreaWidth) - 1, ValueInt(kValScanAreaHeight) - 1};
  // Only the scan-area width and height are read under lens 2; the mapping below runs after the
  // lens is restored.
  if (swap) UIValue_Set(kValLensControl, &lens);
  Pvw_ScannerToClient(&a);
  Pvw_ScannerToClient(&b);
  return RECT{a.x, a.y, b.x, b.y};
}

RECT ToScanner(const RECT& r) {
  POINT a{r.left, r.top}, b{r.right, r.bottom};
  Pvw_ClientToScanner(&a);
  Pvw_ClientToScanner(&b);
  return RECT{a.x, a.y, b.x, b.y};
}

// A corner handle is the 5 x 5 square from 3 pixels before to 1 after the corner.
bool HitCorner(POINT p, int cx, int cy) { return p.x >= cx - 3 && p.x < cx + 2 && p.y >= cy - 3 && p.y < cy + 2; }

// The eight handles of `r` in the order corners (top-left, top-right,
// bottom-left, bottom-right), then edges (left, bottom, right, top); 0 when
// the point is on none.
int Handles(const RECT& r, POINT p, int base) {
  if (HitCorner(p, r.left, r.top)) return base + 1;
  if (HitCorner(p, r.right, r.top)) return base + 3;
  if (HitCorner(p, r.left, r.bottom)) return base + 7;
  if (HitCorner(p, r.right, r.bottom)) return base + 5;
  // Edge bands leave out the corner squares and are 3 pixels deep, from 2 before the edge line to
  // the line itself; corners are tested first, so they win where bands meet.
  const bool alongY = p.y >= r.top + 2 && p.y < r.bottom - 3;
  const bool alongX = p.x >= r.left + 2 && p.x < r.right - 3;
  if (alongY && p.x >= r.left - 2 && p.x < r.left + 1) return base + 8;
  if (alongX && p.y >= r.bottom - 2 && p.y < r.bottom + 1) return base + 6;
  if (alongY && p.x >= r.right - 2 && p.x < r.right + 1) return base + 4;
  if (alongX && p.y >= r.top - 2 && p.y < r.top + 1) return base + 2;
  return 0;
}

int HitTestPreviewArea(POINT p) {
  // Above 100 % the preview area has no handles: every point is 10.
  if (Pvw_CurrentZoom() > 100) return 10;
  RECT area{};
  UIValue_Get(kValPreviewArea, &area);
  const RECT r = Pvw_FrameToClient(area);
  RECT outer = r;
  InflateRect(&outer, 2, 2);
  if (!PtInRect(&outer, p)) return 10;
  const int hit = Handles(r, p, 10);
  return hit ? hit : 10;
}

int HitTestFrame(const RECT& r, POINT p) {
  if (ValueInt(kValToolMode) == kToolNewFrame) return 10;
  RECT outer = r;
  InflateRect(&outer, 2, 2);
  if (!PtInRect(&outer, p)) return HitTestPreviewArea(p);
  const int hit = Handles(r, p, 0);
  // Inside the frame but on no handle is 9, a move.
  return hit ? hit : 9;
}

// The rectangle the pointer may reach while dragging handle `hit` of `r` within `v`: moving sides
// may reach the edges of `v` but stop MinExtent short of the fixed side, e.g. handle 1 with
// r.right 300 at 100 % allows right up to min(v.right, 297).
RECT Limits(int hit, const RECT& r, const RECT& v) {
  const int m = MinExtent();
  switch (hit > 10 ? hit - 10 : hit) {
    case 1: return {v.left, v.top, std::min(v.right, r.right - m), std::min(v.bottom, r.bottom - m)};
    case 2: return {r.left, v.top, r.right, std::min(v.bottom, r.bottom - m)};
    case 3: return {std::max(v.left, r.left + m), v.top, v.right, std::min(v.bottom, r.bottom - m)};
    case 4: return {std::max(v.left, r.left + m), r.top, v.right, r.bottom};
    case 5: return {std::max(v.left, r.left + m), std::max(v.top, r.top + m), v.right, v.bottom};
    case 6: return {r.left, std::max(v.top, r.top + m), r.right, v.bottom};
    case 7: return {v.left, std::max(v.top, r.top + m), std::min(v.right, r.right - m), v.bottom};
    case 8: return {v.left, r.top, std::min(v.right, r.right - m), r.bottom};
    default: return v;
  }
}

// The cursor clip of a drag, in screen pixels.
RECT DragLimits(HWND wnd, int hit) {
  const bool area = hit >= 11 && hit <= 18;
  RECT clip = Limits(hit, g_drag.rect, Visible(area));
  // The preview area's clip is 2 pixels wider each way, matching its outer hit band.
  if (area) InflateRect(&clip, 2, 2);
  MapWindowPoints(wnd, nullptr, reinterpret_cast<POINT*>(&clip), 2);
  return clip;
}

void MoveFrameRect(HWND wnd, RECT* r, int zoom, int dx, int dy) {
  RECT bound = Visible(false);
  // Zoomed in, the frame may move over parts scrolled out of view: range 0..500 at position 200
  // widens the bound by 200 left and 300 right.
  if (zoom > 100 && !Job_IsOversizedForHighLens()) {
    int lo = 0, hi = 0;
    GetScrollRange(wnd, SB_HORZ, &lo, &hi);
    const int px = GetScrollPos(wnd, SB_HORZ);
    bound.left += lo - px, bound.right += hi - px;
    GetScrollRange(wnd, SB_VERT, &lo, &hi);
    const int py = GetScrollPos(wnd, SB_VERT);
    bound.top += lo - py, bound.bottom += hi - py;
  }
  const int w = r->right - r->left, h = r->bottom - r->top;
  OffsetRect(r, dx, dy);
  // The side moved toward stops at the bound and the other follows, so the size stays: width 100
  // pushed past a bound at 10 gives 10 to 110.
  if (dx <= 0) {
    r->left = std::max(r->left, bound.left), r->right = r->left + w;
  } else {
    r->right = std::min(r->right, bound.right), r->left = r->right - w;
  }
  if (dy <= 0) {
    r->top = std::max(r->top, bound.top), r->bottom = r->top + h;
  } else {
    r->bottom = std::min(r->bottom, bound.bottom), r->top = r->bottom - h;
  }
}

void ResizeFrameRect(RECT* r, int hit, int dx, int dy) {
  const int m = MinExtent();
  const int h = hit > 10 ? hit - 10 : hit;
  // Handles 1, 7 and 8 move the left side, 3 to 5 the right, 1 to 3 the top and 5 to 7 the bottom.
  const bool left = h == 1 || h == 7 || h == 8, right = h >= 3 && h <= 5;
  const bool top = h >= 1 && h <= 3, bottom = h >= 5 && h <= 7;
  // Each moved side stays at least MinExtent from the opposite one, so dragging past it never
  // flips the rectangle.
  if (left) r->left = std::min(r->left + dx, r->right - m);
  if (right) r->right = std::max(r->right + dx, r->left + m);
  if (top) r->top = std::min(r->top + dy, r->bottom - m);
  if (bottom) r->bottom = std::max(r->bottom + dy, r->top + m);
  const RECT v = Visible(hit > 10);
  // Zoomed in, only a side moving outward stops at the visible edge; otherwise every side is
  // clamped into it, std::max guarding an inverted rectangle.
  if (Pvw_CurrentZoom() > 100) {
    if (right && dx > 0) r->right = std::min(r->right, v.right);
    if (left && dx < 0) r->left = std::max(r->left, v.left);
    if (bottom && dy > 0) r->bottom = std::min(r->bottom, v.bottom);
    if (top && dy < 0) r->top = std::max(r->top, v.top);
  } else {
    r->left = std::clamp(r->left, v.left, std::max(v.left, v.right));
    r->right = std::clamp(r->right, v.left, std::max(v.left, v.right));
    r->top = std::clamp(r->top, v.top, std::max(v.top, v.bottom));
    r->bottom = std::clamp(r->bottom, v.top, std::max(v.top, v.bottom));
  }
}

// The largest rectangle of ratio r (width / height) within `w` x `h`.
void Fit(float ratio, int* w, int* h) {
  int width = static_cast<int>(static_cast<float>(*h) * ratio);
  int height = *h;
  // e.g. ratio 1.5 in 300 x 400: the width 600 exceeds 300, so 300 x 200.
  if (width > *w) {
    width = *w;
    height = static_cast<int>(static_cast<float>(*w) / ratio);
  }
  *w = width, *h = height;
}

void KeepFrameAspect(RECT* r, int hit, POINT p, float ratio) {
  const int m = MinExtent();
  if (hit == 10) {
    // A square from the anchor, the side the shorter drag extent.
    const int dx = r->right - r->left, dy = r->bottom - r->top;
    const int side = std::min(abs(dx), abs(dy));
    r->right = r->left + (dx < 0 ? -side : side);
    r->bottom = r->top + (dy < 0 ? -side : side);
    return;
  }
  const RECT a = ScanAreaClient(hit > 10);
  // A ratio of 0 or less and hit codes 9 and 11 to 18 get only the clamping below.
  if (hit >= 1 && hit <= 8 && ratio > 0) {
    int w = 0, h = 0;
    switch (hit) {
      case 1:
      case 3:
      case 5:
      case 7: {
        // The opposite corner stays.
        const int fx = (hit == 1 || hit == 7) ? r->right : r->left;
        const int fy = (hit == 1 || hit == 3) ? r->bottom : r->top;
        w = std::max(abs(p.x - fx), m), h = std::max(abs(p.y - fy), m);
        Fit(ratio, &w, &h);
        w = std::max(w, m), h = std::max(h, m);
        if (hit == 1 || hit == 7)
          r->left = fx - w;
        else
          r->right = fx + w;
        if (hit == 1 || hit == 3)
          r->top = fy - h;
        else
          r->bottom = fy + h;
        break;
      }
      case 2:
      case 6: {
        // Top and bottom edges: the height follows the pointer and the width, from the ratio,
        // grows right from the left side; past the scan area's right edge the width is cut to it
        // and the height recomputed.
        h = hit == 2 ? r->bottom - p.y : p.y - r->top;
        h = std::max(h, m);
        w = static_cast<int>(static_cast<float>(h) * ratio);
        if (r->left + w > a.right) {
          w = a.right - r->left;
          h = static_cast<int>(static_cast<float>(w) / ratio);
        }
        w = std::max(w, m), h = std::max(h, m);
        r->right = r->left + w;
        if (hit == 2)
          r->top = r->bottom - h;
        else
          r->bottom = r->top + h;
        break;
      }
      default: {  // 4, 8
        // Left and right edges: the width follows the pointer and the height grows down from the
        // top, cut at the scan area's bottom.
        w = hit == 4 ? p.x - r->left : r->right - p.x;
        w = std::max(w, m);
        h = static_cast<int>(static_cast<float>(w) / ratio);
        if (r->top + h > a.bottom) {
          h = a.bottom - r->top;
          w = static_cast<int>(ratio * static_cast<float>(h));
        }
        w = std::max(w, m), h = std::max(h, m);
        r->bottom = r->top + h;
        if (hit == 4)
          r->right = r->left + w;
        else
          r->left = r->right - w;
        break;
      }
    }
  }
  // Kept inside the scan area, its size unchanged where it fits.
  const int w = std::min(r->right - r->left, a.right - a.left), h = std::min(r->bottom - r->top, a.bottom - a.top);
  if (r->left < a.left) r->left = a.left, r->right = a.left + w;
  if (r->right > a.right) r->right = a.right, r->left = a.right - w;
  if (r->top < a.top) r->top = a.top, r->bottom = a.top + h;
  if (r->bottom > a.bottom) r->bottom = a.bottom, r->top = a.bottom - h;
}

void Normalize(RECT* r) {
  if (r->left > r->right) std::swap(r->left, r->right);
  if (r->top > r->bottom) std::swap(r->top, r->bottom);
}

// Scrolls the view when the pointer reaches an edge of the visible area
// during a drag above 100 %; answers the scrolled amounts.
POINT AutoScroll(HWND wnd, POINT p) {
  POINT moved{0, 0};
  if (Pvw_CurrentZoom() <= 100) return moved;
  const RECT v = Visible(false);
  auto step = [&](int bar, int pos, int lo, int hi) {
    int min = 0, max = 0;
    GetScrollRange(wnd, bar, &min, &max);
    // One step is a twentieth of the scroll range, rounded up: range 0..400 gives (400 + 9) / 20 =
    // 20.
    const int amount = (max - min + 9) / 20;
    int delta = 0;
    // The pointer counts as at an edge within 5 pixels of it.
    if (pos >= hi - 5)
      delta = amount;
    else if (pos <= lo + 5)
      delta = -amount;
    if (!delta) return 0;
    const int old = GetScrollPos(wnd, bar);
    const int next = std::clamp(old + delta, min, std::max(min, max));
    if (next != old) SetScrollPos(wnd, bar, next, TRUE);
    return next - old;
  };
  moved.x = step(SB_HORZ, p.x, v.left, v.right);
  moved.y = step(SB_VERT, p.y, v.top, v.bottom);
  if (moved.x || moved.y) {
    Pvw_Invalidate(0x30, 1);
    // The inverted rectangle moves with the content; it is drawn afresh.
    g_drag.drawn = 0;
    Pvw_ScrollContent(wnd, moved.x, moved.y);
    MSG m;
    // Queued mouse moves are dropped, so the next move is handled against the scrolled view.
    while (PeekMessageA(&m, wnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE)) {
    }
  }
  return moved;
}

void DrawDragRect(HWND wnd) {
  if (!g_drag.dc) return;
  // Drawn from the stored area before and after each change, so the two inverted drawings cancel.
  if (g_drag.area) {
    RECT area{};
    UIValue_Get(kValPreviewArea, &area);
    Pvw_DrawPreviewArea(g_drag.dc, &area);
  } else {
    Pvw_DrawFrame(g_drag.dc, &g_drag.rect);
  }
  (void)wnd;
}

// Gives back what Press took: the DC, the cursor clip, the capture and the dragging flag.
void EndDrag(HWND wnd) {
  if (g_drag.dc) ReleaseDC(wnd, g_drag.dc);
  g_drag.dc = nullptr;
  ClipCursor(nullptr);
  ReleaseCapture();
  Pvw_SetDragging(0);
}

void Press(HWND wnd, POINT p) {
  if (Pvw_IsDragging()) return;
  RECT frame{};
  UIValue_Get(kValFrame, &frame);
  g_drag.rect = Pvw_FrameToClient(frame);
  g_drag.hit = HitTestFrame(g_drag.rect, p);
  g_drag.area = 0;
  g_drag.started = 0;
  g_drag.drawn = 0;
  const bool newFrame = ValueInt(kValToolMode) == kToolNewFrame;
  if (g_drag.hit >= 11 && g_drag.hit <= 18) {
    // The slide tray's preview area cannot be changed, so the press does nothing.
    if (ValueInt(kValSource) == SRC_SLIDE_TRAY) return;
    RECT area{};
    UIValue_Get(kValPreviewArea, &area);
    g_drag.rect = Pvw_FrameToClient(area);
    g_drag.area = 1;
  } else {
    const int w = frame.right - frame.left, h = frame.bottom - frame.top;
    // e.g. a 600 x 400 frame keeps 1.5 during a Shift drag.
    g_drag.aspect = (w > 0 && h > 0) ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
  }
  g_drag.clip = DragLimits(wnd, g_drag.hit);
  POINT screen = p;
  ClientToScreen(wnd, &screen);
  // A press outside the reachable limits beeps and starts no drag.
  if (!PtInRect(&g_drag.clip, screen)) {
    MessageBeep(static_cast<UINT>(-1));
    // The job the new-frame press made would keep an empty frame.
    if (newFrame) Job_DeleteCurrent();
    return;
  }
  ClipCursor(&g_drag.clip);
  SendMessageA(wnd, 1040, 0, 0);
  SetCapture(wnd);
  g_drag.dc = GetDC(wnd);
  Pvw_SetDragging(1);
  if (!g_drag.area) {
    Pvw_EraseMarquee(wnd);
    // A new frame has nothing to draw yet; an existing one is drawn inverted so Move can erase it.
    if (g_drag.hit != 10) {
      Pvw_DrawFrame(g_drag.dc, &g_drag.rect);
      g_drag.drawn = 1;
    }
  }
  g_drag.shown = g_drag.rect;
  g_drag.last = p;
}

void Move(HWND wnd, POINT p, WPARAM keys) {
  if (!Pvw_IsDragging()) return;
  const int m = MinExtent();
  const int hit = g_drag.hit;
  if (hit == 10 && !g_drag.started) {
    // A new frame starts only after the pointer has moved at least MinExtent on both axes, 3
    // pixels each way at 100 %.
    if (abs(p.x - g_drag.last.x) < m || abs(p.y - g_drag.last.y) < m) return;
    g_drag.started = 1;
  }
  if (g_drag.area) {
    DrawDragRect(wnd);
    int size = ValueInt(kValPreviewSize);
    // Resizing the area switches the preview size to custom once.
    if (size != CMD_PREVIEW_CUSTOM) {
      size = CMD_PREVIEW_CUSTOM;
      UIValue_Set(kValPreviewSize, &size);
    }
  } else if (g_drag.drawn) {
    // Drawing the previous outline again erases it.
    Pvw_DrawFrame(g_drag.dc, &g_drag.shown);
  }
  g_drag.drawn = 0;
  const POINT scrolled = AutoScroll(wnd, p);
  const bool shift = (keys & MK_SHIFT) != 0;
  if (hit == 9) {
    MoveFrameRect(wnd, &g_drag.rect, Pvw_CurrentZoom(), p.x - g_drag.last.x, p.y - g_drag.last.y);
  } else if (hit == 10) {
    // The anchor moves with the content so it stays on the same scanner point.
    g_drag.last.x -= scrolled.x, g_drag.last.y -= scrolled.y;
    const RECT v = Visible(false);
    // Only the free corner is clamped to the visible area.
    const POINT corner{std::clamp(p.x, v.left, std::max(v.left, v.right)),
                       std::clamp(p.y, v.top, std::max(v.top, v.bottom))};
    g_drag.rect = RECT{g_drag.last.x, g_drag.last.y, corner.x, corner.y};
    // Shift makes a square.
    if (shift) KeepFrameAspect(&g_drag.rect, 10, p, 1.0f);
  } else {
    if (scrolled.x || scrolled.y) {
      OffsetRect(&g_drag.rect, -scrolled.x, -scrolled.y);
      g_drag.last.x -= scrolled.x, g_drag.last.y -= scrolled.y;
      // After a scroll the limits move too, so the clip is computed and applied again.
      g_drag.clip = DragLimits(wnd, hit);
      ClipCursor(&g_drag.clip);
    }
    ResizeFrameRect(&g_drag.rect, hit, p.x - g_drag.last.x, p.y - g_drag.last.y);
    if (shift && g_drag.aspect > 0) KeepFrameAspect(&g_drag.rect, hit, p, g_drag.aspect);
  }
  RECT shown = g_drag.rect;
  Normalize(&shown);
  // Rulers get message 1031 with the first and last client pixel on their axis: left 100 and right
  // 200 give 100 and 199.
  if (g_uiHandles.xRuler) SendMessageA(g_uiHandles.xRuler, 1031, static_cast<WPARAM>(shown.left), shown.right - 1);
  if (g_uiHandles.yRuler) SendMessageA(g_uiHandles.yRuler, 1031, static_cast<WPARAM>(shown.top), shown.bottom - 1);
  // Moves and resizes keep the normalised rectangle; a new frame keeps its anchor in left and top
  // so it can be dragged past it in any direction.
  if (hit != 10) g_drag.rect = shown;
  // Stored in scanner units at each move, so the value follows the drag.
  RECT stored = ToScanner(shown);
  if (g_drag.area) {
    UIValue_Set(kValPreviewArea, &stored);
    DrawDragRect(wnd);
  } else {
    UIValue_Set(kValFrame, &stored);
    Pvw_DrawFrame(g_drag.dc, &shown);
    g_drag.drawn = 1;
  }
  g_drag.shown = shown;
  if (hit != 10) g_drag.last = p;
}

void Release(HWND wnd) {
  if (!Pvw_IsDragging()) return;
  UI_OnCommand(AREA_CUSTOM);
  if (!g_drag.area && g_drag.drawn) Pvw_DrawFrame(g_drag.dc, &g_drag.shown);
  g_drag.drawn = 0;
  UI_UpdateLensResolutionItems();
  if (ValueInt(kValToolMode) == kToolNewFrame) {
    RECT frame{};
    UIValue_Get(kValFrame, &frame);
    // Both sides must exceed the minimum: a frame without width or height
    // cannot be scanned and divides by zero where its ratio is used.
    if (frame.right - frame.left > 2 && frame.bottom - frame.top > 2) {
      if (HWND frameTool = g_uiHandles.tools[0].wnd) {
        // A press and release sent to the first tool button switch back to it.
        SendMessageA(frameTool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
        SendMessageA(frameTool, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
      }
      if (HWND newTool = g_uiHandles.tools[1].wnd) InvalidateRect(newTool, nullptr, TRUE);
      UI_DoAction(kActTool, 0, nullptr);
      HWND list = JobList_Window();
      // The job list is shown if it exists but is hidden.
      if (list && !IsWindowVisible(list)) UI_OnCommand(CMD_SHOW_JOB_LIST);
      g_drag.hit = 0;
    } else {
      // Too small a new frame removes the job made for it.
      Job_DeleteCurrent();
    }
  } else {
    g_drag.hit = 0;
  }
  EndDrag(wnd);
  SendMessageA(wnd, 1039, 0, 0);
  Pvw_Invalidate(1, 0);
}

}  // namespace

int Pvw_HitTest(HWND, POINT p) {
  RECT frame{};
  UIValue_Get(kValFrame, &frame);
  return HitTestFrame(Pvw_FrameToClient(frame), p);
}

void Pvw_TrackFrame(HWND wnd, int phase, POINT p, WPARAM keys) {
  switch (phase) {
    case kTrackDown: Press(wnd, p); break;
    case kTrackMove: Move(wnd, p, keys); break;
    default: Release(wnd); break;
  }
}

void Pvw_UpdateHoverCursor(HWND wnd, POINT p) {
  const int hit = Pvw_HitTest(wnd, p);
  // The cursor is loaded and set only when the hit code changes.
  if (hit == g_drag.hoverHit) return;
  LPCSTR name = IDC_ARROW;
  // Opposite handles share a cursor, and the preview area's handles take those of 1 to 8.
  switch (hit > 10 ? hit - 10 : hit) {
    case 1:
    case 5: name = IDC_SIZENWSE; break;
    case 2:
    case 6: name = IDC_SIZENS; break;
    case 3:
    case 7: name = IDC_SIZENESW; break;
    case 4:
    case 8: name = IDC_SIZEWE; break;
    default: break;
  }
  // Inside the frame the resource cursor 752 shows; every code that is no handle gets the arrow.
  HCURSOR cursor = hit == 9 ? Win_LoadCursor(MAKEINTRESOURCEA(752)) : LoadCursorA(nullptr, name);
  SetCursor(cursor);
  Win_SetClassCursor(wnd, cursor);
  g_drag.hoverHit = hit;
  // The tool's own cursor is no longer the one shown.
  g_toolCursorKind = -1;
}

// Every field goes back to its default, hoverHit -1 included, so the next hover sets the cursor.
void Pvw_ResetTracking(void) { g_drag = DragState{}; }
