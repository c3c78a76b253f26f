// Block transfers: BitBlt, StretchBlt and PatBlt with the ROP3 codes and the
// monochrome/colour conversions, the DIB-to-device calls and single pixels.
#include <algorithm>
#include <cstring>

#include "gdi_bitmap.h"
#include "gdi_printer.h"

namespace wh::gdi {

// A ROP3 code's byte: bit (P << 2 | S << 1 | D) of it gives the result bit.
static uint32_t Rop3(BYTE code, uint32_t p, uint32_t s, uint32_t d) {
  // Frequent codes are computed directly. For the rest, each set bit b of the code ORs in the bits
  // where P, S and D equal b's three bits, which works on all 24 colour bits at once. Masking to
  // 24 bits drops what ~ sets in the top byte.
  uint32_t r;
  switch (code) {
    case 0x00: r = 0; break;
    case 0xFF: r = 0xFFFFFF; break;
    case 0xCC: r = s; break;
    case 0x88: r = s & d; break;
    case 0xEE: r = s | d; break;
    case 0x66: r = s ^ d; break;
    case 0x44: r = s & ~d; break;
    case 0x33: r = ~s; break;
    case 0x11: r = ~(s | d); break;
    case 0xC0: r = p & s; break;
    case 0xBB: r = ~s | d; break;
    case 0xF0: r = p; break;
    case 0x5A: r = p ^ d; break;
    case 0x55: r = ~d; break;
    default:
      r = 0;
      for (int b = 0; b < 8; ++b)
        if (code >> b & 1) r |= ((b & 4) ? p : ~p) & ((b & 2) ? s : ~s) & ((b & 1) ? d : ~d);
      break;
  }
  return r & 0xFFFFFF;
}
// The result depends on S when flipping S changes it. Bits 0, 1, 4 and 5 (0x33) have S = 0, and
// code >> 2 brings their S = 1 partners onto them. For 0xF0, (0x3C ^ 0xF0) & 0x33 = 0, so no
// source is used.
static bool UsesSource(BYTE code) { return (((code >> 2) ^ code) & 0x33) != 0; }
// Same test for P: bits 0 to 3 have P = 0, and code >> 4 brings their partners onto them. For
// 0xCC, (0x0C ^ 0xCC) & 0x0F = 0, so no pattern is used.
static bool UsesPattern(BYTE code) { return (((code >> 4) ^ code) & 0x0F) != 0; }

// Says where Blit reads source pixels and how they convert between monochrome and colour.
struct BlitSource {
  const Surface* surface = nullptr;
  bool mono = false;
  uint32_t bkPixel = 0xFFFFFF;  // the source DC's background colour (colour to mono)
  bool nearestMono = false;     // DIB sources map to the nearer of black and white
};

// Transfers a source rectangle (surface pixels; negative sizes mirror) into
// a destination rectangle (device coordinates; negative sizes mirror).
static void Blit(Dc& dst, int dx, int dy, int dw, int dh, const BlitSource& src, int sx, int sy, int sw, int sh,
                 DWORD rop) {
  Surface* t = dst.Target();
  // The ROP3 index is the third byte of rop.
  BYTE code = (BYTE)(rop >> 16);
  if (!t || dw == 0 || dh == 0) return;
  bool flipX = false, flipY = false;
  // A negative size mirrors: the rectangle runs from x back to x + w + 1.
  if (dw < 0) dx += dw + 1, dw = -dw, flipX = !flipX;
  if (dh < 0) dy += dh + 1, dh = -dh, flipY = !flipY;
  if (sw < 0) sx += sw + 1, sw = -sw, flipX = !flipX;
  if (sh < 0) sy += sh + 1, sh = -sh, flipY = !flipY;
  bool useSrc = UsesSource(code) && src.surface;
  // A ROP that reads the source draws nothing when there is no source or the source is empty.
  if (UsesSource(code) && (!src.surface || sw == 0 || sh == 0)) return;
  POINT o = DeviceToTarget(dst);
  // area is in target pixels and is clipped to the DC's effective clip before drawing.
  RECT area{dx + o.x, dy + o.y, dx + o.x + dw, dy + o.y + dh};
  Region r = Region(area).And(EffectiveClip(dst));
  Paint pat = UsesPattern(code) ? BrushPaint(dst, dst.st.brush.get()) : Paint();
  // The source may be the destination itself (scrolling): read from a copy.
  std::shared_ptr<Surface> copy;
  const Surface* s = src.surface;
  if (useSrc && s == t) copy = std::make_shared<Surface>(*s), s = copy.get();
  uint32_t text = ToTargetPixel(dst, dst.st.text), bk = ToTargetPixel(dst, dst.st.bk);
  bool dstMono = dst.Mono();
  int mode = dst.st.stretchMode;
  // Shrinking combines several source pixels per destination pixel unless the mode is
  // COLORONCOLOR. Growing, equal sizes or COLORONCOLOR pick a single pixel.
  bool shrink = useSrc && (sw > dw || sh > dh) && mode != COLORONCOLOR;
  // Monochrome sources map 0 to the text colour and non-zero to the background. Colour sources on
  // a monochrome target become white where they equal the source background and black otherwise,
  // unless nearestMono picks the nearer of the two.
  auto convert = [&](uint32_t p) {
    if (src.mono && !dstMono) return p ? bk : text;
    if (!src.mono && dstMono) {
      if (src.nearestMono) return NearestMono(p);
      return p == src.bkPixel ? 0xFFFFFFu : 0u;
    }
    return p;
  };
  for (const RECT& q : r.Rects()) {
    for (int y = q.top; y < q.bottom; ++y) {
      int j = y - area.top;
      // j and i are offsets inside the rectangle, counted from the far side when mirrored.
      if (flipY) j = dh - 1 - j;
      uint32_t* row = t->Row(y);
      for (int x = q.left; x < q.right; ++x) {
        int i = x - area.left;
        if (flipX) i = dw - 1 - i;
        uint32_t sp = 0;
        if (useSrc) {
          if (!shrink) {
            // Samples the source at each destination pixel's centre: sw = 4 and dw = 2 give source
            // columns 1 and 3. Pixels outside the source leave the destination unchanged.
            int px = sx + (int)(((long long)2 * i + 1) * sw / (2LL * dw));
            int py = sy + (int)(((long long)2 * j + 1) * sh / (2LL * dh));
            if (!s->Inside(px, py)) continue;
            sp = convert(s->Get(px, py));
          } else {
            // Several source pixels fall on one: AND (black on white), OR
            // (white on black) or their average (halftone).
            int x0 = sx + (int)((long long)i * sw / dw), x1 = sx + (int)((long long)(i + 1) * sw / dw);
            int y0 = sy + (int)((long long)j * sh / dh), y1 = sy + (int)((long long)(j + 1) * sh / dh);
            // Each destination pixel covers at least one source pixel: sw = 5 and dw = 2 give
            // columns 0..1 and 2..4.
            x1 = std::max(x1, x0 + 1), y1 = std::max(y1, y0 + 1);
            // BLACKONWHITE starts from white and ANDs, and WHITEONBLACK starts from black and ORs.
            // The sums serve HALFTONE, which averages them.
            uint32_t acc = mode == BLACKONWHITE ? 0xFFFFFF : 0;
            long sr = 0, sg = 0, sb = 0, n = 0;
            for (int yy = y0; yy < y1; ++yy)
              for (int xx = x0; xx < x1; ++xx) {
                if (!s->Inside(xx, yy)) continue;
                uint32_t v = convert(s->Get(xx, yy));
                if (mode == BLACKONWHITE)
                  acc &= v;
                else if (mode == WHITEONBLACK)
                  acc |= v;
                sr += (v >> 16) & 0xFF, sg += (v >> 8) & 0xFF, sb += v & 0xFF;
                ++n;
              }
            if (!n) continue;
            sp = mode == HALFTONE ? (uint32_t)(sr / n) << 16 | (uint32_t)(sg / n) << 8 | (uint32_t)(sb / n) : acc;
            if (mode == HALFTONE && dstMono) sp = NearestMono(sp);
          }
        }
        uint32_t pp = 0;
        // Outside the pattern, P reads as 0.
        if (UsesPattern(code) && !pat.At(x, y, pp)) pp = 0;
        row[x] = Rop3(code, pp, sp, row[x]);
      }
    }
  }
}

// The source rectangle of a DC in its surface's pixels.
static bool SourceOf(Dc& src, int x, int y, int w, int h, BlitSource& bs, int& sx, int& sy, int& sw, int& sh) {
  // Converts the logical rectangle to device and then target pixels through its two corners, so a
  // flipped mapping yields negative sizes, which Blit mirrors. Fails when the DC has no target
  // surface.
  Surface* s = src.Target();
  if (!s) return false;
  Prepare(src);
  POINT a = ToDevice(src, POINT{x, y}), b = ToDevice(src, POINT{x + w, y + h});
  POINT o = DeviceToTarget(src);
  sx = a.x + o.x, sy = a.y + o.y, sw = b.x - a.x, sh = b.y - a.y;
  bs.surface = s;
  bs.mono = src.Mono();
  // The background is kept as a pixel for Blit's colour-to-monochrome rule.
  bs.bkPixel = ToPixel(ResolveColor(src, src.st.bk));
  return true;
}

// Printer DCs get images: the source pixels scaled into the destination.
static void RecordImage(Dc& dst, int dx, int dy, int dw, int dh, const Surface& img) {
  WH_PRN_OP op{};
  op.kind = WH_PRN_IMAGE;
  // The destination is normalized to left < right and top < bottom whatever the signs of dw and
  // dh. op.pixels points into img, which lives only for this call.
  op.dest = RECT{std::min(dx, dx + dw), std::min(dy, dy + dh), std::max(dx, dx + dw), std::max(dy, dy + dh)};
  op.imageWidth = img.width;
  op.imageHeight = img.height;
  op.pixels = reinterpret_cast<const DWORD*>(img.pixels.data());
  PrinterDraw(dst, op);
}

static Surface Crop(const Surface& s, int x, int y, int w, int h) {
  Surface out;
  // Out-of-range source pixels stay white. Negative sizes take their absolute value and start from
  // the smaller corner, without mirroring.
  SurfaceResize(out, std::abs(w), std::abs(h), 0xFFFFFF);
  int x0 = std::min(x, x + w), y0 = std::min(y, y + h);
  for (int j = 0; j < out.height; ++j)
    for (int i = 0; i < out.width; ++i)
      if (s.Inside(x0 + i, y0 + j)) out.Set(i, j, s.Get(x0 + i, y0 + j));
  return out;
}

static BOOL StretchImpl(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, int sw, int sh, DWORD rop) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dst = FindDc(hd);
  if (!dst) return FALSE;
  BYTE code = (BYTE)(rop >> 16);
  BlitSource bs;
  int px = 0, py = 0, pw = 0, ph = 0;
  std::shared_ptr<Dc> src;
  // A source DC is only looked up, and only needed, when the ROP reads it.
  if (UsesSource(code)) {
    src = FindDc(hs);
    if (!src || !SourceOf(*src, sx, sy, sw, sh, bs, px, py, pw, ph)) return FALSE;
  }
  POINT a = ToDevice(*dst, POINT{x, y}), b = ToDevice(*dst, POINT{x + w, y + h});
  // Printer DCs record only the cropped source image, and the ROP is not applied. Pattern-only
  // calls record nothing but still succeed.
  if (dst->printer) {
    if (bs.surface) RecordImage(*dst, a.x, a.y, b.x - a.x, b.y - a.y, Crop(*bs.surface, px, py, pw, ph));
    return TRUE;
  }
  Prepare(*dst);
  Blit(*dst, a.x, a.y, b.x - a.x, b.y - a.y, bs, px, py, pw, ph, rop);
  Touched(*dst);
  return TRUE;
}

}  // namespace wh::gdi

using namespace wh::gdi;

WH_BEGIN_C

WH_EXPORT BOOL WINAPI BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  // Performs a same-size transfer through the stretching path.
  return StretchImpl(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

WH_EXPORT BOOL WINAPI StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                                 DWORD rop) {
  return StretchImpl(dst, x, y, w, h, src, sx, sy, sw, sh, rop);
}

WH_EXPORT BOOL WINAPI PatBlt(HDC h, int x, int y, int w, int ht, DWORD rop) {
  // ROPs that read a source are refused.
  if (UsesSource((BYTE)(rop >> 16))) return FALSE;
  return StretchImpl(h, x, y, w, ht, nullptr, 0, 0, 0, 0, rop);
}

// The mask selects per pixel: 1 bits take the foreground ROP (low byte of
// the high word), 0 bits the background ROP (high byte).
WH_EXPORT BOOL WINAPI MaskBlt(HDC hd, int x, int y, int w, int h, HDC hs, int sx, int sy, HBITMAP mask, int mx, int my,
                              DWORD rop) {
  // Without a mask, this is a plain BitBlt.
  if (!mask) return StretchImpl(hd, x, y, w, h, hs, sx, sy, w, h, rop);
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto m = Find<BitmapObj>(mask);
  auto dst = FindDc(hd);
  // The mask must be monochrome and the destination a raster DC.
  if (!m || !m->Mono() || !dst || !dst->Raster()) return FALSE;
  // Each ROP3 byte is moved into bits 16..23 with 0x0020 as the low word: rop 0xAACC0020 gives
  // foreground 0x00CC0020 and background 0x00AA0020.
  DWORD fore = (rop & 0x00FF0000) | 0x0020, back = ((rop >> 8) & 0x00FF0000) | 0x0020;
  Surface* t = dst->Target();
  // The background result is drawn, saved and undone; then the foreground is drawn over the
  // original. Pixels whose mask bit is 0, including those beyond the mask, take the saved
  // background result.
  Surface before = *t;
  StretchImpl(hd, x, y, w, h, hs, sx, sy, w, h, back);
  Surface withBack = *t;
  *t = before;
  StretchImpl(hd, x, y, w, h, hs, sx, sy, w, h, fore);
  POINT a = ToDevice(*dst, POINT{x, y});
  POINT o = DeviceToTarget(*dst);
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) {
      int tx = a.x + o.x + i, ty = a.y + o.y + j;
      if (!t->Inside(tx, ty)) continue;
      bool one = m->surface->Inside(mx + i, my + j) && m->surface->Get(mx + i, my + j);
      if (!one) t->Set(tx, ty, withBack.Get(tx, ty));
    }
  Touched(*dst);
  return TRUE;
}

WH_EXPORT COLORREF WINAPI SetPixel(HDC h, int x, int y, COLORREF color) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return CLR_INVALID;
  POINT p = ToDevice(*dc, POINT{x, y});
  if (dc->printer) {
    // Printers get a one-unit filled square path in the resolved colour, and the requested colour
    // is returned.
    POINT pts[5] = {{p.x, p.y}, {p.x + 1, p.y}, {p.x + 1, p.y + 1}, {p.x, p.y + 1}, {p.x, p.y}};
    BYTE types[5] = {PT_MOVETO, PT_LINETO, PT_LINETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    WH_PRN_OP op{};
    op.kind = WH_PRN_PATH;
    op.count = 5, op.points = pts, op.types = types, op.fill = TRUE, op.fillMode = ALTERNATE;
    op.brush = LOGBRUSH{BS_SOLID, ResolveColor(*dc, color), 0};
    op.rop2 = R2_COPYPEN;
    PrinterDraw(*dc, op);
    return color;
  }
  Prepare(*dc);
  Surface* t = dc->Target();
  POINT o = DeviceToTarget(*dc);
  // Points outside the clip, or a missing target, fail.
  if (!t || !EffectiveClip(*dc).Contains(p.x + o.x, p.y + o.y)) return CLR_INVALID;
  uint32_t px = ToTargetPixel(*dc, color);
  t->Set(p.x + o.x, p.y + o.y, px);
  Touched(*dc);
  // Returns the colour actually stored after conversion to the target, which may differ from the
  // request.
  return ToColor(px);
}

WH_EXPORT BOOL WINAPI SetPixelV(HDC h, int x, int y, COLORREF color) { return SetPixel(h, x, y, color) != CLR_INVALID; }

WH_EXPORT COLORREF WINAPI GetPixel(HDC h, int x, int y) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  // Fails for DCs that are not raster and for points outside the clip.
  if (!dc || !dc->Raster()) return CLR_INVALID;
  Prepare(*dc);
  Surface* t = dc->Target();
  POINT p = ToDevice(*dc, POINT{x, y});
  POINT o = DeviceToTarget(*dc);
  if (!t || !EffectiveClip(*dc).Contains(p.x + o.x, p.y + o.y)) return CLR_INVALID;
  return ToColor(t->Get(p.x + o.x, p.y + o.y));
}

// Decodes a whole DIB into a top-down surface.
static bool DecodeDib(Dc* dc, const void* bits, const BITMAPINFO* info, UINT usage, DibFormat& f, Surface& out) {
  // Decodes every row into a top-down surface; more than 256 MiB of DIB data fails.
  if (!bits || !ParseDib(info, usage, dc, f)) return false;
  if (f.stride * (size_t)f.height > 256u * 1024 * 1024) return false;
  SurfaceResize(out, (int)f.width, (int)f.height, 0);
  for (int y = 0; y < (int)f.height; ++y) {
    int row = f.topDown ? y : (int)f.height - 1 - y;
    DecodeRow(f, (const BYTE*)bits + (size_t)row * f.stride, out.Row(y), 0, (int)f.width);
  }
  return true;
}

WH_EXPORT int WINAPI SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD ht, int sx, int sy, UINT startScan,
                                       UINT lines, const void* bits, const BITMAPINFO* info, UINT usage) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  DibFormat f;
  if (!dc || !bits || !ParseDib(info, usage, dc.get(), f)) return 0;
  // Destination sizes above 65535 fail.
  if (w > 65535 || ht > 65535) return 0;
  int H = (int)f.height, W = (int)f.width;
  // The source rectangle's top row in top-down terms: bottom-up DIBs place
  // (sx, sy) at the lower-left corner.
  int top = f.topDown ? sy : H - sy - (int)ht;
  POINT a = ToDevice(*dc, POINT{x, y});
  Surface img;
  SurfaceResize(img, (int)w, (int)ht, 0xFFFFFF);
  // have marks the destination rows whose scan line lies in the supplied band startScan..startScan
  // + lines - 1. Other rows are not drawn on raster DCs and stay white in the printer image.
  std::vector<bool> have((size_t)ht, false);
  std::vector<uint32_t> row((size_t)W);
  // Example: H = 100, sy = 10 and ht = 20 in a bottom-up DIB give top = 70. Row r = 70 is then
  // scan 29, found at (29 - startScan) * stride in bits.
  for (int j = 0; j < (int)ht; ++j) {
    int r = top + j;  // row from the top of the whole DIB
    if (r < 0 || r >= H) continue;
    int scan = f.topDown ? r : H - 1 - r;
    if (scan < (int)startScan || scan >= (int)(startScan + lines)) continue;
    DecodeRow(f, (const BYTE*)bits + (size_t)(scan - (int)startScan) * f.stride, row.data(), 0, W);
    for (int i = 0; i < (int)w; ++i)
      if (sx + i >= 0 && sx + i < W) img.Set(i, j, row[(size_t)(sx + i)]);
    have[(size_t)j] = true;
  }
  if (dc->printer) {
    RecordImage(*dc, a.x, a.y, (int)w, (int)ht, img);
    // Both paths return lines, however many rows were drawn.
    return (int)lines;
  }
  Prepare(*dc);
  Surface* t = dc->Target();
  if (!t) return 0;
  POINT o = DeviceToTarget(*dc);
  Region clip = EffectiveClip(*dc);
  bool mono = dc->Mono();
  for (int j = 0; j < (int)ht; ++j) {
    if (!have[(size_t)j]) continue;
    int ty = a.y + o.y + j;
    clip.ForSpans(ty, a.x + o.x, a.x + o.x + (int)w, [&](int x0, int x1) {
      for (int tx = x0; tx < x1; ++tx) {
        int i = tx - (a.x + o.x);
        if (sx + i < 0 || sx + i >= W) continue;
        uint32_t p = img.Get(i, j);
        // Monochrome targets take the nearer of black and white.
        t->Set(tx, ty, mono ? NearestMono(p) : p);
      }
    });
  }
  Touched(*dc);
  return (int)lines;
}

WH_EXPORT int WINAPI StretchDIBits(HDC h, int x, int y, int w, int ht, int sx, int sy, int sw, int sh, const void* bits,
                                   const BITMAPINFO* info, UINT usage, DWORD rop) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return 0;
  DibFormat f;
  Surface img;
  if (!DecodeDib(dc.get(), bits, info, usage, f, img)) return 0;
  // sy counts from the bottom in bottom-up DIBs: H = 100, sy = 0 and sh = 100 give top = 0.
  int top = f.topDown ? sy : (int)f.height - sy - sh;
  POINT a = ToDevice(*dc, POINT{x, y}), b = ToDevice(*dc, POINT{x + w, y + ht});
  if (dc->printer) {
    RecordImage(*dc, a.x, a.y, b.x - a.x, b.y - a.y, Crop(img, sx, top, sw, sh));
    return (int)f.height;
  }
  BlitSource bs;
  bs.surface = &img;
  // Decoded DIB pixels are colour, so on monochrome targets they snap to the nearer of black and
  // white.
  bs.nearestMono = true;
  Prepare(*dc);
  Blit(*dc, a.x, a.y, b.x - a.x, b.y - a.y, bs, sx, top, sw, sh, rop);
  Touched(*dc);
  // Returns the DIB's height on success.
  return (int)f.height;
}

WH_END_C
