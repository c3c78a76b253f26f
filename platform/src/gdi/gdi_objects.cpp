// The GDI object table, stock objects, pens, brushes, system colours and the
// generic object calls (SelectObject, DeleteObject, GetObject).
#include <cstring>
#include <unordered_map>

#include "gdi_objects.h"
#include "gdi_text.h"
#include "winhost/user.h"

namespace wh::gdi {

namespace {
// Keyed by the 32-bit handle value. The map is allocated once and never deleted, so calls made
// while static objects are being destroyed still find it.
std::unordered_map<uint32_t, std::shared_ptr<GdiObject>>& Table() {
  static auto* t = new std::unordered_map<uint32_t, std::shared_ptr<GdiObject>>();
  return *t;
}
// GDI handles live in their own range, apart from kernel and window handles.
uint32_t g_next = 0x00A00004;
}  // namespace

// Recursive, because a call holding the lock often calls another function that takes it again. For
// example, GetSysColorBrush holds it while MakeStock calls AddObject and SysColor locks too. Like
// the table, it is never destroyed.
std::recursive_mutex& Lock() {
  static auto* m = new std::recursive_mutex();
  return *m;
}

// Handles step by 4 from the starting value, so each one is a multiple of 4 and a removed handle
// is not handed out again. The object records its own handle before it enters the table.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  uint32_t h = g_next;
  g_next += 4;
  object->handle = (HGDIOBJ)(uintptr_t)h;
  Table()[h] = std::move(object);
  return (HGDIOBJ)(uintptr_t)h;
}

// A value wider than 32 bits cannot be a key, and is refused rather than truncated, which could
// alias another handle. The returned shared_ptr keeps the object alive even if it is deleted
// later.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if ((uintptr_t)h > 0xFFFFFFFFu) return nullptr;
  auto it = Table().find((uint32_t)(uintptr_t)h);
  return it == Table().end() ? nullptr : it->second;
}

// `dead` is declared before the guard, so it is destroyed after the lock is released. The object's
// destructor therefore runs outside the lock, while the erase itself happens under it.
bool RemoveObject(HGDIOBJ h) {
  std::shared_ptr<GdiObject> dead;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto it = Table().find((uint32_t)(uintptr_t)h);
  if (it == Table().end()) return false;
  dead = std::move(it->second);
  Table().erase(it);
  return true;
}

// The dynamic cast gives null for a handle of any other kind.
std::shared_ptr<Dc> FindDc(HDC h) { return Find<Dc>((HGDIOBJ)h); }

// ---- stock objects ----

template <class T>
static std::shared_ptr<T> MakeStock(std::shared_ptr<T> o) {
  // Marked stock before it is added, so DeleteObject answers TRUE without removing it and
  // WhGdi_LiveObjects does not count it.
  o->stock = true;
  AddObject(o);
  return o;
}

static std::shared_ptr<BrushObj> NewBrush(UINT style, COLORREF color, int hatch) {
  auto b = std::make_shared<BrushObj>();
  b->style = style;
  // The mask keeps RGB and the PALETTEINDEX/PALETTERGB flag bits (0x01/0x02 in the top byte) and
  // drops anything higher. ResolveColor reduces them to RGB when painting.
  b->color = color & 0x03FFFFFF;
  b->hatch = hatch;
  return b;
}

static std::shared_ptr<PenObj> NewPen(UINT style, int width, COLORREF color) {
  auto p = std::make_shared<PenObj>();
  p->style = style;
  p->width = width;
  p->color = color & 0x03FFFFFF;
  return p;
}

namespace {
struct Stock {
  std::shared_ptr<GdiObject> objects[20];
  std::shared_ptr<BitmapObj> bitmap;
  Stock() {
    static const COLORREF brushColors[] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000};
    // Relies on the stock brush indexes WHITE_BRUSH (0) through BLACK_BRUSH (4) being consecutive,
    // matching brushColors in order.
    for (int i = 0; i <= BLACK_BRUSH; ++i) objects[i] = MakeStock(NewBrush(BS_SOLID, brushColors[i], 0));
    objects[NULL_BRUSH] = MakeStock(NewBrush(BS_NULL, 0, 0));
    objects[WHITE_PEN] = MakeStock(NewPen(PS_SOLID, 1, 0xFFFFFF));
    objects[BLACK_PEN] = MakeStock(NewPen(PS_SOLID, 1, 0));
    objects[NULL_PEN] = MakeStock(NewPen(PS_NULL, 1, 0));
    auto dcBrush = NewBrush(BS_SOLID, 0xFFFFFF, 0);
    // The flag makes BrushPaint take the DC's dcBrush colour instead of this object's colour. The
    // DC pen is flagged the same way for dcPen.
    dcBrush->dcBrush = true;
    objects[DC_BRUSH] = MakeStock(dcBrush);
    auto dcPen = NewPen(PS_SOLID, 1, 0);
    dcPen->dcPen = true;
    objects[DC_PEN] = MakeStock(dcPen);
    auto pal = std::make_shared<PaletteObj>();
    // The 20 static colours of the system palette.
    static const BYTE sys[20][3] = {{0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128},   {0, 128, 128},   {192, 192, 192},
                                    {192, 220, 192}, {166, 202, 240}, {255, 251, 240}, {160, 160, 164},
                                    {128, 128, 128}, {255, 0, 0},     {0, 255, 0},     {255, 255, 0},
                                    {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    for (auto& c : sys) pal->entries.push_back(PALETTEENTRY{c[0], c[1], c[2], 0});
    objects[DEFAULT_PALETTE] = MakeStock(pal);
    auto bm = std::make_shared<BitmapObj>();
    // A 1x1 monochrome bitmap filled with 0.
    bm->surface = SurfaceCreate(1, 1, 0);
    bm->bpp = 1;
    bitmap = MakeStock(bm);
  }
};
// Built on first use (function-local static initialisation is thread-safe) and never destroyed.
// Its constructor registers every stock object through AddObject.
Stock& TheStock() {
  static auto* s = new Stock();
  return *s;
}
}  // namespace

// static_pointer_cast does no check, so the caller must pass an index whose slot holds a pen
// (StockPen) or a brush (StockBrush).
std::shared_ptr<PenObj> StockPen(int index) { return std::static_pointer_cast<PenObj>(TheStock().objects[index]); }
std::shared_ptr<BrushObj> StockBrush(int index) {
  return std::static_pointer_cast<BrushObj>(TheStock().objects[index]);
}
std::shared_ptr<PaletteObj> StockPalette() {
  return std::static_pointer_cast<PaletteObj>(TheStock().objects[DEFAULT_PALETTE]);
}
std::shared_ptr<BitmapObj> StockBitmap() { return TheStock().bitmap; }

// ---- system colours ----

namespace {
// The classic Windows scheme.
const COLORREF kClassic[31] = {0xC0C0C0, 0x808000, 0x800000, 0x808080, 0xC0C0C0, 0xFFFFFF, 0x000000, 0x000000,
                               0x000000, 0xFFFFFF, 0xC0C0C0, 0xC0C0C0, 0x808080, 0x800000, 0xFFFFFF, 0xC0C0C0,
                               0x808080, 0x808080, 0x000000, 0xC0C0C0, 0xFFFFFF, 0x000000, 0xC0C0C0, 0x000000,
                               0xE1FFFF, 0xB5B5B5, 0xFF0000, 0xD08410, 0xB5B5B5, 0x800000, 0xC0C0C0};
// Explicit overrides from SetSys, a flag per index saying whether one is set, and brushes made on
// demand by GetSysColorBrush. All are zero-initialised.
COLORREF g_sys[31];
bool g_sysSet[31];
std::shared_ptr<BrushObj> g_sysBrush[31];
}  // namespace

COLORREF SysColor(int index) {
  if (index < 0 || index >= 31) return 0;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // The lookup order is: an explicit override, then the profile, then the classic table. The
  // profile is read on every call and not cached.
  if (g_sysSet[index]) return g_sys[index];
  // A profile key "syscolor<index>" (0xBBGGRR) scripts the colour for the machine.
  std::string v = ProfileGet("syscolor" + std::to_string(index), "");
  // strtoul with base 0 accepts hex or decimal. For example "0x808080" gives 0x808080, and "255"
  // gives 0xFF (red). The result is masked to 24 bits.
  if (!v.empty()) return (COLORREF)strtoul(v.c_str(), nullptr, 0) & 0xFFFFFF;
  return kClassic[index];
}

static void SetSys(int index, COLORREF color) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  g_sys[index] = color & 0xFFFFFF;
  g_sysSet[index] = true;
  // The existing brush is recoloured in place, so a handle already returned by GetSysColorBrush
  // keeps working and paints the new colour.
  if (g_sysBrush[index]) g_sysBrush[index]->color = color & 0xFFFFFF;
}

}  // namespace wh::gdi

using namespace wh::gdi;

WH_BEGIN_C

WH_EXPORT DWORD WINAPI GetSysColor(int index) { return SysColor(index); }

WH_EXPORT HBRUSH WINAPI GetSysColorBrush(int index) {
  if (index < 0 || index >= 31) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Made once per index as a stock object, so DeleteObject never frees it. Its colour is refreshed
  // on each call, which picks up profile changes as well as overrides.
  if (!g_sysBrush[index]) g_sysBrush[index] = MakeStock(NewBrush(BS_SOLID, SysColor(index), 0));
  g_sysBrush[index]->color = SysColor(index);
  return (HBRUSH)g_sysBrush[index]->handle;
}

WH_EXPORT void WINAPI WhGdi_SetSysColor(int index, COLORREF color) {
  // Out-of-range indexes are ignored, and no WM_SYSCOLORCHANGE is sent here, unlike SetSysColors.
  if (index >= 0 && index < 31) SetSys(index, color);
}

static BOOL CALLBACK SysColorNotify(HWND window, LPARAM) {
  SendMessageA(window, WM_SYSCOLORCHANGE, 0, 0);
  return TRUE;
}

WH_EXPORT BOOL WINAPI SetSysColors(int count, const INT* indexes, const COLORREF* colors) {
  // A count of 0 with null arrays is accepted. Invalid indexes are skipped one by one rather than
  // failing the call.
  if (count < 0 || (count && (!indexes || !colors))) return FALSE;
  for (int i = 0; i < count; ++i)
    if (indexes[i] >= 0 && indexes[i] < 31) SetSys(indexes[i], colors[i]);
  // Only after every colour is set does each top-level window get WM_SYSCOLORCHANGE, sent
  // synchronously, so handlers see the complete new scheme.
  EnumWindows(SysColorNotify, 0);
  return TRUE;
}

WH_EXPORT HGDIOBJ WINAPI GetStockObject(int index) {
  // The font range OEM_FIXED_FONT..DEFAULT_GUI_FONT contains DEFAULT_PALETTE, which lives in the
  // stock array, so it is excluded here. Other indexes below 20 whose slot was never filled give
  // nullptr.
  if (index >= OEM_FIXED_FONT && index <= DEFAULT_GUI_FONT && index != DEFAULT_PALETTE) {
    auto f = StockFont(index);
    return f ? f->handle : nullptr;
  }
  if (index < 0 || index >= 20) return nullptr;
  auto& o = TheStock().objects[index];
  return o ? o->handle : nullptr;
}

// ---- pens and brushes ----

WH_EXPORT HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  // Styles outside 0..PS_INSIDEFRAME fail. A width of 0 or below becomes 1.
  if (style < PS_SOLID || style > PS_INSIDEFRAME) return nullptr;
  // Styled pens are one pixel wide; wider ones draw solid, as on Windows.
  if (width > 1 && style >= PS_DASH && style <= PS_DASHDOTDOT) style = PS_SOLID;
  // For example, CreatePen(PS_DASH, 3, c) makes a solid pen 3 wide.
  return (HPEN)AddObject(NewPen((UINT)style, width < 1 ? 1 : width, color));
}

WH_EXPORT HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return nullptr;
  // Only lopnWidth.x is a width; y is not read.
  return CreatePen((int)pen->lopnStyle, pen->lopnWidth.x, pen->lopnColor);
}

WH_EXPORT HPEN WINAPI ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount,
                                   const DWORD* styles) {
  if (!brush) return nullptr;
  auto p = NewPen(style, width < 1 ? 1 : (int)width, brush->lbColor);
  // The full style (end cap, join and type bits) is stored. Only a dash kind beyond PS_INSIDEFRAME
  // is replaced by PS_SOLID, and the other bits are kept.
  if ((style & PS_STYLE_MASK) > PS_INSIDEFRAME) p->style = (style & ~PS_STYLE_MASK) | PS_SOLID;
  return (HPEN)AddObject(p);
}

WH_EXPORT HBRUSH WINAPI CreateSolidBrush(COLORREF color) { return (HBRUSH)AddObject(NewBrush(BS_SOLID, color, 0)); }

WH_EXPORT HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  // The range check also keeps Paint::At's lookup into its six hatch rows in bounds.
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return nullptr;
  return (HBRUSH)AddObject(NewBrush(BS_HATCHED, color, hatch));
}

WH_EXPORT HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
  // The lock is held from lookup to copy, so the bitmap cannot be deleted or redrawn in between.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto bm = Find<BitmapObj>(bitmap);
  if (!bm) return nullptr;
  // Pull first, so bits written directly into a DIB section are in the surface. The pixels are
  // then copied, so later drawing on the bitmap does not change the brush.
  bm->Pull();
  auto b = NewBrush(BS_PATTERN, 0, 0);
  b->pattern = std::make_shared<Surface>(*bm->surface);
  b->monoPattern = bm->Mono();
  b->patternBitmap = bitmap;
  return (HBRUSH)AddObject(b);
}

WH_EXPORT HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // BS_NULL returns the shared stock brush, so deleting the result is a no-op. BS_PATTERN takes
    // its bitmap handle from lbHatch, and any other style fails.
    case BS_NULL: return (HBRUSH)GetStockObject(NULL_BRUSH);
    case BS_HATCHED: return CreateHatchBrush((int)lb->lbHatch, lb->lbColor);
    case BS_PATTERN: return CreatePatternBrush((HBITMAP)lb->lbHatch);
    default: return nullptr;
  }
}

// ---- generic object calls ----

WH_EXPORT DWORD WINAPI GetObjectType(HGDIOBJ h) {
  auto o = FindObject(h);
  if (!o) return 0;
  switch (o->kind) {
    case Kind::Pen: return OBJ_PEN;
    case Kind::Brush: return OBJ_BRUSH;
    case Kind::Font: return OBJ_FONT;
    case Kind::Bitmap: return OBJ_BITMAP;
    case Kind::Palette: return OBJ_PAL;
    case Kind::Region: return OBJ_REGION;
    // Memory DCs answer OBJ_MEMDC and every other DC type answers OBJ_DC. Icons and unknown
    // handles answer 0.
    case Kind::Dc: return static_cast<Dc&>(*o).type == Dc::Type::Memory ? OBJ_MEMDC : OBJ_DC;
    default: return 0;
  }
}

WH_EXPORT BOOL WINAPI DeleteObject(HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto o = FindObject(h);
  // DCs and icons are refused here. The lock spans the check of `selected` and the removal, so a
  // selection cannot slip in between.
  if (!o || o->kind == Kind::Dc || o->kind == Kind::Icon) return FALSE;
  if (o->stock) return TRUE;  // stock objects are shared and stay
  // An object still selected into a DC is not deleted.
  if (o->selected > 0) return FALSE;
  return RemoveObject(h);
}

WH_EXPORT int WINAPI GetObjectA(HGDIOBJ h, int size, LPVOID out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto o = FindObject(h);
  if (!o) return 0;
  // With a null buffer it returns the full size needed. Otherwise it copies min(size, n) bytes and
  // returns that count, and a size of 0 or below copies nothing.
  auto put = [&](const void* data, int n) {
    if (!out) return n;
    int m = size < n ? size : n;
    if (m <= 0) return 0;
    std::memcpy(out, data, (size_t)m);
    return m;
  };
  switch (o->kind) {
    case Kind::Pen: {
      auto& p = static_cast<PenObj&>(*o);
      LOGPEN lp{p.style & PS_STYLE_MASK, POINT{p.width, 0}, p.color};
      return put(&lp, sizeof lp);
    }
    case Kind::Brush: {
      auto& b = static_cast<BrushObj&>(*o);
      // lbHatch carries the pattern's bitmap handle, mirroring how CreateBrushIndirect reads it.
      LOGBRUSH lb{b.style, b.color, b.style == BS_PATTERN ? (ULONG_PTR)b.patternBitmap : (ULONG_PTR)b.hatch};
      return put(&lb, sizeof lb);
    }
    case Kind::Bitmap: {
      auto& b = static_cast<BitmapObj&>(*o);
      BITMAP bm{};
      bm.bmWidth = b.surface->width;
      bm.bmHeight = b.surface->height;
      bm.bmPlanes = 1;
      bm.bmBitsPixel = (WORD)(b.dib ? b.header.biBitCount : b.bpp);
      // Non-DIB rows are rounded up to whole 16-bit words. For example, width 10 at 1 bpp gives
      // (10+15)/16*2 = 2 bytes, and width 3 at 32 bpp gives 12.
      bm.bmWidthBytes = b.dib ? b.Stride() : ((bm.bmWidth * bm.bmBitsPixel + 15) / 16) * 2;
      bm.bmBits = b.dib ? b.bits : nullptr;
      // A DIB section returns a full DIBSECTION only when the buffer can hold one; a smaller
      // buffer gets just the BITMAP.
      if (b.dib && out && size >= (int)sizeof(DIBSECTION)) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih = b.header;
        std::memcpy(ds.dsBitfields, b.masks, sizeof ds.dsBitfields);
        return put(&ds, sizeof ds);
      }
      return put(&bm, sizeof bm);
    }
    case Kind::Palette: {
      // A palette reports only its entry count, as a WORD.
      WORD n = (WORD) static_cast<PaletteObj&>(*o).entries.size();
      return put(&n, sizeof n);
    }
    case Kind::Font: {
      LOGFONTA lf = FontLogA(static_cast<FontObj&>(*o));
      return put(&lf, sizeof lf);
    }
    default: return 0;
  }
}

WH_EXPORT int WINAPI GetObjectW(HGDIOBJ h, int size, LPVOID out) {
  auto o = FindObject(h);
  // Fonts return the stored LOGFONTW as is, without conversion. Every other kind answers exactly
  // as GetObjectA does.
  if (o && o->kind == Kind::Font) {
    LOGFONTW lf = static_cast<FontObj&>(*o).lf;
    if (!out) return sizeof lf;
    int m = size < (int)sizeof lf ? size : (int)sizeof lf;
    if (m <= 0) return 0;
    std::memcpy(out, &lf, (size_t)m);
    return m;
  }
  return GetObjectA(h, size, out);
}

WH_EXPORT BOOL WINAPI UnrealizeObject(HGDIOBJ h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto o = FindObject(h);
  if (!o) return FALSE;
  // Only palettes change: they lose their realized flag. Any other valid handle still answers
  // TRUE.
  if (o->kind == Kind::Palette) static_cast<PaletteObj&>(*o).realized = false;
  return TRUE;
}

WH_EXPORT int WINAPI WhGdi_LiveObjects(void) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  int n = 0;
  // Counts every non-stock entry, including DCs and regions. System-colour brushes are stock and
  // are not counted.
  for (auto& [h, o] : Table())
    if (!o->stock) ++n;
  return n;
}

WH_END_C
