// Device contexts: creation over surfaces and bitmaps, the saved states,
// object selection, attributes, mapping modes, clipping and capabilities.
#include <algorithm>
#include <cmath>

#include "gdi_objects.h"
#include "gdi_printer.h"
#include "gdi_text.h"

namespace wh::gdi {

// Each saved copy was held separately by SaveDC, so the live state and every entry on the save
// stack must each drop their own selection counts.
Dc::~Dc() {
  Unhold(st);
  for (auto& s : saved) Unhold(s);
}

std::shared_ptr<Surface> Dc::SurfaceNow() {
  // The surface is built on first use by the factory from CreateLazySurfaceDC. A factory that
  // answers null leaves the slot empty, so the next call tries again.
  if (!surface && lazy) surface = lazy();
  return surface;
}

Surface* Dc::Target() {
  // Only surface and memory DCs have a raster target. A memory DC draws into the surface of its
  // selected bitmap, and every other type answers null.
  if (type == Type::Surface) return SurfaceNow().get();
  if (type == Type::Memory) return st.bitmap ? st.bitmap->surface.get() : nullptr;
  return nullptr;
}

template <class T>
static void HoldOne(const std::shared_ptr<T>& o, int d) {
  // Empty slots are skipped, so a state with unset objects can be held and released without
  // checks.
  if (o) o->selected += d;
}
// Hold counts a state as one more holder of each of its objects. Every Hold must be matched by an
// Unhold of the same state, or the selected counts drift.
void Hold(const DcState& s) {
  HoldOne(s.pen, 1), HoldOne(s.brush, 1), HoldOne(s.font, 1), HoldOne(s.palette, 1), HoldOne(s.bitmap, 1);
}
void Unhold(const DcState& s) {
  HoldOne(s.pen, -1), HoldOne(s.brush, -1), HoldOne(s.font, -1), HoldOne(s.palette, -1), HoldOne(s.bitmap, -1);
}

void SetDefaults(Dc& dc) {
  // The outgoing state's holds are released before it is overwritten. The selected bitmap is
  // carried over so a memory DC keeps its target through a reset, and the rebuilt state is then
  // held once.
  Unhold(dc.st);
  std::shared_ptr<BitmapObj> bitmap = dc.st.bitmap;
  dc.st = DcState();
  dc.st.pen = StockPen(BLACK_PEN);
  dc.st.brush = StockBrush(WHITE_BRUSH);
  dc.st.font = StockFont(SYSTEM_FONT);
  dc.st.palette = StockPalette();
  dc.st.bitmap = bitmap;
  Hold(dc.st);
}

static std::shared_ptr<Dc> NewDc(Dc::Type type) {
  auto dc = std::make_shared<Dc>();
  dc->type = type;
  SetDefaults(*dc);
  return dc;
}

// The origin is where device (0,0) falls on the surface. The optional visible region is in surface
// pixels and is applied by EffectiveClip.
HDC CreateSurfaceDC(std::shared_ptr<Surface> surface, POINT origin, const std::optional<Region>& visible) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = NewDc(Dc::Type::Surface);
  dc->surface = std::move(surface);
  dc->origin = origin;
  dc->visible = visible;
  return (HDC)AddObject(dc);
}

HDC CreateLazySurfaceDC(std::function<std::shared_ptr<Surface>()> make) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = NewDc(Dc::Type::Surface);
  dc->lazy = std::move(make);
  return (HDC)AddObject(dc);
}

// Only the origin and visible region change; the drawing state and save stack are left alone.
void SetSurfaceDCVisible(HDC h, POINT origin, const std::optional<Region>& visible) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return;
  dc->origin = origin;
  dc->visible = visible;
}

void ResetDC(HDC h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return;
  // The save stack and its holds are dropped before SetDefaults, so saved copies stop counting
  // objects. Any path under construction is also discarded.
  for (auto& s : dc->saved) Unhold(s);
  dc->saved.clear();
  SetDefaults(*dc);
  dc->pathState = 0;
  dc->path = PathData();
}

bool ReleaseSurfaceDC(HDC h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  // Memory and other DCs are refused here and go through DeleteDC.
  if (!dc || dc->type != Dc::Type::Surface) return false;
  return RemoveObject((HGDIOBJ)h);
}

std::shared_ptr<Surface> SurfaceOf(HDC h, POINT* origin) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return nullptr;
  // The origin is written even when the answer is null, as long as the handle is a known DC.
  if (origin) *origin = dc->origin;
  if (dc->type == Dc::Type::Surface) return dc->SurfaceNow();
  if (dc->type == Dc::Type::Memory && dc->st.bitmap) {
    dc->st.bitmap->Pull();
    return dc->st.bitmap->surface;
  }
  return nullptr;
}

// ---- coordinates ----

static int MulDivRound(long long a, long long b, long long c) {
  // Computes a*b/c with a 64-bit product and rounds half away from zero; a zero divisor answers a
  // unchanged. For example, 7*1/2 gives q=3, r=1, and 2*1>=2 lifts it to 4, while -7*1/2 gives -4.
  if (c == 0) return (int)a;
  long long n = a * b;
  long long q = n / c, r = n % c;
  if (2 * std::llabs(r) >= std::llabs(c)) q += ((n < 0) != (c < 0)) ? -1 : 1;
  return (int)q;
}

// MM_TEXT is a pure translation; every other mode runs through the window and viewport extents.
static bool Scaled(const Dc& dc) { return dc.st.mapMode != MM_TEXT; }

POINT ToDevice(const Dc& dc, POINT p) {
  const DcState& s = dc.st;
  // Per axis, device = (logical - windowOrg) * viewportExt / windowExt + viewportOrg. For example,
  // with MM_LOMETRIC at 96 dpi (extents 254 and -96), logical y=254 maps to -96, one inch upward.
  if (!Scaled(dc)) return POINT{p.x - s.windowOrg.x + s.viewportOrg.x, p.y - s.windowOrg.y + s.viewportOrg.y};
  return POINT{MulDivRound(p.x - s.windowOrg.x, s.viewportExt.cx, s.windowExt.cx) + s.viewportOrg.x,
               MulDivRound(p.y - s.windowOrg.y, s.viewportExt.cy, s.windowExt.cy) + s.viewportOrg.y};
}

POINT ToLogical(const Dc& dc, POINT p) {
  const DcState& s = dc.st;
  // This is the inverse of ToDevice, with the extents swapped in the ratio; rounding in each
  // direction means a round trip can be off by one.
  if (!Scaled(dc)) return POINT{p.x - s.viewportOrg.x + s.windowOrg.x, p.y - s.viewportOrg.y + s.windowOrg.y};
  return POINT{MulDivRound(p.x - s.viewportOrg.x, s.windowExt.cx, s.viewportExt.cx) + s.windowOrg.x,
               MulDivRound(p.y - s.viewportOrg.y, s.windowExt.cy, s.viewportExt.cy) + s.windowOrg.y};
}

int ScaleX(const Dc& dc, int len) {
  if (!Scaled(dc)) return len;
  // Lengths are magnitudes, so abs removes the sign flip of the upward-growing metric modes.
  return std::abs(MulDivRound(len, dc.st.viewportExt.cx, dc.st.windowExt.cx));
}
int ScaleY(const Dc& dc, int len) {
  if (!Scaled(dc)) return len;
  return std::abs(MulDivRound(len, dc.st.viewportExt.cy, dc.st.windowExt.cy));
}

RECT RectToDevice(const Dc& dc, const RECT& r) {
  POINT a = ToDevice(dc, POINT{r.left, r.top});
  POINT b = ToDevice(dc, POINT{r.right, r.bottom});
  // The corners are reordered because a negative viewport extent swaps top and bottom.
  return RECT{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

// Only surface DCs have an origin; for memory DCs, device coordinates are bitmap pixels.
POINT DeviceToTarget(const Dc& dc) { return dc.type == Dc::Type::Surface ? dc.origin : POINT{0, 0}; }

// The device area in device coordinates: what "no clip region" means.
static RECT DeviceArea(Dc& dc) {
  // Printers have no surface, so their device area is the resolution from their caps.
  if (dc.printer) return RECT{0, 0, dc.printer->caps.horzRes, dc.printer->caps.vertRes};
  Surface* t = dc.Target();
  POINT o = DeviceToTarget(dc);
  if (!t) return RECT{0, 0, 0, 0};
  // The surface extent is shifted by the origin. For example, origin (10,20) on a 100x50 surface
  // gives (-10,-20,90,30) in device coordinates.
  return RECT{-o.x, -o.y, t->width - o.x, t->height - o.y};
}

// Works in surface pixels: it starts from the whole surface, intersects the visible region, then
// intersects the DC clip moved from device to surface coordinates. With no target the region is
// empty, so nothing is drawn.
Region EffectiveClip(Dc& dc) {
  Surface* t = dc.Target();
  if (!t) return Region();
  Region r(RECT{0, 0, t->width, t->height});
  POINT o = DeviceToTarget(dc);
  if (dc.type == Dc::Type::Surface && dc.visible) r = r.And(*dc.visible);
  if (dc.st.clip) {
    Region c = *dc.st.clip;
    c.Offset(o.x, o.y);
    r = r.And(c);
  }
  return r;
}

// ---- printer device caps live with the printer DCs; the screen's here ----

static int ScreenBpp() { return (int)ProfileInt("screenbpp", 24); }
static int ScreenDpi() { return (int)ProfileInt("logpixels", 96); }

int DeviceCaps(Dc& dc, int index) {
  // Screen sizes in millimetres come from pixels*254/(dpi*10). For example, 1024 pixels at 96 dpi
  // gives 260096/9600, which rounds to 271.
  if (dc.printer) return PrinterCaps(*dc.printer, index);
  int bpp = ScreenBpp();
  int w = (int)ProfileInt("screenwidth", 1024), h = (int)ProfileInt("screenheight", 768);
  int dpi = ScreenDpi();
  switch (index) {
    case DRIVERVERSION: return 0x4000;
    case TECHNOLOGY: return DT_RASDISPLAY;
    case HORZSIZE: return MulDivRound(w, 254, dpi * 10);
    case VERTSIZE: return MulDivRound(h, 254, dpi * 10);
    case HORZRES:
    case DESKTOPHORZRES: return w;
    case VERTRES:
    case DESKTOPVERTRES: return h;
    // A monochrome DC reports one bit per pixel whatever the screen depth.
    case BITSPIXEL: return dc.Mono() ? 1 : bpp;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    case NUMFONTS: return 0;
    // The palette-related answers switch on the configured depth: 8 bits or fewer count as a
    // palette device.
    case NUMCOLORS: return bpp <= 8 ? 20 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB | (bpp <= 8 ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY: return 36;
    case ASPECTXY: return 51;
    case LOGPIXELSX:
    case LOGPIXELSY: return dpi;
    case SIZEPALETTE: return bpp <= 8 ? 256 : 0;
    case NUMRESERVED: return bpp <= 8 ? 20 : 0;
    case COLORRES: return bpp <= 8 ? 18 : 24;
    case VREFRESH: return 60;
    default: return 0;
  }
}

}  // namespace wh::gdi

using namespace wh::gdi;

// Takes the global lock for the rest of the enclosing function and declares dc. It must open a
// function body, and fail is returned when the handle names no DC.
#define DC_OR(h, fail)                                 \
  std::lock_guard<std::recursive_mutex> lock_(Lock()); \
  auto dc = FindDc(h);                                 \
  if (!dc) return fail

WH_BEGIN_C

WH_EXPORT HDC WINAPI CreateCompatibleDC(HDC base) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The base DC is only checked to exist; the new DC takes nothing from it.
  if (base && !FindDc(base)) return nullptr;
  if (WhFault_Check("CreateCompatibleDC")) return nullptr;
  auto dc = NewDc(Dc::Type::Memory);
  // The bitmap slot is replaced between an Unhold and a Hold, so the stock bitmap gains one count
  // and the other objects' counts come out unchanged.
  Unhold(dc->st);
  dc->st.bitmap = StockBitmap();
  Hold(dc->st);
  return (HDC)AddObject(dc);
}

WH_EXPORT BOOL WINAPI DeleteDC(HDC h) {
  // The shared pointer keeps the DC alive after RemoveObject, so PrinterClose can run after the
  // lock is released. Selection counts are released by the destructor when the last reference
  // goes.
  std::shared_ptr<Dc> dc;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    dc = FindDc(h);
    if (!dc) return FALSE;
    // The ownership mark is cleared so the bitmap can be selected into another DC.
    if (dc->st.bitmap && dc->st.bitmap->selectedInto == h) dc->st.bitmap->selectedInto = nullptr;
    RemoveObject((HGDIOBJ)h);
  }
  if (dc->printer) PrinterClose(*dc);
  return TRUE;
}

WH_EXPORT int WINAPI SaveDC(HDC h) {
  DC_OR(h, 0);
  // The pushed copy and the live state each hold their objects. The answer is the new depth, so
  // the first save answers 1.
  dc->saved.push_back(dc->st);
  Hold(dc->st);
  return (int)dc->saved.size();
}

WH_EXPORT BOOL WINAPI RestoreDC(HDC h, int level) {
  DC_OR(h, FALSE);
  int n = (int)dc->saved.size();
  // Negative levels count back from the top. For example, with three saves, -1 becomes level 3,
  // the most recent.
  if (level < 0) level = n + 1 + level;
  if (level < 1 || level > n) return FALSE;
  std::shared_ptr<BitmapObj> oldBitmap = dc->st.bitmap;
  Unhold(dc->st);
  // The hold of saved[level-1] passes to the live state, so only entries above it are released.
  // For example, with n=3 and level 2, st takes saved[1], saved[2] is unheld, and the stack
  // shrinks to one entry.
  dc->st = dc->saved[(size_t)level - 1];
  for (int i = level; i < n; ++i) Unhold(dc->saved[(size_t)i]);
  dc->saved.resize((size_t)level - 1);
  // Bitmap ownership follows the restored state when the restore changed the selected bitmap.
  if (oldBitmap != dc->st.bitmap) {
    if (oldBitmap) oldBitmap->selectedInto = nullptr;
    if (dc->st.bitmap) dc->st.bitmap->selectedInto = h;
  }
  return TRUE;
}

WH_EXPORT int WINAPI GetDeviceCaps(HDC h, int index) {
  DC_OR(h, 0);
  return DeviceCaps(*dc, index);
}

WH_EXPORT HGDIOBJ WINAPI SelectObject(HDC h, HGDIOBJ object) {
  DC_OR(h, nullptr);
  auto o = FindObject(object);
  if (!o) return nullptr;
  // The count moves from the old object to the new one, and the answer is the previous handle or
  // null for an empty slot.
  auto swap = [&](auto& slot, auto obj) -> HGDIOBJ {
    HGDIOBJ old = slot ? slot->handle : nullptr;
    if (slot) slot->selected--;
    slot = obj;
    slot->selected++;
    return old;
  };
  switch (o->kind) {
    case Kind::Pen: return swap(dc->st.pen, std::static_pointer_cast<PenObj>(o));
    case Kind::Brush: return swap(dc->st.brush, std::static_pointer_cast<BrushObj>(o));
    case Kind::Font: return swap(dc->st.font, std::static_pointer_cast<FontObj>(o));
    case Kind::Bitmap: {
      auto bm = std::static_pointer_cast<BitmapObj>(o);
      // Bitmaps can only be selected into memory DCs; other types answer null.
      if (dc->type != Dc::Type::Memory) return nullptr;
      // Stock bitmaps may sit in several DCs at once and never record an owner.
      if (bm->selectedInto && bm->selectedInto != h && !bm->stock) return nullptr;  // one DC at a time
      if (dc->st.bitmap) dc->st.bitmap->selectedInto = nullptr;
      if (!bm->stock) bm->selectedInto = h;
      bm->Pull();
      return swap(dc->st.bitmap, bm);
    }
    // A region becomes the DC clip in device coordinates. The answer is the clip's complexity cast
    // to a handle, not a previous object.
    case Kind::Region: {
      Region* r = RegionOf((HRGN)object);
      dc->st.clip = *r;
      return (HGDIOBJ)(uintptr_t)dc->st.clip->Complexity();
    }
    default: return nullptr;
  }
}

WH_EXPORT HGDIOBJ WINAPI GetCurrentObject(HDC h, UINT type) {
  DC_OR(h, nullptr);
  // An empty slot or an unknown object type answers null.
  switch (type) {
    case OBJ_PEN: return dc->st.pen ? dc->st.pen->handle : nullptr;
    case OBJ_BRUSH: return dc->st.brush ? dc->st.brush->handle : nullptr;
    case OBJ_FONT: return dc->st.font ? dc->st.font->handle : nullptr;
    case OBJ_PAL: return dc->st.palette ? dc->st.palette->handle : nullptr;
    case OBJ_BITMAP: return dc->st.bitmap ? dc->st.bitmap->handle : nullptr;
    default: return nullptr;
  }
}

// ---- attributes ----

#define DC_SETTER(Type, Name, field, fail)         \
  WH_EXPORT Type WINAPI Set##Name(HDC h, Type v) { \
    DC_OR(h, fail);                                \
    Type old = (Type)dc->st.field;                 \
    dc->st.field = v;                              \
    return old;                                    \
  }                                                \
  WH_EXPORT Type WINAPI Get##Name(HDC h) {         \
    DC_OR(h, fail);                                \
    return (Type)dc->st.field;                     \
  }

// Each Set answers the previous value, and both halves answer fail for an unknown handle; no range
// check is made.
DC_SETTER(COLORREF, TextColor, text, CLR_INVALID)
DC_SETTER(COLORREF, BkColor, bk, CLR_INVALID)
DC_SETTER(UINT, TextAlign, align, GDI_ERROR)

// A mode attribute: Set answers the old mode, or 0 for a mode outside its
// range (the attribute is kept).
#define DC_MODE(Name, field, valid)                 \
  WH_EXPORT int WINAPI Set##Name(HDC h, int mode) { \
    DC_OR(h, 0);                                    \
    if (!(valid)) return 0;                         \
    int old = dc->st.field;                         \
    dc->st.field = mode;                            \
    return old;                                     \
  }                                                 \
  WH_EXPORT int WINAPI Get##Name(HDC h) {           \
    DC_OR(h, 0);                                    \
    return dc->st.field;                            \
  }

DC_MODE(BkMode, bkMode, mode == TRANSPARENT || mode == OPAQUE)
DC_MODE(ROP2, rop2, mode >= R2_BLACK && mode <= R2_WHITE)
DC_MODE(StretchBltMode, stretchMode, mode >= BLACKONWHITE && mode <= HALFTONE)
DC_MODE(PolyFillMode, polyFill, mode == ALTERNATE || mode == WINDING)
WH_EXPORT COLORREF WINAPI SetDCBrushColor(HDC h, COLORREF c) {
  // This colour is read in place of the brush's own colour only for brushes flagged dcBrush, as
  // RecordPath does.
  DC_OR(h, CLR_INVALID);
  COLORREF old = dc->st.dcBrush;
  dc->st.dcBrush = c;
  return old;
}
// This colour is used in place of the pen's colour only for pens flagged dcPen, as PenPaint does.
WH_EXPORT COLORREF WINAPI SetDCPenColor(HDC h, COLORREF c) {
  DC_OR(h, CLR_INVALID);
  COLORREF old = dc->st.dcPen;
  dc->st.dcPen = c;
  return old;
}
WH_EXPORT BOOL WINAPI SetBrushOrgEx(HDC h, int x, int y, LPPOINT old) {
  DC_OR(h, FALSE);
  if (old) *old = dc->st.brushOrg;
  dc->st.brushOrg = POINT{x, y};
  return TRUE;
}
// The answer is the previous extra spacing.
WH_EXPORT int WINAPI SetTextCharacterExtra(HDC h, int extra) {
  DC_OR(h, (int)0x80000000);
  int old = dc->st.charExtra;
  dc->st.charExtra = extra;
  return old;
}

// ---- mapping ----

WH_EXPORT int WINAPI SetMapMode(HDC h, int mode) {
  DC_OR(h, 0);
  // Out-of-range modes answer 0 and leave the state untouched.
  if (mode < MM_TEXT || mode > MM_ANISOTROPIC) return 0;
  int old = dc->st.mapMode;
  dc->st.mapMode = mode;
  // A printer DC answers its own dpi through DeviceCaps.
  int dpiX = DeviceCaps(*dc, LOGPIXELSX), dpiY = DeviceCaps(*dc, LOGPIXELSY);
  // Metric modes: the extents give units per inch; y grows upwards.
  int perInch = 0;
  switch (mode) {
    case MM_LOMETRIC: perInch = 254; break;
    case MM_HIMETRIC: perInch = 2540; break;
    case MM_LOENGLISH: perInch = 100; break;
    case MM_HIENGLISH: perInch = 1000; break;
    case MM_TWIPS: perInch = 1440; break;
    default: break;
  }
  if (mode == MM_TEXT) {
    dc->st.windowExt = SIZE{1, 1};
    dc->st.viewportExt = SIZE{1, 1};
  } else if (perInch) {
    // For example, MM_LOENGLISH at 96 dpi sets the window extent to 100 and the viewport extent to
    // (96,-96), so 100 logical units become 96 pixels.
    dc->st.windowExt = SIZE{perInch, perInch};
    dc->st.viewportExt = SIZE{dpiX, -dpiY};
  }
  // MM_ISOTROPIC / MM_ANISOTROPIC keep the current extents until set.
  return old;
}
WH_EXPORT int WINAPI GetMapMode(HDC h) {
  DC_OR(h, 0);
  return dc->st.mapMode;
}

// Shared by the origin setters through a member pointer. The old value is reported before the
// change, and offset adds to the current point instead of replacing it.
static BOOL SetPoint(HDC h, POINT DcState::*field, int x, int y, bool offset, LPPOINT old) {
  DC_OR(h, FALSE);
  POINT& p = dc->st.*field;
  if (old) *old = p;
  p = offset ? POINT{p.x + x, p.y + y} : POINT{x, y};
  return TRUE;
}
static BOOL GetPoint(HDC h, POINT DcState::*field, LPPOINT out) {
  DC_OR(h, FALSE);
  if (!out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
  return SetPoint(h, &DcState::windowOrg, x, y, false, old);
}
WH_EXPORT BOOL WINAPI OffsetWindowOrgEx(HDC h, int x, int y, LPPOINT old) {
  return SetPoint(h, &DcState::windowOrg, x, y, true, old);
}
WH_EXPORT BOOL WINAPI GetWindowOrgEx(HDC h, LPPOINT out) { return GetPoint(h, &DcState::windowOrg, out); }
WH_EXPORT BOOL WINAPI SetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  return SetPoint(h, &DcState::viewportOrg, x, y, false, old);
}
WH_EXPORT BOOL WINAPI OffsetViewportOrgEx(HDC h, int x, int y, LPPOINT old) {
  return SetPoint(h, &DcState::viewportOrg, x, y, true, old);
}
WH_EXPORT BOOL WINAPI GetViewportOrgEx(HDC h, LPPOINT out) { return GetPoint(h, &DcState::viewportOrg, out); }

// Isotropic mapping keeps one unit the same size on both axes: the viewport
// extent is shrunk on the axis that would stretch more.
static void FixIsotropic(DcState& s) {
  // Example: window extent (100,100) with viewport (400,200) gives sx=4 and sy=2, so cx becomes
  // lround(2*100)=200 with its sign kept. A zero window extent leaves the viewport alone.
  if (s.mapMode != MM_ISOTROPIC || !s.windowExt.cx || !s.windowExt.cy) return;
  double sx = std::fabs((double)s.viewportExt.cx / s.windowExt.cx);
  double sy = std::fabs((double)s.viewportExt.cy / s.windowExt.cy);
  if (sx > sy) {
    int v = (int)std::lround(sy * std::abs(s.windowExt.cx));
    s.viewportExt.cx = (s.viewportExt.cx * s.windowExt.cx < 0) ? -v : v;
  } else if (sy > sx) {
    int v = (int)std::lround(sx * std::abs(s.windowExt.cy));
    s.viewportExt.cy = (s.viewportExt.cy * s.windowExt.cy < 0) ? -v : v;
  }
}

static BOOL SetExt(HDC h, SIZE DcState::*field, int x, int y, LPSIZE old) {
  DC_OR(h, FALSE);
  SIZE& s = dc->st.*field;
  if (old) *old = s;
  if (dc->st.mapMode != MM_ISOTROPIC && dc->st.mapMode != MM_ANISOTROPIC) return TRUE;  // fixed in the other modes
  // Zero is refused because the extents are divisors in ToDevice and ToLogical. The isotropic fix
  // runs after each call, so setting the window extent after the viewport extent can shrink the
  // viewport again.
  if (x == 0 || y == 0) return FALSE;
  s = SIZE{x, y};
  FixIsotropic(dc->st);
  return TRUE;
}
static BOOL GetExt(HDC h, SIZE DcState::*field, LPSIZE out) {
  DC_OR(h, FALSE);
  if (!out) return FALSE;
  *out = dc->st.*field;
  return TRUE;
}
WH_EXPORT BOOL WINAPI SetWindowExtEx(HDC h, int x, int y, LPSIZE old) {
  return SetExt(h, &DcState::windowExt, x, y, old);
}
WH_EXPORT BOOL WINAPI SetViewportExtEx(HDC h, int x, int y, LPSIZE old) {
  return SetExt(h, &DcState::viewportExt, x, y, old);
}
WH_EXPORT BOOL WINAPI GetWindowExtEx(HDC h, LPSIZE out) { return GetExt(h, &DcState::windowExt, out); }
WH_EXPORT BOOL WINAPI GetViewportExtEx(HDC h, LPSIZE out) { return GetExt(h, &DcState::viewportExt, out); }

// Points are converted in place. A null array with a zero count succeeds, and a count of zero or
// less changes nothing.
WH_EXPORT BOOL WINAPI DPtoLP(HDC h, LPPOINT points, int count) {
  DC_OR(h, FALSE);
  if (!points && count) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = ToLogical(*dc, points[i]);
  return TRUE;
}
WH_EXPORT BOOL WINAPI LPtoDP(HDC h, LPPOINT points, int count) {
  DC_OR(h, FALSE);
  if (!points && count) return FALSE;
  for (int i = 0; i < count; ++i) points[i] = ToDevice(*dc, points[i]);
  return TRUE;
}
WH_EXPORT BOOL WINAPI GetDCOrgEx(HDC h, LPPOINT out) {
  DC_OR(h, FALSE);
  if (!out) return FALSE;
  *out = DeviceToTarget(*dc);
  return TRUE;
}

// ---- clipping ----

static int ClipResult(Dc& dc) {
  // No clip at all counts as one simple region, the whole device.
  if (!dc.st.clip) return SIMPLEREGION;
  return dc.st.clip->Complexity();
}

WH_EXPORT int WINAPI ExtSelectClipRgn(HDC h, HRGN region, int mode) {
  DC_OR(h, ERROR);
  // A null region is accepted only with RGN_COPY, and it removes the clip.
  if (!region) {
    if (mode != RGN_COPY) return ERROR;
    dc->st.clip.reset();
    return SIMPLEREGION;
  }
  Region* r = RegionOf(region);
  if (!r || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  if (mode == RGN_COPY) {
    dc->st.clip = *r;
  } else {
    // With no clip yet, combining starts from the whole device area. RGN_DIFF then cuts a hole in
    // everything rather than yielding nothing. The region is taken as already in device
    // coordinates.
    Region current = dc->st.clip ? *dc->st.clip : Region(DeviceArea(*dc));
    dc->st.clip = Region::Combine(current, *r, mode);
  }
  return ClipResult(*dc);
}

WH_EXPORT int WINAPI SelectClipRgn(HDC h, HRGN region) { return ExtSelectClipRgn(h, region, RGN_COPY); }

WH_EXPORT int WINAPI IntersectClipRect(HDC h, int left, int top, int right, int bottom) {
  DC_OR(h, ERROR);
  // The rectangle is converted from logical to device coordinates; with no clip it becomes the
  // clip on its own.
  Region r(RectToDevice(*dc, RECT{left, top, right, bottom}));
  dc->st.clip = dc->st.clip ? dc->st.clip->And(r) : r;
  return ClipResult(*dc);
}

WH_EXPORT int WINAPI ExcludeClipRect(HDC h, int left, int top, int right, int bottom) {
  DC_OR(h, ERROR);
  Region r(RectToDevice(*dc, RECT{left, top, right, bottom}));
  // With no clip, the rectangle is cut out of the whole device area.
  Region current = dc->st.clip ? *dc->st.clip : Region(DeviceArea(*dc));
  dc->st.clip = current.Diff(r);
  return ClipResult(*dc);
}

WH_EXPORT int WINAPI OffsetClipRgn(HDC h, int dx, int dy) {
  DC_OR(h, ERROR);
  // Without a clip there is nothing to move, and the answer is SIMPLEREGION.
  if (dc->st.clip) dc->st.clip->Offset(ScaleX(*dc, dx), ScaleY(*dc, dy));
  return ClipResult(*dc);
}

// The clip box is in logical coordinates: the smallest rectangle around
// what drawing can reach.
WH_EXPORT int WINAPI GetClipBox(HDC h, LPRECT out) {
  DC_OR(h, ERROR);
  if (!out) return ERROR;
  Region eff;
  // Raster DCs use the effective clip moved back from surface to device coordinates. Other DCs
  // intersect the device area with the DC clip.
  if (dc->Raster()) {
    eff = EffectiveClip(*dc);
    POINT o = DeviceToTarget(*dc);
    eff.Offset(-o.x, -o.y);
  } else {
    eff = Region(DeviceArea(*dc));
    if (dc->st.clip) eff = eff.And(*dc->st.clip);
  }
  RECT b = eff.Box();
  // The corners are converted separately and reordered because a flipped axis swaps them.
  POINT a = ToLogical(*dc, POINT{b.left, b.top}), c = ToLogical(*dc, POINT{b.right, b.bottom});
  *out = RECT{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
  return eff.Complexity();
}

WH_EXPORT int WINAPI GetClipRgn(HDC h, HRGN out) {
  DC_OR(h, -1);
  Region* r = RegionOf(out);
  if (!r) return -1;
  // Without a clip, the answer is 0 and the out region is left as it was.
  if (!dc->st.clip) return 0;
  *r = *dc->st.clip;
  return 1;
}

WH_EXPORT BOOL WINAPI PtVisible(HDC h, int x, int y) {
  DC_OR(h, FALSE);
  POINT p = ToDevice(*dc, POINT{x, y});
  // Non-raster DCs test only the DC clip; raster DCs test the effective clip in surface pixels.
  if (!dc->Raster()) return !dc->st.clip || dc->st.clip->Contains(p.x, p.y);
  POINT o = DeviceToTarget(*dc);
  return EffectiveClip(*dc).Contains(p.x + o.x, p.y + o.y);
}

WH_EXPORT BOOL WINAPI RectVisible(HDC h, const RECT* rect) {
  DC_OR(h, FALSE);
  if (!rect) return FALSE;
  RECT d = RectToDevice(*dc, *rect);
  if (!dc->Raster()) return !dc->st.clip || dc->st.clip->Intersects(d);
  POINT o = DeviceToTarget(*dc);
  // The device rectangle is moved to surface pixels to match EffectiveClip.
  d.left += o.x, d.right += o.x, d.top += o.y, d.bottom += o.y;
  return EffectiveClip(*dc).Intersects(d);
}

WH_END_C
