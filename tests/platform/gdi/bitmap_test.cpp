// Bitmaps, DIBs in every depth, blits with the main raster operations,
// monochrome conversions, stretching, palettes and device capabilities.
#include <cstring>

#include "gdi_test_util.h"

using gditest::SurfaceDc;

namespace {

class BitmapTest : public WinhostTest {};

// A BITMAPINFO with room for 256 colours.
struct Info {
  BITMAPINFOHEADER h{};
  RGBQUAD colors[256]{};
  Info(int w, int hgt, int bpp) {
    h.biSize = sizeof h;
    h.biWidth = w;
    h.biHeight = hgt;
    h.biPlanes = 1;
    h.biBitCount = (WORD)bpp;
  }
  BITMAPINFO* bi() { return reinterpret_cast<BITMAPINFO*>(this); }
};

int Stride(int w, int bpp) { return ((w * bpp + 31) / 32) * 4; }

TEST_F(BitmapTest, DibRoundTripInEveryDepth) {
  // Four colours that every depth with a matching colour table holds exactly.
  const COLORREF colors[4] = {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 0, 255)};
  for (int bpp : {1, 4, 8, 16, 24, 32}) {
    for (int height : {3, -3}) {
      Info info(5, height, bpp);
      int n = bpp == 1 ? 2 : 4;
      for (int i = 0; i < n && bpp <= 8; ++i)
        info.colors[i] = RGBQUAD{GetBValue(colors[i]), GetGValue(colors[i]), GetRValue(colors[i]), 0};
      if (bpp <= 8) info.h.biClrUsed = (DWORD)n;
      SurfaceDc screen(1, 1);
      void* bits = nullptr;
      HBITMAP dib = CreateDIBSection(screen.dc, info.bi(), DIB_RGB_COLORS, &bits, nullptr, 0);
      ASSERT_NE(nullptr, dib) << bpp;
      ASSERT_NE(nullptr, bits);
      HDC mem = CreateCompatibleDC(screen.dc);
      SelectObject(mem, dib);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) SetPixel(mem, x, y, colors[(x + y) % n]);
      for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) EXPECT_EQ(colors[(x + y) % n], GetPixel(mem, x, y)) << bpp << " " << x << "," << y;
      // The bits follow the drawing: row order by the sign of the height, rows padded to 4 bytes.
      std::vector<BYTE> copy((BYTE*)bits, (BYTE*)bits + Stride(5, bpp) * 3);
      SelectObject(mem, GetStockObject(BLACK_PEN));  // no-op for bitmaps
      Info out(5, height, bpp);
      std::memcpy(out.colors, info.colors, sizeof out.colors);
      std::vector<BYTE> got((size_t)Stride(5, bpp) * 3, 0xEE);
      DeleteDC(mem);
      EXPECT_EQ(3, GetDIBits(screen.dc, dib, 0, 3, got.data(), out.bi(), DIB_RGB_COLORS)) << bpp;
      EXPECT_EQ(copy, got) << bpp << " height " << height;
      // Written straight into the bits, read back through a DC.
      HBITMAP dib2 = CreateDIBSection(screen.dc, info.bi(), DIB_RGB_COLORS, &bits, nullptr, 0);
      std::memcpy(bits, copy.data(), copy.size());
      HDC mem2 = CreateCompatibleDC(screen.dc);
      SelectObject(mem2, dib2);
      EXPECT_EQ(colors[(4 + 2) % n], GetPixel(mem2, 4, 2)) << bpp;
      DeleteDC(mem2);
      DeleteObject(dib);
      DeleteObject(dib2);
    }
  }
}

TEST_F(BitmapTest, BottomUpRowsAndPadding) {
  // 24-bit, 1 x 2, bottom-up: the first row in memory is the bottom one.
  Info info(1, 2, 24);
  BYTE bits[8] = {0x00, 0x00, 0xFF, 0, /* bottom: red */ 0xFF, 0x00, 0x00, 0 /* top: blue */};
  SurfaceDc s(1, 2);
  EXPECT_EQ(2, SetDIBitsToDevice(s.dc, 0, 0, 1, 2, 0, 0, 0, 2, bits, info.bi(), DIB_RGB_COLORS));
  EXPECT_EQ(0x0000FFu, s.At(0, 0));
  EXPECT_EQ(0xFF0000u, s.At(0, 1));
  // GetDIBits of a compatible bitmap as a bottom-up 24-bit DIB.
  HDC mem = CreateCompatibleDC(s.dc);
  HBITMAP bm = CreateCompatibleBitmap(s.dc, 1, 2);
  SelectObject(mem, bm);
  BitBlt(mem, 0, 0, 1, 2, s.dc, 0, 0, SRCCOPY);
  DeleteDC(mem);
  BYTE back[8] = {};
  Info q(1, 2, 24);
  EXPECT_EQ(2, GetDIBits(s.dc, bm, 0, 2, back, q.bi(), DIB_RGB_COLORS));
  EXPECT_EQ(0, std::memcmp(bits, back, 3));
  EXPECT_EQ(0, std::memcmp(bits + 4, back + 4, 3));
  EXPECT_EQ(8u, q.h.biSizeImage);
  // Asking with a zero bit count fills in the header only.
  Info ask(0, 0, 0);
  EXPECT_NE(0, GetDIBits(s.dc, bm, 0, 0, nullptr, ask.bi(), DIB_RGB_COLORS));
  EXPECT_EQ(1, ask.h.biWidth);
  EXPECT_EQ(2, ask.h.biHeight);
  DeleteObject(bm);
}

TEST_F(BitmapTest, PaletteIndicesAndPartialScans) {
  // An 8-bit DIB whose table holds indices into the selected palette.
  struct {
    LOGPALETTE lp;
    PALETTEENTRY more[1];
  } pal{{0x300, 2, {{10, 20, 30, 0}}}, {{200, 100, 50, 0}}};
  HPALETTE hp = CreatePalette(&pal.lp);
  ASSERT_NE(nullptr, hp);
  SurfaceDc s(2, 2);
  SelectPalette(s.dc, hp, FALSE);
  struct {
    BITMAPINFOHEADER h;
    WORD idx[2];
  } info{{sizeof(BITMAPINFOHEADER), 2, 2, 1, 8, BI_RGB, 0, 0, 0, 2, 2}, {1, 0}};
  BYTE row[4] = {0, 1, 0, 0};
  // Only scan 1 (the top row of a bottom-up DIB) is given.
  SetDIBitsToDevice(s.dc, 0, 0, 2, 2, 0, 0, 1, 1, row, reinterpret_cast<BITMAPINFO*>(&info), DIB_PAL_COLORS);
  EXPECT_EQ(0xC86432u, s.At(0, 0));  // index 0 -> palette entry 1
  EXPECT_EQ(0x0A141Eu, s.At(1, 0));
  EXPECT_EQ(0xFFFFFFu, s.At(0, 1));  // the missing scan is not drawn
  EXPECT_EQ(1u, GetNearestPaletteIndex(hp, RGB(190, 90, 60)));
  SelectPalette(s.dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  EXPECT_TRUE(DeleteObject(hp));
}

TEST_F(BitmapTest, BlitRops) {
  const uint32_t src = 0x00F0F0, dst = 0x00CCCC;
  struct Case {
    DWORD rop;
    uint32_t expect;
  } cases[] = {
      {SRCCOPY, src},
      {SRCAND, src & dst},
      {SRCPAINT, src | dst},
      {SRCINVERT, src ^ dst},
      {NOTSRCCOPY, ~src & 0xFFFFFF},
      {DSTINVERT, ~dst & 0xFFFFFF},
      {BLACKNESS, 0},
      {WHITENESS, 0xFFFFFF},
      {SRCERASE, src & ~dst & 0xFFFFFF},
      {MERGEPAINT, (~src | dst) & 0xFFFFFF},
      {PATCOPY, 0x808080},
      {PATINVERT, 0x808080 ^ dst},
      {MERGECOPY, 0x808080 & src},
  };
  for (const Case& c : cases) {
    SurfaceDc a(2, 1), b(2, 1);
    a.surface->Set(0, 0, src);
    b.surface->Set(0, 0, dst);
    SelectObject(b.dc, GetStockObject(GRAY_BRUSH));
    EXPECT_TRUE(BitBlt(b.dc, 0, 0, 1, 1, a.dc, 0, 0, c.rop));
    EXPECT_EQ(c.expect, b.At(0, 0)) << std::hex << c.rop;
    EXPECT_EQ(0xFFFFFFu, b.At(1, 0));
  }
  SurfaceDc p(3, 1);
  EXPECT_TRUE(PatBlt(p.dc, 0, 0, 2, 1, BLACKNESS));
  EXPECT_FALSE(PatBlt(p.dc, 0, 0, 2, 1, SRCCOPY));  // needs a source
  EXPECT_EQ("##.\n", p.Picture());
}

TEST_F(BitmapTest, MonochromeConversions) {
  // Colour to mono: the source background colour becomes 1 (white), the rest 0.
  SurfaceDc colour(3, 1);
  colour.surface->Set(0, 0, 0x808000);  // the key colour, as COLORREF 0x008080
  colour.surface->Set(1, 0, 0x123456);
  SetBkColor(colour.dc, RGB(0x80, 0x80, 0x00));
  HDC monoDc = CreateCompatibleDC(colour.dc);
  HBITMAP mono = CreateBitmap(3, 1, 1, 1, nullptr);
  SelectObject(monoDc, mono);
  EXPECT_EQ(1, GetDeviceCaps(monoDc, BITSPIXEL));
  BitBlt(monoDc, 0, 0, 3, 1, colour.dc, 0, 0, SRCCOPY);
  EXPECT_EQ(RGB(255, 255, 255), GetPixel(monoDc, 0, 0));
  EXPECT_EQ(RGB(0, 0, 0), GetPixel(monoDc, 1, 0));
  // Mono to colour: 0 takes the destination's text colour, 1 its background colour.
  SurfaceDc out(3, 1);
  SetTextColor(out.dc, RGB(255, 0, 0));
  SetBkColor(out.dc, RGB(0, 255, 0));
  BitBlt(out.dc, 0, 0, 3, 1, monoDc, 0, 0, SRCCOPY);
  EXPECT_EQ(0x00FF00u, out.At(0, 0));
  EXPECT_EQ(0xFF0000u, out.At(1, 0));
  // Drawing on a mono bitmap takes the nearer of black and white.
  EXPECT_EQ(RGB(255, 255, 255), SetPixel(monoDc, 2, 0, RGB(200, 200, 200)));
  EXPECT_EQ(RGB(0, 0, 0), SetPixel(monoDc, 2, 0, RGB(100, 100, 100)));
  DeleteDC(monoDc);
  DeleteObject(mono);
  // A fresh memory DC holds a 1 x 1 monochrome bitmap.
  HDC fresh = CreateCompatibleDC(nullptr);
  BITMAP bm{};
  GetObjectA(GetCurrentObject(fresh, OBJ_BITMAP), sizeof bm, &bm);
  EXPECT_EQ(1, bm.bmWidth);
  EXPECT_EQ(1, bm.bmBitsPixel);
  DeleteDC(fresh);
}

TEST_F(BitmapTest, StretchModes) {
  // 4 x 1 source: black, white, white, white.
  SurfaceDc src(4, 1);
  src.surface->Set(0, 0, 0);
  struct Case {
    int mode;
    uint32_t left;
  } cases[] = {{BLACKONWHITE, 0x000000}, {WHITEONBLACK, 0xFFFFFF}, {COLORONCOLOR, 0xFFFFFF}, {HALFTONE, 0x7F7F7F}};
  for (const Case& c : cases) {
    SurfaceDc d(2, 1);
    d.surface->Set(0, 0, 0x123456);
    SetStretchBltMode(d.dc, c.mode);
    StretchBlt(d.dc, 0, 0, 2, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(c.left, d.At(0, 0)) << c.mode;
  }
  // Enlarging repeats pixels; a negative width mirrors.
  SurfaceDc big(4, 1), mirror(4, 1);
  StretchBlt(big.dc, 0, 0, 4, 1, src.dc, 0, 0, 2, 1, SRCCOPY);
  EXPECT_EQ("##..\n", big.Picture());
  StretchBlt(mirror.dc, 3, 0, -4, 1, src.dc, 0, 0, 4, 1, SRCCOPY);
  EXPECT_EQ("...#\n", mirror.Picture());
  // StretchDIBits of a bottom-up 1-bit DIB, doubled.
  Info info(2, 1, 1);
  info.colors[1] = RGBQUAD{255, 255, 255, 0};
  BYTE bits[4] = {0x40, 0, 0, 0};  // black, white
  SurfaceDc dib(4, 2);
  StretchDIBits(dib.dc, 0, 0, 4, 2, 0, 0, 2, 1, bits, info.bi(), DIB_RGB_COLORS, SRCCOPY);
  EXPECT_EQ("##..\n##..\n", dib.Picture());
}

TEST_F(BitmapTest, ScrollingBlitOnItself) {
  SurfaceDc s(5, 1);
  s.surface->Set(0, 0, 0);
  s.surface->Set(1, 0, 0);
  BitBlt(s.dc, 1, 0, 4, 1, s.dc, 0, 0, SRCCOPY);
  EXPECT_EQ("###..\n", s.Picture());
}

TEST_F(BitmapTest, BitmapBitsAndBadHeaders) {
  SurfaceDc s(1, 1);
  WORD rows[2] = {0x00A0, 0x0050};  // 1-bit rows padded to 16 bits
  HBITMAP mono = CreateBitmap(4, 2, 1, 1, rows);
  BYTE back[4] = {};
  EXPECT_EQ(4, GetBitmapBits(mono, sizeof back, back));
  EXPECT_EQ(0, std::memcmp(rows, back, 4));
  DeleteObject(mono);
  Info bad(4, 4, 7);
  EXPECT_EQ(nullptr, CreateDIBSection(s.dc, bad.bi(), DIB_RGB_COLORS, nullptr, nullptr, 0));
  Info rle(4, 4, 8);
  rle.h.biCompression = BI_RLE8;
  BYTE data[16] = {};
  EXPECT_EQ(0, SetDIBitsToDevice(s.dc, 0, 0, 4, 4, 0, 0, 0, 4, data, rle.bi(), DIB_RGB_COLORS));
  Info zero(0, 4, 8);
  EXPECT_EQ(0, StretchDIBits(s.dc, 0, 0, 1, 1, 0, 0, 1, 1, data, zero.bi(), DIB_RGB_COLORS, SRCCOPY));
  WhFault_Set("CreateCompatibleBitmap", 1);
  EXPECT_EQ(nullptr, CreateCompatibleBitmap(s.dc, 2, 2));
}

class EightBitTest : public BitmapTest {
 protected:
  void SetUp() override {
    BitmapTest::SetUp();
    WhProfile_SetScreen(640, 480, 8);
  }
};

TEST_F(EightBitTest, DeviceCapsAndRealisation) {
  SurfaceDc s(1, 1);
  EXPECT_EQ(8, GetDeviceCaps(s.dc, BITSPIXEL));
  EXPECT_EQ(640, GetDeviceCaps(s.dc, HORZRES));
  EXPECT_EQ(96, GetDeviceCaps(s.dc, LOGPIXELSY));
  EXPECT_NE(0, GetDeviceCaps(s.dc, RASTERCAPS) & RC_PALETTE);
  EXPECT_EQ(256, GetDeviceCaps(s.dc, SIZEPALETTE));
  struct {
    LOGPALETTE lp;
    PALETTEENTRY more[2];
  } pal{{0x300, 3, {{1, 2, 3, 0}}}, {{0, 0, 0, 0}, {4, 5, 6, 0}}};
  HPALETTE hp = CreatePalette(&pal.lp);
  SelectPalette(s.dc, hp, FALSE);
  EXPECT_EQ(2u, RealizePalette(s.dc));  // black is a static colour already
  EXPECT_EQ(0u, RealizePalette(s.dc));
  PALETTEENTRY e[256];
  EXPECT_EQ(256u, GetSystemPaletteEntries(s.dc, 0, 256, e));
  EXPECT_EQ(1, e[10].peRed);
  EXPECT_EQ((UINT)SYSPAL_STATIC, SetSystemPaletteUse(s.dc, SYSPAL_NOSTATIC));
  EXPECT_EQ((UINT)SYSPAL_NOSTATIC, GetSystemPaletteUse(s.dc));
  SelectPalette(s.dc, (HPALETTE)GetStockObject(DEFAULT_PALETTE), FALSE);
  DeleteObject(hp);
}

TEST_F(BitmapTest, TrueColourRealisesNothing) {
  SurfaceDc s(1, 1);
  EXPECT_EQ(24, GetDeviceCaps(s.dc, BITSPIXEL));
  HPALETTE hp = CreateHalftonePalette(s.dc);
  SelectPalette(s.dc, hp, FALSE);
  EXPECT_EQ(0u, RealizePalette(s.dc));
  EXPECT_EQ(0u, GetSystemPaletteEntries(s.dc, 0, 1, nullptr));
  WhFault_Set("CreatePalette", 1);
  LOGPALETTE one{0x300, 1, {{0, 0, 0, 0}}};
  EXPECT_EQ(nullptr, CreatePalette(&one));
}

}  // namespace
