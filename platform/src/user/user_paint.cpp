// Painting: update regions, WM_PAINT and WM_ERASEBKGND, BeginPaint, window
// and client DCs, the classic frame, scrolling, screenshots.
//
// Each top-level window owns a 32-bpp surface the size of its window
// rectangle. Its children draw into it at their offset, limited to their
// visible part (the parents' client areas, siblings above them with
// WS_CLIPSIBLINGS, children with WS_CLIPCHILDREN). The screen is the
// desktop with the top-level surfaces laid over it in z-order, so pixels of a
// window stay as they were until the window itself draws over them.
#include <algorithm>
#include <cstring>
#include <functional>

#include "user_internal.h"

namespace wh::user {
namespace {

using wh::gdi::Region;
using wh::gdi::Surface;

LRESULT Send(HWND h, UINT m, WPARAM wp, LPARAM lp) { return SendMessageA(h, m, wp, lp); }

// A DC handed out for a window: it follows the window when it moves.
struct HeldDC {
  HWND window;
  bool whole;    // the window DC (frame included)
  bool paint;    // from BeginPaint: limited to `limit`
  Region limit;  // client coordinates of the window (paint DCs)
  bool screen = false;
};

std::map<HDC, HeldDC>& Held() {
  static auto* m = new std::map<HDC, HeldDC>;
  return *m;
}

std::shared_ptr<Surface>* g_desktop = new std::shared_ptr<Surface>;  // made when it first draws or reads

std::shared_ptr<Surface>& Desktop() {
  auto* s = g_desktop;
  int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
  if (!*s || (*s)->width != cx || (*s)->height != cy)
    *s = wh::gdi::SurfaceCreate(cx, cy, wh::gdi::ToPixel(wh::gdi::SysColor(COLOR_BACKGROUND)));
  return *s;
}

RECT ClientScreen(HWND h) {
  auto w = Find(h);
  if (!w) return RECT{};
  POINT o = ClientOrigin(h);
  return RECT{o.x, o.y, o.x + (w->client.right - w->client.left), o.y + (w->client.bottom - w->client.top)};
}

std::shared_ptr<Surface> SurfaceFor(HWND top) {
  auto w = Find(top);
  if (!w) return nullptr;
  int cx = std::max<int>(w->rect.right - w->rect.left, 0), cy = std::max<int>(w->rect.bottom - w->rect.top, 0);
  if (!w->surface)
    w->surface = wh::gdi::SurfaceCreate(cx, cy, 0x00FFFFFF);
  else if (w->surface->width != cx || w->surface->height != cy)
    wh::gdi::SurfaceResize(*w->surface, cx, cy, 0x00FFFFFF);
  return w->surface;
}

// The screen as a person sees it: the top-level surfaces laid over `screen`
// (the desktop's pixels) bottom first.
void ComposeScreen(Surface& screen) {
  auto tops = TopLevel();
  for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
    auto w = Find(*it);
    if (!w || w->foreign || !(w->style & WS_VISIBLE) || w->iconic) continue;
    auto s = SurfaceFor(*it);
    int x0 = std::max(0, -w->rect.left), x1 = std::min(s->width, screen.width - w->rect.left);
    if (x1 <= x0) continue;
    for (int y = 0; y < s->height; y++) {
      int sy = w->rect.top + y;
      if (sy < 0 || sy >= screen.height) continue;
      std::memcpy(screen.Row(sy) + w->rect.left + x0, s->Row(y) + x0, (size_t)(x1 - x0) * sizeof(uint32_t));
    }
  }
}

// The part of a window that it may draw on, in its top-level surface's coordinates.
Region VisibleIn(HWND h, bool whole) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(h);
  if (!w || !IsWindowVisible(h)) return Region();
  HWND top = TopLevelOf(h);
  RECT tr = ScreenRect(top);
  RECT r = whole ? ScreenRect(h) : ClientScreen(h);
  Region vis(r);
  for (auto p = Find(w->parent); p; p = Find(p->parent)) vis = vis.And(Region(ClientScreen(p->handle)));
  // Siblings above at each level that clips its siblings.
  for (auto cur = w; cur && cur->parent; cur = Find(cur->parent)) {
    if (!(cur->style & WS_CLIPSIBLINGS)) continue;
    auto p = Find(cur->parent);
    if (!p) break;
    for (HWND s : p->children) {
      if (s == cur->handle) break;
      auto sw = Find(s);
      if (sw && (sw->style & WS_VISIBLE)) vis = vis.Diff(Region(ScreenRect(s)));
    }
  }
  if (w->style & WS_CLIPCHILDREN)
    for (HWND c : w->children)
      if (auto cw = Find(c); cw && (cw->style & WS_VISIBLE)) vis = vis.Diff(Region(ScreenRect(c)));
  vis.Offset(-tr.left, -tr.top);
  return vis;
}

// The device origin and visible region of a held DC now.
void Place(const HeldDC& d, POINT* origin, Region* vis) {
  HWND top = TopLevelOf(d.window);
  RECT tr = ScreenRect(top);
  RECT r = d.whole ? ScreenRect(d.window) : ClientScreen(d.window);
  *origin = POINT{r.left - tr.left, r.top - tr.top};
  *vis = VisibleIn(d.window, d.whole);
  if (d.paint) {
    Region lim = d.limit;
    lim.Offset(origin->x, origin->y);
    *vis = vis->And(lim);
  }
}

HDC Hand(HWND h, bool whole, bool paint, const Region& limit) {
  HeldDC d{h, whole, paint, limit};
  HWND top = TopLevelOf(h);
  std::shared_ptr<Surface> surface;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    surface = SurfaceFor(top);
  }
  if (!surface) return nullptr;
  POINT origin;
  Region vis;
  Place(d, &origin, &vis);
  HDC dc = wh::gdi::CreateSurfaceDC(surface, origin, vis);
  if (!dc) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Held()[dc] = d;
  return dc;
}

void RefreshDCs() {
  std::vector<std::pair<HDC, HeldDC>> all;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    all.assign(Held().begin(), Held().end());
  }
  for (auto& [dc, d] : all) {
    if (d.screen || !IsWindow(d.window)) continue;
    POINT origin;
    Region vis;
    Place(d, &origin, &vis);
    std::shared_ptr<Surface> surface;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      surface = SurfaceFor(TopLevelOf(d.window));  // a resized window's surface follows its size
    }
    wh::gdi::SetSurfaceDCVisible(dc, origin, vis);
  }
}

// Adds `area` (client coordinates of h) to h's update region, and to its
// children's unless it clips them.
void InvalidateArea(HWND h, const Region& area, bool erase, bool children, bool frame, bool evenClipped = false) {
  std::vector<std::pair<HWND, Region>> next;
  bool clips = false;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto w = Find(h);
    if (!w) return;
    Region mine = area.And(Region(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}));
    if (!mine.Empty()) {
      w->update = w->update.Or(mine);
      if (erase) w->erase = true;
      w->paintsUnvalidated = 0;
    }
    if (frame) w->ncPaint = true;
    clips = (w->style & WS_CLIPCHILDREN) != 0;
    if (!children || (clips && !evenClipped)) return;
    for (HWND c : w->children) {
      auto cw = Find(c);
      if (!cw || !area.Intersects(cw->rect)) continue;
      Region sub = area;
      sub.Offset(-cw->client.left, -cw->client.top);
      bool hasFrame = !EqualRect(&cw->rect, &cw->client);
      if (hasFrame) cw->ncPaint = true;
      next.emplace_back(c, sub);
    }
  }
  // What a window that does not clip its children paints over covers their
  // children too, whether those clip theirs or not.
  const bool coversAll = evenClipped || !clips;
  for (auto& [c, sub] : next) InvalidateArea(c, sub, erase, true, false, coversAll);
}

void ValidateArea(HWND h, const Region* area, bool children) {
  std::vector<HWND> kids;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto w = Find(h);
    if (!w) return;
    if (area) {
      w->update = w->update.Diff(*area);
    } else {
      w->update = Region();
    }
    if (w->update.Empty()) w->erase = false;
    if (children) kids = w->children;
  }
  for (HWND c : kids) {
    if (!area) {
      ValidateArea(c, nullptr, true);
      continue;
    }
    auto cw = Find(c);
    if (!cw) continue;
    Region sub = *area;
    sub.Offset(-cw->client.left, -cw->client.top);
    ValidateArea(c, &sub, true);
  }
}

void Erase(HWND h) {
  Region area;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto w = Find(h);
    if (!w || !w->erase) return;
    w->erase = false;
    area = w->update;
  }
  HDC dc = Hand(h, false, true, area);
  if (!dc) return;
  Send(h, WM_ERASEBKGND, (WPARAM)dc, 0);
  ReleaseDC(h, dc);
}

bool PaintsOn(const Window& w) { return (w.style & WS_VISIBLE) && w.redraw && !w.foreign; }

// Windows of this thread in painting order: parents before their children,
// top-level windows from the top, skipping hidden and WM_SETREDRAW FALSE ones.
void Walk(const std::vector<HWND>& list, std::vector<HWND>& out) {
  for (HWND h : list) {
    auto w = Find(h);
    if (!w || !PaintsOn(*w) || w->thread != GetCurrentThreadId()) continue;
    out.push_back(h);
    Walk(w->children, out);
  }
}

HBRUSH BrushOf(HBRUSH b) {
  // A class brush may be a system colour index plus one.
  uintptr_t v = (uintptr_t)b;
  if (v > 0 && v <= 31) return GetSysColorBrush((int)v - 1);
  return b;
}

}  // namespace

bool NextPaint(MSG* out, HWND window, UINT first, UINT last) {
  if (!(first == 0 && last == 0) && (WM_PAINT < first || WM_PAINT > last)) return false;
  std::vector<HWND> order;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Walk(TopLevel(), order);
  }
  for (HWND h : order) {
    if (window && h != window && !IsChild(window, h)) continue;
    auto w = Find(h);
    if (!w) continue;
    if (w->ncPaint && w->update.Empty()) {
      w->ncPaint = false;
      Send(h, WM_NCPAINT, 1, 0);
      continue;
    }
    if (w->update.Empty()) continue;
    if (++w->paintsUnvalidated > 200) {
      // A window that answers WM_PAINT without ever validating would keep
      // every message loop busy: the test is told and the region dropped.
      w->update = Region();
      w->paintsUnvalidated = 0;
      Stall("a window answers WM_PAINT without validating its update region");
      continue;
    }
    *out = MSG{h, WM_PAINT, 0, 0, (DWORD)WhClock_Now(), {0, 0}};
    GetCursorPos(&out->pt);
    return true;
  }
  return false;
}

namespace {
bool g_paintGuard = false;
}

Region UpdateOf(HWND h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto w = Find(h);
  return w ? w->update : Region();
}

void AfterPaint(HWND h, const Region& before) {
  bool guard;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto w = Find(h);
    if (!w || before.Empty() || !(w->update == before)) return;
    // The procedure answered WM_PAINT without validating anything: the region
    // is dropped so that loops go on, and the test hears of it.
    w->update = Region();
    w->erase = false;
    guard = g_paintGuard;
  }
  WhLog_Add(WH_EV_NOTE, "a window answers WM_PAINT without validating its update region", "paint", (DWORD)(uintptr_t)h);
  if (guard) Stall("a window answers WM_PAINT without validating its update region");
}

bool PaintPending() {
  MSG m;
  std::vector<HWND> order;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    Walk(TopLevel(), order);
    for (HWND h : order)
      if (auto w = Find(h); w && !w->update.Empty()) return true;
  }
  (void)m;
  return false;
}

void ForgetWindowInPaint(HWND h) {
  std::vector<HDC> dcs;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    for (auto& [dc, d] : Held())
      if (d.window == h) dcs.push_back(dc);
  }
  for (HDC dc : dcs) ReleaseDC(h, dc);
}

namespace {
// What a top-level window no longer covers (screen coordinates): each visible
// top-level window beneath it repaints the part of it that now shows (frame,
// client and every child there), from the top down, and the desktop shows its
// background where no window is.
void Uncover(HWND h, Region area) {
  std::vector<HWND> below;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    const auto& tops = TopLevel();
    auto at = std::find(tops.begin(), tops.end(), h);
    below.assign(at == tops.end() ? tops.begin() : at + 1, tops.end());
  }
  for (HWND t : below) {
    if (area.Empty()) return;
    Region part;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      auto w = Find(t);
      if (!w || !PaintsOn(*w)) continue;
      RECT wr = ScreenRect(t), client = ClientScreen(t);
      part = area.And(Region(wr));
      if (part.Empty()) continue;
      if (!part.Diff(Region(client)).Empty()) w->ncPaint = true;
      area = area.Diff(Region(wr));
      part.Offset(-client.left, -client.top);
    }
    InvalidateArea(t, part, true, true, false, true);
  }
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (area.Empty() || !*g_desktop) return;
  Surface& desk = **g_desktop;
  const uint32_t fill = wh::gdi::ToPixel(wh::gdi::SysColor(COLOR_BACKGROUND));
  area = area.And(Region(RECT{0, 0, desk.width, desk.height}));
  for (const RECT& r : area.Rects())
    for (int y = r.top; y < r.bottom; y++) std::fill(desk.Row(y) + r.left, desk.Row(y) + r.right, fill);
}
}  // namespace

void WindowHidden(HWND h) {
  auto w = Find(h);
  if (!w) return;
  // The parent and the siblings beneath show through where it was; for a
  // top-level window, the windows beneath it and the desktop.
  if (w->parent)
    InvalidateArea(w->parent, Region(w->rect), true, true, false, true);
  else
    Uncover(h, Region(ScreenRect(h)));
  RefreshDCs();
}

void WindowMoved(HWND h, const RECT& oldRect, const RECT& oldClient, UINT flags) {
  auto w = Find(h);
  if (!w) return;
  bool sized = (w->rect.right - w->rect.left != oldRect.right - oldRect.left) ||
               (w->rect.bottom - w->rect.top != oldRect.bottom - oldRect.top);
  bool moved = w->rect.left != oldRect.left || w->rect.top != oldRect.top;
  if (!w->parent) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    SurfaceFor(h);
  }
  RefreshDCs();
  if (flags & SWP_NOREDRAW) return;
  if (!IsWindowVisible(h)) return;
  // What the window uncovered in its parent, or on the screen.
  if (moved || sized) {
    Region gone = Region(oldRect).Diff(Region(w->rect));
    if (w->parent)
      InvalidateArea(w->parent, gone, true, true, false, true);
    else
      Uncover(h, gone);
  }
  if ((moved && w->parent) || (sized && (w->cls->style & (CS_HREDRAW | CS_VREDRAW)))) {
    InvalidateWholeWindow(h, true, true);
  } else if (sized) {
    // Only the part of the client area that is new.
    RECT now{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
    RECT before{0, 0, oldClient.right - oldClient.left, oldClient.bottom - oldClient.top};
    InvalidateArea(h, Region(now).Diff(Region(before)), true, true, true);
  }
}

void InvalidateWholeWindow(HWND h, bool erase, bool frame) {
  auto w = Find(h);
  if (!w) return;
  InvalidateArea(h, Region(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top}), erase, true,
                 frame);
  if (frame) {
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
      if (auto cw = Find(c); cw && !EqualRect(&cw->rect, &cw->client)) cw->ncPaint = true;
  }
}

void DrawNonClient(HWND h) {
  auto w = Find(h);
  if (!w || EqualRect(&w->rect, &w->client)) return;
  NcLayout l = Layout(*w);
  HDC dc = GetWindowDC(h);
  if (!dc) return;
  RECT r = l.window;
  // The frame: a raised edge, then the border colour (sizing) or the face.
  if (l.frame > 0) {
    if (l.frame == 1) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    } else {
      RECT e = r;
      DrawEdge(dc, &e, EDGE_RAISED, BF_RECT);
      RECT inner = r;
      InflateRect(&inner, -2, -2);
      HBRUSH b = GetSysColorBrush(l.sizable ? COLOR_ACTIVEBORDER : COLOR_BTNFACE);
      for (int i = 2; i < l.frame; i++) {
        FrameRect(dc, &inner, b);
        InflateRect(&inner, -1, -1);
      }
    }
  }
  if (!IsRectEmpty(&l.caption)) {
    bool active = GetActiveWindow() == TopLevelOf(h);
    RECT c = l.caption;
    c.bottom -= 1;  // a line of the face colour under the caption
    FillRect(dc, &c, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    RECT line{l.caption.left, l.caption.bottom - 1, l.caption.right, l.caption.bottom};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNFACE));
    RECT text = c;
    text.left += IsRectEmpty(&l.sysIcon) ? 3 : (l.sysIcon.right + 2);
    RECT boxes = !IsRectEmpty(&l.minBox) ? l.minBox : l.closeBox;
    if (!IsRectEmpty(&boxes)) text.right = boxes.left - 2;
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfWeight = 700;
    strcpy(lf.lfFaceName, "MS Sans Serif");
    HFONT font = CreateFontIndirectA(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    DrawTextA(dc, w->text.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    RECT b;
    if (!IsRectEmpty(&l.closeBox)) b = l.closeBox, DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONCLOSE);
    // Both boxes show when the style gives either; the one it does not give is greyed.
    if (!IsRectEmpty(&l.maxBox))
      b = l.maxBox, DrawFrameControl(dc, &b, DFC_CAPTION,
                                     (w->zoomed ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX) |
                                         ((w->style & WS_MAXIMIZEBOX) ? 0 : DFCS_INACTIVE));
    if (!IsRectEmpty(&l.minBox))
      b = l.minBox,
      DrawFrameControl(dc, &b, DFC_CAPTION, DFCS_CAPTIONMIN | ((w->style & WS_MINIMIZEBOX) ? 0 : DFCS_INACTIVE));
  }
  if (!IsRectEmpty(&l.menuBar)) PaintMenuBar(h, dc, l.menuBar);
  if (l.clientEdge) {
    RECT e = l.client;
    InflateRect(&e, l.clientEdge, l.clientEdge);
    if (!IsRectEmpty(&l.vscroll)) e.right = l.vscroll.right + l.clientEdge;
    if (!IsRectEmpty(&l.hscroll)) e.bottom = l.hscroll.bottom + l.clientEdge;
    DrawEdge(dc, &e, EDGE_SUNKEN, BF_RECT);
  }
  PaintScrollBars(h, dc, l);
  ReleaseDC(h, dc);
}

LRESULT DefaultPaint(HWND h, UINT message, WPARAM wParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      auto w = Find(h);
      if (!w || !w->cls->background) return 0;
      RECT c{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
      FillRect((HDC)wParam, &c, BrushOf(w->cls->background));
      return 1;
    }
    case WM_NCPAINT: DrawNonClient(h); return 0;
  }
  return 0;
}

namespace {

// A copy of the region behind `region`, taken under the GDI's lock; false
// (and `out` as it was) for a handle that is no region.
bool CopyOfRegion(HRGN region, Region& out) {
  std::lock_guard<std::recursive_mutex> lock(wh::gdi::Lock());
  Region* r = wh::gdi::RegionOf(region);
  if (!r) return false;
  out = *r;
  return true;
}

}  // namespace

}  // namespace wh::user

using namespace wh::user;
using wh::gdi::Region;

extern "C" {

WH_EXPORT BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
  if (!window) {  // every window
    std::vector<HWND> tops;
    {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      tops = TopLevel();
    }
    for (HWND t : tops) InvalidateRect(t, nullptr, erase);
    return TRUE;
  }
  auto w = Find(window);
  if (!w) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (!rect) {
    InvalidateWholeWindow(window, erase != FALSE, false);
    return TRUE;
  }
  InvalidateArea(window, Region(*rect), erase != FALSE, true, false);
  return TRUE;
}

WH_EXPORT BOOL WINAPI InvalidateRgn(HWND window, HRGN region, BOOL erase) {
  if (!region) return InvalidateRect(window, nullptr, erase);
  if (!Find(window)) return FALSE;
  Region copy;
  if (!CopyOfRegion(region, copy)) return FALSE;
  InvalidateArea(window, copy, erase != FALSE, true, false);
  return TRUE;
}

WH_EXPORT BOOL WINAPI ValidateRect(HWND window, const RECT* rect) {
  if (!Find(window)) return FALSE;
  if (!rect) {
    ValidateArea(window, nullptr, false);
    return TRUE;
  }
  Region r(*rect);
  ValidateArea(window, &r, false);
  return TRUE;
}

WH_EXPORT BOOL WINAPI ValidateRgn(HWND window, HRGN region) {
  if (!region) return ValidateRect(window, nullptr);
  if (!Find(window)) return FALSE;
  Region copy;
  if (!CopyOfRegion(region, copy)) return FALSE;
  ValidateArea(window, &copy, false);
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetUpdateRect(HWND window, LPRECT rect, BOOL erase) {
  auto w = Find(window);
  if (!w) return FALSE;
  bool any = !w->update.Empty();
  if (rect) {
    if (any)
      *rect = w->update.Box();
    else
      SetRectEmpty(rect);
  }
  if (any && erase) Erase(window);
  return any;
}

WH_EXPORT int WINAPI GetUpdateRgn(HWND window, HRGN region, BOOL erase) {
  auto w = Find(window);
  if (!w || !region) return ERROR;
  Region copy = w->update;
  {
    std::lock_guard<std::recursive_mutex> lock(wh::gdi::Lock());
    Region* r = wh::gdi::RegionOf(region);
    if (!r) return ERROR;
    *r = copy;
  }
  if (!copy.Empty() && erase) Erase(window);
  return copy.Complexity();
}

WH_EXPORT BOOL WINAPI UpdateWindow(HWND window) {
  auto w = Find(window);
  if (!w) return FALSE;
  if (!PaintsOn(*w) || !IsWindowVisible(window)) return TRUE;
  if (w->ncPaint) {
    w->ncPaint = false;
    Send(window, WM_NCPAINT, 1, 0);
  }
  if ((w = Find(window)) && !w->update.Empty()) Send(window, WM_PAINT, 0, 0);
  std::vector<HWND> kids;
  if ((w = Find(window))) kids = w->children;
  for (HWND c : kids) UpdateWindow(c);
  return TRUE;
}

WH_EXPORT BOOL WINAPI RedrawWindow(HWND window, const RECT* rect, HRGN region, UINT flags) {
  if (!window) window = nullptr;
  auto w = Find(window);
  if (!w) return FALSE;
  Region area;
  if (region) {
    CopyOfRegion(region, area);
  } else if (rect) {
    area = Region(*rect);
  } else {
    area = Region(RECT{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top});
  }
  bool children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
  if (flags & RDW_INVALIDATE)
    InvalidateArea(window, area, (flags & RDW_ERASE) != 0, children, (flags & RDW_FRAME) != 0);
  if (flags & RDW_VALIDATE) {
    ValidateArea(window, (region || rect) ? &area : nullptr, children);
    if ((flags & RDW_NOFRAME) && (w = Find(window))) w->ncPaint = false;
  }
  if ((flags & RDW_NOERASE) && (w = Find(window))) w->erase = false;
  if (flags & RDW_UPDATENOW) {
    UpdateWindow(window);
  } else if (flags & RDW_ERASENOW) {
    if ((w = Find(window)) && w->ncPaint) {
      w->ncPaint = false;
      Send(window, WM_NCPAINT, 1, 0);
    }
    Erase(window);
  }
  return TRUE;
}

WH_EXPORT HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT ps) {
  auto w = Find(window);
  if (!w || !ps) return nullptr;
  memset(ps, 0, sizeof *ps);
  if (w->ncPaint) {
    w->ncPaint = false;
    Send(window, WM_NCPAINT, 1, 0);
    if (!(w = Find(window))) return nullptr;
  }
  CaretBeforePaint(window);
  Region area = w->update;
  bool erase = w->erase;
  // The update region is validated now: what is invalidated while painting
  // comes as the next WM_PAINT.
  w->update = Region();
  w->erase = false;
  w->paintsUnvalidated = 0;
  HDC dc = Hand(window, false, true, area);
  if (!dc) return nullptr;
  ps->hdc = dc;
  ps->rcPaint = area.Empty() ? RECT{0, 0, 0, 0} : area.Box();
  ps->fErase = TRUE;
  if (erase) ps->fErase = Send(window, WM_ERASEBKGND, (WPARAM)dc, 0) ? FALSE : TRUE;
  return dc;
}

WH_EXPORT BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* ps) {
  if (!ps || !ps->hdc) return FALSE;
  BOOL ok = ReleaseDC(window, ps->hdc) != 0;
  CaretAfterPaint(window);
  return ok;
}

WH_EXPORT HDC WINAPI GetDC(HWND window) {
  if (!window || window == GetDesktopWindow()) {
    // The screen's pixels are made only when the DC draws or reads: a DC
    // asked for its device caps or text metrics costs no screen.
    HDC dc = wh::gdi::CreateLazySurfaceDC([] { return Desktop(); });
    if (dc) {
      std::lock_guard<std::recursive_mutex> lock(Lock());
      HeldDC d{nullptr, false, false, Region()};
      d.screen = true;
      Held()[dc] = d;
    }
    return dc;
  }
  if (!Find(window)) return nullptr;
  return Hand(window, false, false, Region());
}

WH_EXPORT HDC WINAPI GetWindowDC(HWND window) {
  if (!window || window == GetDesktopWindow()) return GetDC(nullptr);
  if (!Find(window)) return nullptr;
  return Hand(window, true, false, Region());
}

WH_EXPORT HDC WINAPI GetDCEx(HWND window, HRGN region, DWORD flags) {
  if (!(flags & (DCX_INTERSECTRGN | DCX_EXCLUDERGN)) || !region)
    return (flags & DCX_WINDOW) ? GetWindowDC(window) : GetDC(window);
  auto w = Find(window);
  if (!w) return nullptr;
  Region r;
  CopyOfRegion(region, r);
  // The region arrives in screen coordinates; the limit is kept in the DC's own.
  RECT base = (flags & DCX_WINDOW) ? ScreenRect(window) : ClientScreen(window);
  r.Offset(-base.left, -base.top);
  if (flags & DCX_EXCLUDERGN) r = Region(RECT{-32768, -32768, 32767, 32767}).Diff(r);
  return Hand(window, (flags & DCX_WINDOW) != 0, true, r);
}

WH_EXPORT int WINAPI ReleaseDC(HWND window, HDC dc) {
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    auto it = Held().find(dc);
    if (it == Held().end()) return 0;
    Held().erase(it);
  }
  return wh::gdi::ReleaseSurfaceDC(dc) ? 1 : 0;
}

WH_EXPORT HWND WINAPI WindowFromDC(HDC dc) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto it = Held().find(dc);
  return it == Held().end() ? nullptr : it->second.window;
}

WH_EXPORT int WINAPI ScrollWindowEx(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN updateRgn,
                                    LPRECT updateRect, UINT flags) {
  auto w = Find(window);
  if (!w) return ERROR;
  RECT client{0, 0, w->client.right - w->client.left, w->client.bottom - w->client.top};
  RECT area = scroll ? *scroll : client;
  IntersectRect(&area, &area, &client);
  RECT limit = area;
  if (clip) IntersectRect(&limit, &limit, clip);
  // The pixels: what lies inside the area moves; only the visible part is copied.
  Region uncovered(limit);
  {
    HDC dc = GetDC(window);
    if (dc) {
      RECT dst = area;
      OffsetRect(&dst, dx, dy);
      RECT to;
      if (IntersectRect(&to, &dst, &limit)) {
        BitBlt(dc, to.left, to.top, to.right - to.left, to.bottom - to.top, dc, to.left - dx, to.top - dy, SRCCOPY);
        // The source pixels must themselves be visible to count as moved.
        Region moved(to);
        uncovered = uncovered.Diff(moved);
      }
      ReleaseDC(window, dc);
    }
  }
  // The pending update region inside the area moves along.
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if ((w = Find(window))) {
      Region inside = w->update.And(Region(area));
      Region outside = w->update.Diff(Region(area));
      inside.Offset(dx, dy);
      w->update = outside.Or(inside.And(Region(limit)));
    }
  }
  if (flags & SW_SCROLLCHILDREN) {
    std::vector<HWND> kids;
    if ((w = Find(window))) kids = w->children;
    for (HWND c : kids) {
      auto cw = Find(c);
      RECT tmp;
      if (!cw || (scroll && !IntersectRect(&tmp, &cw->rect, &area))) continue;
      RECT r = cw->rect;
      SetWindowPos(c, nullptr, r.left + dx, r.top + dy, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
  }
  if (updateRect) *updateRect = uncovered.Empty() ? RECT{0, 0, 0, 0} : uncovered.Box();
  if (updateRgn) {
    std::lock_guard<std::recursive_mutex> lock(wh::gdi::Lock());
    if (Region* r = wh::gdi::RegionOf(updateRgn)) *r = uncovered;
  }
  if (flags & SW_INVALIDATE) InvalidateArea(window, uncovered, (flags & SW_ERASE) != 0, true, false);
  return uncovered.Complexity();
}

WH_EXPORT BOOL WINAPI ScrollWindow(HWND window, int dx, int dy, const RECT* scroll, const RECT* clip) {
  // The whole client area also moves the children; a rectangle moves pixels only.
  return ScrollWindowEx(window, dx, dy, scroll, clip, nullptr, nullptr,
                        SW_INVALIDATE | SW_ERASE | (scroll ? 0 : SW_SCROLLCHILDREN)) != ERROR;
}

WH_EXPORT BOOL WINAPI LockWindowUpdate(HWND) { return TRUE; }

WH_EXPORT void WINAPI WhUser_SetPaintGuard(BOOL fail) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  g_paintGuard = fail != FALSE;
}

// ---- screenshots ----

WH_EXPORT BOOL WINAPI WhWindow_Screenshot(HWND window, const char* pngPath) {
  if (!pngPath) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!Find(window)) return FALSE;
  HWND top = TopLevelOf(window);
  auto surface = SurfaceFor(top);
  if (!surface) return FALSE;
  RECT r = ScreenRect(window), tr = ScreenRect(top);
  OffsetRect(&r, -tr.left, -tr.top);
  return wh::gdi::WritePng(*surface, &r, pngPath) ? TRUE : FALSE;
}

WH_EXPORT BOOL WINAPI WhScreen_Screenshot(const char* pngPath) {
  if (!pngPath) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Surface screen = *Desktop();
  ComposeScreen(screen);
  return wh::gdi::WritePng(screen, nullptr, pngPath) ? TRUE : FALSE;
}

WH_EXPORT BOOL WINAPI WhScreen_Compose(DWORD* pixels, int width, int height) {
  if (!pixels || width <= 0 || height <= 0) return FALSE;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Surface screen = *Desktop();
  ComposeScreen(screen);
  uint32_t fill = wh::gdi::ToPixel(wh::gdi::SysColor(COLOR_BACKGROUND));
  for (int y = 0; y < height; y++) {
    DWORD* row = pixels + (size_t)y * (size_t)width;
    int inside = y < screen.height ? std::min(width, screen.width) : 0;
    if (inside) std::memcpy(row, screen.Row(y), (size_t)inside * sizeof(DWORD));
    std::fill(row + inside, row + width, fill);
  }
  return TRUE;
}

WH_EXPORT COLORREF WINAPI WhWindow_GetPixel(HWND window, int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!Find(window)) return CLR_INVALID;
  HWND top = TopLevelOf(window);
  auto surface = SurfaceFor(top);
  RECT c = ClientScreen(window), tr = ScreenRect(top);
  int sx = c.left - tr.left + x, sy = c.top - tr.top + y;
  if (!surface || !surface->Inside(sx, sy)) return CLR_INVALID;
  return wh::gdi::ToColor(surface->Get(sx, sy));
}

}  // extern "C"
