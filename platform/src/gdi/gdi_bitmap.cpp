// Bitmaps and DIBs: device-dependent bitmaps, DIB sections, the DIB
// formats (1, 4, 8, 16, 24 and 32 bits, colour tables, bit fields,
// bottom-up and top-down rows) and the DIB transfer calls.
#include <algorithm>
#include <cstring>

#include "gdi_bitmap.h"
#include "gdi_printer.h"

namespace wh::gdi {

// ---- DIB formats ----

bool ParseDib(const BITMAPINFO* info, UINT usage, Dc* dc, DibFormat& f) {
  // Reads either a core header, whose colour table holds 3-byte entries, or an info header of 40
  // to 256 bytes with 4-byte entries; in both cases the bit-field masks or colour table start
  // right after the header's biSize bytes.
  if (!info) return false;
  DWORD size = info->bmiHeader.biSize;
  const BYTE* colorTable = nullptr;
  int entrySize = 4;
  if (size == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(info);
    f.width = core->bcWidth;
    f.height = core->bcHeight;
    f.topDown = false;
    f.bpp = core->bcBitCount;
    f.compression = BI_RGB;
    f.clrUsed = 0;
    colorTable = reinterpret_cast<const BYTE*>(info) + size;
    entrySize = 3;
  } else if (size >= sizeof(BITMAPINFOHEADER) && size <= 256) {
    const BITMAPINFOHEADER& h = info->bmiHeader;
    f.width = h.biWidth;
    f.topDown = h.biHeight < 0;
    // The height is widened to long long before negating, so even the most negative LONG height
    // turns positive and the 65535 check below can reject it.
    f.height = h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight;
    f.bpp = h.biBitCount;
    f.compression = h.biCompression;
    f.clrUsed = h.biClrUsed;
    colorTable = reinterpret_cast<const BYTE*>(info) + size;
  } else {
    return false;
  }
  if (f.width <= 0 || f.height <= 0 || f.width > 65535 || f.height > 65535) return false;
  if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32) return false;
  if (f.compression == BI_BITFIELDS) {
    if (f.bpp != 16 && f.bpp != 32) return false;
    // Three DWORD masks (red, green, blue) sit where the colour table would start. Each must be
    // non-zero, and any colour table is read after them.
    std::memcpy(f.masks, colorTable, sizeof f.masks);
    if (!f.masks[0] || !f.masks[1] || !f.masks[2]) return false;
    colorTable += sizeof f.masks;
  } else if (f.compression != BI_RGB) {
    return false;  // run-length compressed DIBs are not drawn
  } else if (f.bpp == 16) {
    // Uncompressed 16-bit pixels get 5-5-5 masks and 32-bit pixels get 8-8-8 masks, so DecodeRow
    // and EncodeRow can treat both like bit-field formats.
    f.masks[0] = 0x7C00, f.masks[1] = 0x03E0, f.masks[2] = 0x001F;
  } else if (f.bpp == 32) {
    f.masks[0] = 0xFF0000, f.masks[1] = 0x00FF00, f.masks[2] = 0x0000FF;
  }
  // Rows are padded to a multiple of 4 bytes. For example, 3 pixels at 24 bpp take 72 bits; (72 +
  // 31) / 32 = 3 DWORDs, so 12 bytes.
  f.stride = (((size_t)f.width * (size_t)f.bpp + 31) / 32) * 4;
  f.colors.clear();
  if (f.bpp <= 8) {
    // A non-zero clrUsed caps the table but never above 2^bpp: clrUsed 20 at 4 bpp still reads
    // only 16 entries. Zero means the full 2^bpp.
    int n = f.clrUsed ? (int)std::min<DWORD>(f.clrUsed, 1u << f.bpp) : 1 << f.bpp;
    for (int i = 0; i < n; ++i) {
      // With DIB_PAL_COLORS, an info header's table holds WORD palette indices resolved through
      // the DC, and colour 0 is used when there is no DC. Core headers are always read as RGB
      // triples.
      if (usage == DIB_PAL_COLORS && entrySize == 4) {
        WORD index = reinterpret_cast<const WORD*>(colorTable)[i];
        COLORREF c = dc ? ResolveColor(*dc, PALETTEINDEX(index)) : 0;
        f.colors.push_back(ToPixel(c));
      } else {
        const BYTE* q = colorTable + (size_t)i * entrySize;
        // Table entries store blue, green, red in that order; they become 0xRRGGBB pixels.
        f.colors.push_back((uint32_t)q[2] << 16 | (uint32_t)q[1] << 8 | q[0]);
      }
    }
  }
  return true;
}

// Counts the zero bits below the mask's lowest set bit; an empty mask gives 0.
static int Shift(DWORD mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}
// Counts the mask's set bits, which is the field's width in bits.
static int Bits(DWORD mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += mask & 1;
  return n;
}
// Extracts a field and scales it to 8 bits. Fields of 8 or more bits keep their top 8 bits.
// Narrower ones shift up and refill the low bits from their own top bits, so a full 5-bit value 31
// gives (31 << 3) | (31 >> 2) = 248 | 7 = 255.
static uint32_t Expand(DWORD v, DWORD mask) {
  int n = Bits(mask);
  if (!n) return 0;
  DWORD c = (v & mask) >> Shift(mask);
  return n >= 8 ? c >> (n - 8) : (c << (8 - n)) | (c >> (2 * n - 8 > 0 ? 2 * n - 8 : 0));
}
// Inverse of Expand: keeps the top n bits of an 8-bit channel (or pads with zeros when n > 8) and
// places them under the mask. For example, 255 into 0x7C00 gives 31 << 10 = 0x7C00.
static DWORD Reduce(uint32_t c8, DWORD mask) {
  int n = Bits(mask);
  DWORD c = n >= 8 ? c8 << (n - 8) : c8 >> (8 - n);
  return (c << Shift(mask)) & mask;
}

// Indices past the table read as black (0), for example when clrUsed is smaller than the pixel
// data needs.
uint32_t DibFormat::ColorAt(size_t i) const { return i < colors.size() ? colors[i] : 0; }

// x0 is the first pixel to read, counted from the start of row, so callers can decode part of a
// row. out receives count pixels as 0xRRGGBB.
void DecodeRow(const DibFormat& f, const BYTE* row, uint32_t* out, int x0, int count) {
  for (int i = 0; i < count; ++i) {
    int x = x0 + i;
    switch (f.bpp) {
      // The most significant bit is the leftmost pixel: x = 9 reads byte 1, bit 6.
      case 1: out[i] = f.ColorAt((row[x >> 3] >> (7 - (x & 7))) & 1); break;
      // Even pixels sit in the high nibble and odd pixels in the low nibble.
      case 4: out[i] = f.ColorAt((row[x >> 1] >> ((x & 1) ? 0 : 4)) & 15); break;
      case 8: out[i] = f.ColorAt(row[x]); break;
      case 16: {
        // 16-bit pixels are little-endian words.
        DWORD v = (DWORD)row[x * 2] | (DWORD)row[x * 2 + 1] << 8;
        out[i] = Expand(v, f.masks[0]) << 16 | Expand(v, f.masks[1]) << 8 | Expand(v, f.masks[2]);
        break;
      }
      // 24-bit pixels are stored blue, green, red.
      case 24: out[i] = (uint32_t)row[x * 3 + 2] << 16 | (uint32_t)row[x * 3 + 1] << 8 | row[x * 3]; break;
      // Every other depth is read as a 32-bit word; memcpy avoids an unaligned load.
      default: {
        DWORD v;
        std::memcpy(&v, row + x * 4, 4);
        out[i] = Expand(v, f.masks[0]) << 16 | Expand(v, f.masks[1]) << 8 | Expand(v, f.masks[2]);
        break;
      }
    }
  }
}

// The nearest entry of a colour table (an exact match first).
static int Nearest(const std::vector<uint32_t>& table, uint32_t p) {
  // Compares squared RGB distances. Only a strictly smaller distance replaces the best, so ties
  // keep the lower index, and an empty table yields 0.
  int best = 0;
  long bestD = -1;
  for (size_t i = 0; i < table.size(); ++i) {
    uint32_t q = table[i];
    long dr = (long)((p >> 16) & 0xFF) - (long)((q >> 16) & 0xFF);
    long dg = (long)((p >> 8) & 0xFF) - (long)((q >> 8) & 0xFF);
    long db = (long)(p & 0xFF) - (long)(q & 0xFF);
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) best = (int)i, bestD = d;
    if (d == 0) break;
  }
  return best;
}

// Writes count pixels. Depths up to 8 bits store the nearest table index; deeper ones store the
// colour itself. lastIndex and lastPixel remember the previous lookup, so runs of one colour skip
// the search.
void EncodeRow(const DibFormat& f, const uint32_t* in, BYTE* row, int count) {
  int lastIndex = -1;
  uint32_t lastPixel = 0;
  for (int x = 0; x < count; ++x) {
    uint32_t p = in[x];
    int index = 0;
    if (f.bpp <= 8) {
      if (lastIndex >= 0 && p == lastPixel)
        index = lastIndex;
      else
        index = Nearest(f.colors, p), lastIndex = index, lastPixel = p;
    }
    switch (f.bpp) {
      // Only the pixel's own bit is changed, so the byte's other bits keep whatever row held. Any
      // non-zero index sets the bit.
      case 1:
        if (index)
          row[x >> 3] |= (BYTE)(0x80 >> (x & 7));
        else
          row[x >> 3] &= (BYTE) ~(0x80 >> (x & 7));
        break;
      case 4:
        // Replaces one nibble and keeps the other.
        row[x >> 1] = (x & 1) ? (BYTE)((row[x >> 1] & 0xF0) | index) : (BYTE)((row[x >> 1] & 0x0F) | index << 4);
        break;
      case 8: row[x] = (BYTE)index; break;
      case 16: {
        // Each 8-bit channel is narrowed into its mask, and the word is written low byte first.
        DWORD v =
            Reduce((p >> 16) & 0xFF, f.masks[0]) | Reduce((p >> 8) & 0xFF, f.masks[1]) | Reduce(p & 0xFF, f.masks[2]);
        row[x * 2] = (BYTE)v;
        row[x * 2 + 1] = (BYTE)(v >> 8);
        break;
      }
      case 24:
        row[x * 3] = (BYTE)p;
        row[x * 3 + 1] = (BYTE)(p >> 8);
        row[x * 3 + 2] = (BYTE)(p >> 16);
        break;
      default: {
        // 32-bit pixels are packed with the format's masks as well, so BI_BITFIELDS layouts other
        // than 8-8-8 are honoured.
        DWORD v =
            Reduce((p >> 16) & 0xFF, f.masks[0]) | Reduce((p >> 8) & 0xFF, f.masks[1]) | Reduce(p & 0xFF, f.masks[2]);
        std::memcpy(row + x * 4, &v, 4);
        break;
      }
    }
  }
}

// Default colour tables for reading bitmaps back in palette formats.
std::vector<uint32_t> DefaultColors(int bpp, bool monoSource) {
  // Any bpp other than 1 or 4 gets the 256-entry 8-bit table.
  std::vector<uint32_t> t;
  if (bpp == 1) return {0x000000, 0xFFFFFF};
  if (bpp == 4) {
    static const uint32_t vga[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0x808080,
                                     0xC0C0C0, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    return std::vector<uint32_t>(vga, vga + 16);
  }
  // 8 bits: the 6 x 6 x 6 cube, then a grey ramp.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) t.push_back((uint32_t)(r * 51) << 16 | (uint32_t)(g * 51) << 8 | (uint32_t)(b * 51));
  // Channel steps of 51 give 0, 51, ..., 255 for the 216 cube entries. The grey ramp fills the
  // remaining 40, with i = 0..39 giving 0 up to 255.
  for (int i = 0; t.size() < 256; ++i) {
    uint32_t v = (uint32_t)(i * 255 / 39);
    t.push_back(v << 16 | v << 8 | v);
  }
  (void)monoSource;
  return t;
}

// ---- DIB sections ----

BitmapObj::~BitmapObj() { std::free(bits); }

// Rebuilds a DIB section's format from its stored header. The height comes from the surface, so it
// is positive, while the header's sign still marks top-down. The RGBQUAD table becomes 0xRRGGBB
// pixels.
static DibFormat FormatOf(const BitmapObj& b) {
  DibFormat f;
  f.width = b.header.biWidth;
  f.height = b.surface->height;
  f.topDown = b.header.biHeight < 0;
  f.bpp = b.header.biBitCount;
  f.compression = b.header.biCompression;
  std::memcpy(f.masks, b.masks, sizeof f.masks);
  f.stride = (size_t)b.Stride();
  for (const RGBQUAD& q : b.colors)
    f.colors.push_back((uint32_t)q.rgbRed << 16 | (uint32_t)q.rgbGreen << 8 | q.rgbBlue);
  return f;
}

// Refreshes the surface from the DIB bits, which the application may have written directly.
// Surface rows are top-down, so for a bottom-up DIB of height 4, surface row 0 reads memory row 3.
// Does nothing for bitmaps that are not DIB sections or have no bits.
void BitmapObj::Pull() {
  if (!dib || !bits) return;
  DibFormat f = FormatOf(*this);
  for (int y = 0; y < f.height; ++y) {
    int row = f.topDown ? y : f.height - 1 - y;
    DecodeRow(f, bits + (size_t)row * f.stride, surface->Row(y), 0, f.width);
  }
}

// Writes the surface back into the DIB bits after drawing, the reverse of Pull. Rows are encoded
// in place, so bits that EncodeRow does not touch, such as row padding, keep their previous
// values.
void BitmapObj::Push() {
  if (!dib || !bits) return;
  DibFormat f = FormatOf(*this);
  for (int y = 0; y < f.height; ++y) {
    int row = f.topDown ? y : f.height - 1 - y;
    EncodeRow(f, surface->Row(y), bits + (size_t)row * f.stride, f.width);
  }
}

// bpp records the depth used when the bitmap's pixels are read or written as device-dependent
// bits.
static std::shared_ptr<BitmapObj> NewBitmap(int w, int h, int bpp) {
  auto b = std::make_shared<BitmapObj>();
  b->surface = SurfaceCreate(w, h, 0);
  b->bpp = bpp;
  return b;
}

static int ScreenBpp() {
  // A missing profile value gives 24, and any depth other than 8, 16, 24 or 32 falls back to 24.
  int bpp = (int)ProfileInt("screenbpp", 24);
  return bpp == 8 || bpp == 16 || bpp == 24 || bpp == 32 ? bpp : 24;
}

// Device-dependent bitmap rows are padded to 16 bits.
static DibFormat DdbFormat(const BitmapObj& b) {
  // Rows are always top-down here. For example, 3 pixels at 1 bpp pad to (3 + 15) / 16 = 1 word,
  // or 2 bytes, where a DIB row would take 4. Palette depths use black and white or the default
  // tables.
  DibFormat f;
  f.width = b.surface->width;
  f.height = b.surface->height;
  f.topDown = true;
  f.bpp = b.bpp;
  f.stride = (((size_t)f.width * (size_t)f.bpp + 15) / 16) * 2;
  if (f.bpp == 16) f.masks[0] = 0x7C00, f.masks[1] = 0x03E0, f.masks[2] = 0x001F;
  if (f.bpp == 32) f.masks[0] = 0xFF0000, f.masks[1] = 0x00FF00, f.masks[2] = 0x0000FF;
  if (f.bpp <= 8) f.colors = f.bpp == 1 ? std::vector<uint32_t>{0, 0xFFFFFF} : DefaultColors(f.bpp, false);
  return f;
}

}  // namespace wh::gdi

using namespace wh::gdi;

WH_BEGIN_C

WH_EXPORT HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  // Only one plane is accepted, and more than 64M pixels fails.
  if (width < 0 || height < 0 || planes != 1) return nullptr;
  if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return nullptr;
  if ((long long)width * height > 64LL * 1024 * 1024) return nullptr;
  // A zero width or height yields the stock bitmap's handle instead of a new object.
  if (width == 0 || height == 0) return (HBITMAP)StockBitmap()->handle;
  auto b = NewBitmap(width, height, (int)bpp);
  HBITMAP h = (HBITMAP)AddObject(b);
  // The handle is registered first because SetBitmapBits looks the bitmap up by it. The byte count
  // is the DDB stride times height: 10 pixels at 8 bpp give 10-byte rows, so 20 bytes for 2 rows.
  if (bits) SetBitmapBits(h, (DWORD)DdbFormat(*b).stride * (DWORD)height, bits);
  return h;
}

// Null input gives null; otherwise each field is forwarded to CreateBitmap.
WH_EXPORT HBITMAP WINAPI CreateBitmapIndirect(const BITMAP* bm) {
  if (!bm) return nullptr;
  return CreateBitmap(bm->bmWidth, bm->bmHeight, bm->bmPlanes, bm->bmBitsPixel, bm->bmBits);
}

WH_EXPORT HBITMAP WINAPI CreateCompatibleBitmap(HDC h, int width, int height) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc || width < 0 || height < 0) return nullptr;
  if (WhFault_Check("CreateCompatibleBitmap")) return nullptr;
  if (width == 0 || height == 0) return (HBITMAP)StockBitmap()->handle;
  if ((long long)width * height > 64LL * 1024 * 1024) return nullptr;
  // Monochrome DCs, and printer DCs with 1 bit per pixel, get 1-bpp bitmaps; all others get the
  // configured screen depth.
  bool mono = dc->Mono() || (dc->printer && dc->printer->caps.bitsPixel == 1);
  return (HBITMAP)AddObject(NewBitmap(width, height, mono ? 1 : ScreenBpp()));
}

WH_EXPORT LONG WINAPI GetBitmapBits(HBITMAP h, LONG size, LPVOID out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto b = Find<BitmapObj>(h);
  if (!b || size < 0) return 0;
  // Pulls first so that a DIB section's directly written bits are included.
  b->Pull();
  DibFormat f = DdbFormat(*b);
  // DIB sections report their own depth, but with the 2-byte row padding of device-dependent bits.
  if (b->dib) f.bpp = b->header.biBitCount, f.stride = (((size_t)f.width * f.bpp + 15) / 16) * 2;
  // A null buffer asks for the full size in bytes.
  if (!out) return (LONG)(f.stride * f.height);
  std::vector<BYTE> row(f.stride);
  LONG done = 0;
  // Only whole rows that fit are copied: stride 10 and size 25 copy 2 rows and return 20.
  for (int y = 0; y < f.height && done + (LONG)f.stride <= size; ++y) {
    // Cleared first because EncodeRow leaves untouched bits and padding as they were.
    std::fill(row.begin(), row.end(), 0);
    EncodeRow(f, b->surface->Row(y), row.data(), f.width);
    std::memcpy((BYTE*)out + done, row.data(), f.stride);
    done += (LONG)f.stride;
  }
  return done;
}

WH_EXPORT LONG WINAPI SetBitmapBits(HBITMAP h, DWORD size, const void* bits) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto b = Find<BitmapObj>(h);
  // Stock bitmaps are never written.
  if (!b || !bits || b->stock) return 0;
  DibFormat f = DdbFormat(*b);
  LONG done = 0;
  // Like GetBitmapBits, this reads only whole rows within size. Push then copies the result into
  // the DIB bits of a DIB section.
  for (int y = 0; y < f.height && (DWORD)done + f.stride <= size; ++y) {
    DecodeRow(f, (const BYTE*)bits + done, b->surface->Row(y), 0, f.width);
    done += (LONG)f.stride;
  }
  b->Push();
  return done;
}

WH_EXPORT HBITMAP WINAPI CreateDIBSection(HDC h, const BITMAPINFO* info, UINT usage, void** bitsOut, HANDLE section,
                                          DWORD offset) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  // Cleared first so that every failure leaves the caller's pointer null.
  if (bitsOut) *bitsOut = nullptr;
  auto dc = FindDc(h);
  DibFormat f;
  // ParseDib accepts core headers, but DIB sections need at least a BITMAPINFOHEADER.
  if (!ParseDib(info, usage, dc.get(), f) || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return nullptr;
  if (section) return nullptr;  // file mappings are not offered
  size_t bytes = f.stride * (size_t)f.height;
  // More than 256 MiB of pixel data fails.
  if (bytes > 256u * 1024 * 1024) return nullptr;
  auto b = NewBitmap((int)f.width, (int)f.height, f.bpp);
  b->dib = true;
  b->header = info->bmiHeader;
  // Only the 40-byte header is kept, and biSizeImage is set to the computed size.
  b->header.biSize = sizeof(BITMAPINFOHEADER);
  b->header.biSizeImage = (DWORD)bytes;
  std::memcpy(b->masks, f.masks, sizeof b->masks);
  // RGBQUAD stores blue, green, red, then a reserved byte.
  for (uint32_t c : f.colors) b->colors.push_back(RGBQUAD{(BYTE)c, (BYTE)(c >> 8), (BYTE)(c >> 16), 0});
  // The buffer is zero-filled and at least one byte. The bitmap owns it and frees it when
  // destroyed; Pull then makes the surface match it.
  b->bits = (BYTE*)std::calloc(1, bytes ? bytes : 1);
  if (!b->bits) return nullptr;
  b->bitsSize = bytes;
  b->Pull();
  if (bitsOut) *bitsOut = b->bits;
  (void)offset;
  return (HBITMAP)AddObject(b);
}

// Rows of a DIB in its own numbering: bottom-up DIBs count scan lines from
// the bottom, top-down ones from the top.
static int SurfaceRowOfScan(const DibFormat& f, int scan) { return f.topDown ? scan : (int)f.height - 1 - scan; }

// start and lines count scan lines in the DIB's own numbering, and bits holds those lines
// consecutively from the first. For a bottom-up DIB of height 10, scan 0 lands on surface row 9.
// The bitmap is pulled before and pushed after, so a DIB section's bits stay in step.
WH_EXPORT int WINAPI SetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
                               UINT usage) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto b = Find<BitmapObj>(bitmap);
  auto dc = FindDc(h);
  DibFormat f;
  if (!b || b->stock || !bits || !ParseDib(info, usage, dc.get(), f)) return 0;
  b->Pull();
  Surface& s = *b->surface;
  std::vector<uint32_t> row((size_t)f.width);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = (int)(start + i);
    // Scans past the DIB's height end the loop. Rows past the bitmap's height are decoded and
    // counted but not drawn.
    if (scan >= f.height) break;
    int y = SurfaceRowOfScan(f, scan);
    DecodeRow(f, (const BYTE*)bits + (size_t)i * f.stride, row.data(), 0, (int)f.width);
    if (y < s.height) {
      for (int x = 0; x < std::min<int>((int)f.width, s.width); ++x) {
        uint32_t p = row[(size_t)x];
        // Monochrome bitmaps keep only black or white pixels.
        if (b->Mono()) p = NearestMono(p);
        s.Set(x, y, p);
      }
    }
    ++done;
  }
  b->Push();
  return done;
}

WH_EXPORT HBITMAP WINAPI CreateDIBitmap(HDC h, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                                        const BITMAPINFO* info, UINT usage) {
  if (!header) return nullptr;
  // The size comes from the header, with a negative height made positive; core headers are read
  // from their own fields.
  LONG w = header->biWidth, ht = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  if (header->biSize == sizeof(BITMAPCOREHEADER)) {
    const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(header);
    w = core->bcWidth, ht = core->bcHeight;
  }
  HBITMAP bm;
  // With a DC the bitmap matches that DC; without one it is 1-bpp.
  if (h) {
    bm = CreateCompatibleBitmap(h, w, ht);
  } else {
    bm = CreateBitmap(w, ht, 1, 1, nullptr);
  }
  // CBM_INIT fills every row through SetDIBits, which takes the pixel format from info, not from
  // header.
  if (bm && (init & CBM_INIT) && bits) SetDIBits(h, bm, 0, (UINT)ht, bits, info, usage);
  return bm;
}

WH_EXPORT int WINAPI GetDIBits(HDC h, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info,
                               UINT usage) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto b = Find<BitmapObj>(bitmap);
  // Only info headers are accepted; the header is both read and written.
  if (!b || !info || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  b->Pull();
  BITMAPINFOHEADER& hd = info->bmiHeader;
  const Surface& s = *b->surface;
  if (hd.biBitCount == 0) {
    // Only the header is asked for: the bitmap's own size and depth.
    hd.biWidth = s.width;
    hd.biHeight = s.height;
    hd.biPlanes = 1;
    hd.biBitCount = (WORD)(b->dib ? b->header.biBitCount : b->bpp);
    hd.biCompression = BI_RGB;
    // biSizeImage uses DIB padding. For example, 10 pixels at 24 bpp need (240 + 31) / 32 = 8
    // DWORDs, or 32 bytes per row.
    hd.biSizeImage = (DWORD)((((size_t)s.width * hd.biBitCount + 31) / 32) * 4 * s.height);
    hd.biClrUsed = 0;
    return 1;
  }
  // Otherwise the caller's header describes the format to produce. Only uncompressed formats, or
  // 16- and 32-bit bit-field formats, are accepted.
  if (hd.biWidth <= 0 || hd.biHeight == 0) return 0;
  DibFormat f;
  f.width = hd.biWidth;
  f.height = hd.biHeight < 0 ? -(long long)hd.biHeight : hd.biHeight;
  f.topDown = hd.biHeight < 0;
  f.bpp = hd.biBitCount;
  f.compression = hd.biCompression;
  if (f.bpp != 1 && f.bpp != 4 && f.bpp != 8 && f.bpp != 16 && f.bpp != 24 && f.bpp != 32) return 0;
  if (f.compression != BI_RGB && !(f.compression == BI_BITFIELDS && (f.bpp == 16 || f.bpp == 32))) return 0;
  f.stride = (((size_t)f.width * f.bpp + 31) / 32) * 4;
  if (f.bpp == 16) f.masks[0] = 0x7C00, f.masks[1] = 0x03E0, f.masks[2] = 0x001F;
  if (f.bpp == 32) f.masks[0] = 0xFF0000, f.masks[1] = 0x00FF00, f.masks[2] = 0x0000FF;
  DWORD* fields = reinterpret_cast<DWORD*>(info->bmiColors);
  // Bit-field masks supplied by the caller are used when all three are non-zero; otherwise the
  // default masks are written back into the table.
  if (f.compression == BI_BITFIELDS) {
    if (fields[0] && fields[1] && fields[2])
      std::memcpy(f.masks, fields, sizeof f.masks);
    else
      std::memcpy(fields, f.masks, sizeof f.masks);
  }
  if (f.bpp <= 8) {
    // The colour table: the DIB section's own, black and white for monochrome bitmaps, else a default one.
    if (b->dib && b->header.biBitCount == f.bpp && !b->colors.empty())
      for (const RGBQUAD& q : b->colors)
        f.colors.push_back((uint32_t)q.rgbRed << 16 | (uint32_t)q.rgbGreen << 8 | q.rgbBlue);
    else
      f.colors = DefaultColors(f.bpp, b->Mono());
    // The table is padded with black to 2^bpp entries and written out in full, as identity indices
    // 0..n-1 with DIB_PAL_COLORS. Setting biClrUsed to 0 marks it as full-size.
    f.colors.resize((size_t)1 << f.bpp, 0);
    for (size_t i = 0; i < f.colors.size(); ++i) {
      if (usage == DIB_PAL_COLORS)
        reinterpret_cast<WORD*>(info->bmiColors)[i] = (WORD)i;
      else
        info->bmiColors[i] = RGBQUAD{(BYTE)f.colors[i], (BYTE)(f.colors[i] >> 8), (BYTE)(f.colors[i] >> 16), 0};
    }
    hd.biClrUsed = 0;
  }
  hd.biSizeImage = (DWORD)(f.stride * f.height);
  // Without a buffer, only the header and table are filled, and the height is returned.
  if (!bits) return (int)f.height;
  std::vector<uint32_t> row((size_t)f.width, 0);
  int done = 0;
  for (UINT i = 0; i < lines; ++i) {
    int scan = (int)(start + i);
    if (scan >= f.height || scan >= s.height) break;
    // Unlike SetDIBits, bottom-up scans count from the bottom of the bitmap: with a bitmap of
    // height 8, scan 0 reads surface row 7.
    int y = f.topDown ? scan : s.height - 1 - scan;
    std::fill(row.begin(), row.end(), 0);
    // Columns past the bitmap's width stay 0, which is black.
    for (int x = 0; x < std::min<int>((int)f.width, s.width); ++x) row[(size_t)x] = s.Get(x, y);
    BYTE* out = (BYTE*)bits + (size_t)i * f.stride;
    // Cleared so that padding and untouched bits are zero.
    std::memset(out, 0, f.stride);
    EncodeRow(f, row.data(), out, (int)f.width);
    ++done;
  }
  return done;
}

WH_EXPORT UINT WINAPI GetDIBColorTable(HDC h, UINT start, UINT count, RGBQUAD* out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  // This only works on a DC whose selected bitmap is a DIB section.
  if (!dc || !dc->st.bitmap || !dc->st.bitmap->dib || !out) return 0;
  auto& c = dc->st.bitmap->colors;
  UINT n = 0;
  // Copies from start up to count entries, and a start past the table copies none. Returns the
  // number copied.
  for (UINT i = start; i < c.size() && n < count; ++i) out[n++] = c[i];
  return n;
}

WH_EXPORT UINT WINAPI SetDIBColorTable(HDC h, UINT start, UINT count, const RGBQUAD* colors) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc || !dc->st.bitmap || !dc->st.bitmap->dib || !colors) return 0;
  auto& b = *dc->st.bitmap;
  UINT n = 0;
  // Entries are replaced only within the existing table, which never grows: a 16-entry table with
  // start 14 and count 5 takes 2.
  for (UINT i = start; i < b.colors.size() && n < count; ++i) b.colors[i] = colors[n++];
  // Re-decodes the bits with the new colours so that the surface shows them.
  b.Pull();
  return n;
}

WH_EXPORT BOOL WINAPI GdiFlush(void) { return TRUE; }

WH_END_C
