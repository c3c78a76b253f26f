// The raster core: colours to pixels, binary raster operations, brushes as
// pixel sources and painting a region through the DC's clip.
#include <algorithm>

#include "gdi_objects.h"

namespace wh::gdi {

// Bitwise on 24-bit pixels; the ~ operations set the top byte, which the final mask clears.
// R2_COPYPEN and unknown codes give the pen. For example, R2_XORPEN with pen 0xFFFFFF over
// 0x123456 gives 0xEDCBA9.
uint32_t Mix(int rop2, uint32_t p, uint32_t d) {
  uint32_t r;
  switch (rop2) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: r = p; break;
  }
  return r & 0xFFFFFF;
}

COLORREF ResolveColor(Dc& dc, COLORREF c) {
  // The low 16 bits index the DC's palette, or the stock palette if none is selected. An index
  // past the end falls back to entry 0, and an empty palette gives black. Other flags, PALETTERGB
  // included, just lose the top byte.
  if ((c & 0xFF000000) == 0x01000000) {  // PALETTEINDEX
    const auto& e = dc.st.palette ? dc.st.palette->entries : StockPalette()->entries;
    WORD i = (WORD)(c & 0xFFFF);
    if (i >= e.size()) i = 0;
    return e.empty() ? 0 : RGB(e[i].peRed, e[i].peGreen, e[i].peBlue);
  }
  return c & 0xFFFFFF;
}

uint32_t NearestMono(uint32_t p) {
  int sum = (int)((p >> 16) & 0xFF) + (int)((p >> 8) & 0xFF) + (int)(p & 0xFF);
  // The threshold is half of 765, the highest channel sum: 0x808080 (sum 384) becomes white and
  // 0x7F7F7F (sum 381) becomes black.
  return sum >= 383 ? 0xFFFFFF : 0;  // the nearer of black and white
}

uint32_t ToTargetPixel(Dc& dc, COLORREF color) {
  uint32_t p = ToPixel(ResolveColor(dc, color));
  return dc.Mono() ? NearestMono(p) : p;
}

// Hatch patterns, 8 x 8, one bit per pixel, most significant bit left.
static const BYTE kHatch[6][8] = {
    {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00},  // horizontal
    {0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08, 0x08},  // vertical
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},  // forward diagonal
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},  // backward diagonal
    {0x08, 0x08, 0x08, 0x08, 0xFF, 0x08, 0x08, 0x08},  // cross
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},  // diagonal cross
};

static int Mod(int a, int m) {
  int r = a % m;
  return r < 0 ? r + m : r;
}

bool Paint::At(int x, int y, uint32_t& p) const {
  if (none) return false;
  if (solid) {
    p = pixel;
    return true;
  }
  // Coordinates are taken relative to the brush origin. Mod keeps negative offsets in range, so
  // the pattern tiles without a seam left of and above the origin.
  int px = x - orgX, py = y - orgY;
  if (brush->style == BS_HATCHED) {
    // Row py%8, with bit 7-px%8, so the most significant bit is leftmost. For example, the
    // vertical hatch 0x08 is on where px%8 == 4.
    bool on = (kHatch[brush->hatch][Mod(py, 8)] >> (7 - Mod(px, 8))) & 1;
    if (on) {
      p = fore;
      return true;
    }
    if (hatchTransparent) return false;
    p = back;
    return true;
  }
  const Surface& s = *brush->pattern;
  if (s.width <= 0 || s.height <= 0) return false;
  uint32_t v = s.Get(Mod(px, s.width), Mod(py, s.height));
  // In a mono pattern, a nonzero (white) pixel takes the background colour and a zero pixel takes
  // the text colour.
  if (brush->monoPattern) v = v ? back : fore;
  p = v;
  return true;
}

Paint SolidPaint(Dc& dc, COLORREF color) {
  Paint pt;
  pt.pixel = ToTargetPixel(dc, color);
  return pt;
}

Paint BrushPaint(Dc& dc, const BrushObj* b) {
  Paint pt;
  if (!b || b->style == BS_NULL) {
    pt.none = true;
    return pt;
  }
  if (b->style == BS_SOLID) return SolidPaint(dc, b->dcBrush ? dc.st.dcBrush : b->color);
  pt.solid = false;
  pt.brush = b;
  POINT o = DeviceToTarget(dc);
  // The brush origin is in device units, so it is shifted by the same offset as the painted
  // region; the pattern then lines up with target pixels.
  pt.orgX = o.x + dc.st.brushOrg.x;
  pt.orgY = o.y + dc.st.brushOrg.y;
  if (b->style == BS_HATCHED) {
    pt.fore = ToTargetPixel(dc, b->color);
    pt.back = ToTargetPixel(dc, dc.st.bk);
    pt.hatchTransparent = dc.st.bkMode == TRANSPARENT;
  } else {
    // A monochrome pattern takes the text colour for 0 and the background colour for 1.
    pt.fore = ToTargetPixel(dc, dc.st.text);
    pt.back = ToTargetPixel(dc, dc.st.bk);
    if (!b->pattern) pt.none = true;
  }
  return pt;
}

void PaintRegion(Dc& dc, const Region& deviceRegion, const Paint& paint, int rop2) {
  Surface* t = dc.Target();
  if (!t || paint.none || deviceRegion.Empty()) return;
  // The region is moved into target pixels before it is clipped, because EffectiveClip is in
  // target coordinates.
  Region r = deviceRegion;
  POINT o = DeviceToTarget(dc);
  r.Offset(o.x, o.y);
  r = r.And(EffectiveClip(dc));
  for (const RECT& q : r.Rects()) {
    for (int y = q.top; y < q.bottom; ++y) {
      uint32_t* row = t->Row(y);
      // A solid colour (most of what windows paint) needs no look at the brush per pixel.
      if (paint.solid && rop2 == R2_COPYPEN) {
        std::fill(row + q.left, row + q.right, paint.pixel & 0xFFFFFF);
        continue;
      }
      if (paint.solid) {
        for (int x = q.left; x < q.right; ++x) row[x] = Mix(rop2, paint.pixel, row[x]);
        continue;
      }
      for (int x = q.left; x < q.right; ++x) {
        uint32_t p;
        if (paint.At(x, y, p)) row[x] = Mix(rop2, p, row[x]);
      }
    }
  }
}

// Spans are copied in one colour with no ROP2. Each span is clipped against each clip rectangle on
// its row, so no region is built from them.
void PaintSpans(Dc& dc, const std::vector<std::array<int, 3>>& spans, COLORREF color) {
  Surface* t = dc.Target();
  if (!t || spans.empty()) return;
  const uint32_t pixel = SolidPaint(dc, color).pixel & 0xFFFFFF;
  POINT o = DeviceToTarget(dc);
  Region clip = EffectiveClip(dc);
  for (const auto& [y, x0, x1] : spans) {
    int ty = y + o.y;
    for (const RECT& q : clip.Rects()) {
      if (ty < q.top || ty >= q.bottom) continue;
      int from = std::max<int>(x0 + o.x, q.left), to = std::min<int>(x1 + o.x, q.right);
      if (from < to) std::fill(t->Row(ty) + from, t->Row(ty) + to, pixel);
    }
  }
}

// Call before reading a memory DC's bitmap, so a DIB section's directly written bits reach the
// surface.
void Prepare(Dc& dc) {
  if (dc.type == Dc::Type::Memory && dc.st.bitmap) dc.st.bitmap->Pull();
}

// Call after drawing, so a DIB section's own bits receive what GDI painted.
void Touched(Dc& dc) {
  if (dc.type == Dc::Type::Memory && dc.st.bitmap) dc.st.bitmap->Push();
}

}  // namespace wh::gdi
