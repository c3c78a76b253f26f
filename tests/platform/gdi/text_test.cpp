// Fonts and text: face mapping, metrics, extents, rendered bounding boxes,
// alignment, rotation, DrawText layout and mnemonics.
#include <cstring>

#include "gdi_test_util.h"

using gditest::SurfaceDc;

namespace {

class TextTest : public WinhostTest {};

// The bounding box of the pixels that are not white.
RECT Ink(const SurfaceDc& s, uint32_t background = 0xFFFFFF) {
  // The box starts inverted, so the first differing pixel sets all four sides; if no pixel
  // differs, left stays above right and the box is empty.
  RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  for (int y = 0; y < s.surface->height; ++y)
    for (int x = 0; x < s.surface->width; ++x)
      if (s.At(x, y) != background) {
        r.left = std::min<LONG>(r.left, x), r.top = std::min<LONG>(r.top, y);
        // right and bottom are exclusive, hence one past the pixel.
        r.right = std::max<LONG>(r.right, x + 1), r.bottom = std::max<LONG>(r.bottom, y + 1);
      }
  return r;
}

// escapement is passed as both the escapement and the orientation, so rotated text turns its
// glyphs too. height keeps the sign rule that HeightsAndMetrics checks.
HFONT Font(int height, const char* face, int weight = FW_NORMAL, int escapement = 0, BOOL underline = FALSE) {
  return CreateFontA(height, 0, escapement, escapement, weight, FALSE, underline, FALSE, DEFAULT_CHARSET, 0, 0, 0, 0,
                     face);
}

// Known names come back exactly as asked, lower case included; an unknown face is reported under
// its fallback's name, DejaVu Sans.
TEST_F(TextTest, FaceNamesMapToThreeFamilies) {
  SurfaceDc s(1, 1);
  struct Case {
    const char* face;
    const char* reported;
    bool fixed;
  } cases[] = {{"Arial", "Arial", false},
               {"ms sans serif", "ms sans serif", false},
               {"Tahoma", "Tahoma", false},
               {"Courier New", "Courier New", true},
               {"Times New Roman", "Times New Roman", false},
               {"No Such Face", "DejaVu Sans", false}};
  for (const Case& c : cases) {
    HFONT f = Font(-13, c.face);
    HGDIOBJ old = SelectObject(s.dc, f);
    char face[LF_FACESIZE];
    EXPECT_EQ((int)std::strlen(c.reported), GetTextFaceA(s.dc, sizeof face, face));
    EXPECT_STREQ(c.reported, face);
    // Only the first width of each pair is used: 'i' against 'W', which are equal only in a
    // fixed-pitch face.
    int widths[2];
    GetCharWidthA(s.dc, 'i', 'j', widths);
    INT w[2];
    GetCharWidthA(s.dc, 'W', 'X', w);
    EXPECT_EQ(c.fixed, widths[0] == w[0]) << c.face;
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
    // A set TMPF_FIXED_PITCH bit means variable pitch, so a fixed face is expected with the bit
    // clear.
    EXPECT_EQ(c.fixed, (tm.tmPitchAndFamily & TMPF_FIXED_PITCH) == 0) << c.face;
    SelectObject(s.dc, old);
    DeleteObject(f);
  }
}

// What a program reads of the faces it asks for on the screen at 96 dpi:
// the Windows faces' own heights, average widths ("x" for the bitmap faces)
// and dialog base units (the rounded average of the 52 Latin letters).
TEST_F(TextTest, WindowsFacesKeepTheirScreenMetrics) {
  SurfaceDc s(1, 1);
  // A zero in tmHeight, ascent or baseX means that value is not checked for the row; aveWidth is
  // checked for every row.
  struct Case {
    const char* face;
    int height, weight;
    int tmHeight, ascent, aveWidth, baseX;
  } cases[] = {
      {"MS Sans Serif", -11, FW_NORMAL, 13, 11, 5, 6},  // 8 points: the dialogs' face
      {"MS Sans Serif", -12, 500, 13, 11, 5, 6},        // a 12-pixel request still gets the 8-point size
      {"MS Sans Serif", 8, FW_NORMAL, 13, 11, 5, 6},    // below the smallest size: the smallest
      {"ms shell dlg", -11, FW_NORMAL, 13, 11, 5, 6},
      {"Microsoft Sans Serif", -11, FW_NORMAL, 13, 11, 5, 6},
      {"Helv", -11, FW_NORMAL, 13, 11, 5, 6},
      {"MS Sans Serif", -13, FW_NORMAL, 16, 13, 6, 7},  // 10 points
      {"System", 16, FW_BOLD, 16, 13, 7, 8},
      {"System", 12, FW_NORMAL, 16, 13, 7, 8},  // one size, always bold
      // Metric-compatible outline faces (heights as their own tables give
      // them, 0: not checked here): Arial's, Times New Roman's and Courier
      // New's average widths, which their substitutes store otherwise.
      {"Arial", -11, FW_NORMAL, 0, 0, 5, 6},
      {"Arial", -16, FW_NORMAL, 0, 0, 7, 0},
      {"Times New Roman", -16, FW_NORMAL, 0, 0, 6, 0},
      {"Courier New", -16, FW_NORMAL, 0, 0, 10, 10},
  };
  for (const Case& c : cases) {
    HFONT f = Font(c.height, c.face, c.weight);
    HGDIOBJ old = SelectObject(s.dc, f);
    TEXTMETRICA tm{};
    ASSERT_TRUE(GetTextMetricsA(s.dc, &tm));
    SIZE letters{};
    // The extent of all 52 Latin letters gives the dialog base unit checked below.
    GetTextExtentPoint32A(s.dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &letters);
    std::string what = std::string(c.face) + " " + std::to_string(c.height);
    if (c.tmHeight) {
      EXPECT_EQ(c.tmHeight, tm.tmHeight) << what;
    }
    if (c.ascent) {
      EXPECT_EQ(c.ascent, tm.tmAscent) << what;
    }
    EXPECT_EQ(c.aveWidth, tm.tmAveCharWidth) << what;
    if (c.baseX) {
      // (cx / 26 + 1) / 2 is cx / 52 rounded to the nearest whole number: a 312-pixel extent gives
      // 312 / 26 = 12, then 13 / 2 = 6.
      EXPECT_EQ(c.baseX, (letters.cx / 26 + 1) / 2) << what << ": " << letters.cx;
    }
    SelectObject(s.dc, old);
    DeleteObject(f);
  }
  // The stock System font and GetDialogBaseUnits: 8 by 16.
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  TEXTMETRICA tm{};
  GetTextMetricsA(s.dc, &tm);
  EXPECT_EQ(16, tm.tmHeight);
  EXPECT_EQ(FW_BOLD, tm.tmWeight);
  EXPECT_EQ(0, tm.tmPitchAndFamily & (TMPF_TRUETYPE | TMPF_VECTOR)) << "a bitmap face";
  EXPECT_EQ(MAKELONG(8, 16), GetDialogBaseUnits());
}

TEST_F(TextTest, HeightsAndMetrics) {
  SurfaceDc s(1, 1);
  HFONT em = Font(-20, "Arial"), cell = Font(20, "Arial");
  TEXTMETRICA a, b;
  SelectObject(s.dc, em);
  GetTextMetricsA(s.dc, &a);
  SelectObject(s.dc, cell);
  GetTextMetricsA(s.dc, &b);
  // A negative height is the character height; a positive one the cell.
  EXPECT_EQ(20, a.tmHeight - a.tmInternalLeading);
  EXPECT_EQ(20, b.tmHeight);
  EXPECT_EQ(a.tmHeight, a.tmAscent + a.tmDescent);
  EXPECT_GT(a.tmAveCharWidth, 0);
  EXPECT_GE(a.tmMaxCharWidth, a.tmAveCharWidth);
  // The stock font goes back in first, so neither test font is selected when it is deleted; the
  // later tests end the same way.
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(em);
  DeleteObject(cell);
}

TEST_F(TextTest, ExtentsAddUpTheCharacterWidths) {
  SurfaceDc s(1, 1);
  HFONT f = Font(-11, "MS Sans Serif");
  SelectObject(s.dc, f);
  SIZE size;
  ASSERT_TRUE(GetTextExtentPoint32A(s.dc, "Agj", 3, &size));
  INT w[3];
  GetCharWidthA(s.dc, 'A', 'A', &w[0]);
  GetCharWidthA(s.dc, 'g', 'g', &w[1]);
  GetCharWidthA(s.dc, 'j', 'j', &w[2]);
  // The extent is the plain sum of the three advance widths, with nothing added between
  // characters.
  EXPECT_EQ(w[0] + w[1] + w[2], size.cx);
  TEXTMETRICA tm;
  GetTextMetricsA(s.dc, &tm);
  // The extent's height is the full cell, tmHeight, whatever the letters.
  EXPECT_EQ(tm.tmHeight, size.cy);
  SIZE empty;
  GetTextExtentPoint32A(s.dc, "", 0, &empty);
  EXPECT_EQ(0, empty.cx);
  // Bold is wider.
  HFONT bold = Font(-11, "MS Sans Serif", FW_BOLD);
  SelectObject(s.dc, bold);
  SIZE boldSize;
  GetTextExtentPoint32A(s.dc, "Agj", 3, &boldSize);
  EXPECT_GT(boldSize.cx, size.cx);
  // The extra spacing adds 2 pixels after each character, 3 × 2 = 6 for "Agj", still in the bold
  // font.
  SetTextCharacterExtra(s.dc, 2);
  SIZE spaced;
  GetTextExtentPoint32A(s.dc, "Agj", 3, &spaced);
  EXPECT_EQ(boldSize.cx + 6, spaced.cx);
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
  DeleteObject(bold);
}

TEST_F(TextTest, RenderedStringLiesInItsCell) {
  SurfaceDc s(120, 40);
  HFONT f = Font(-16, "Arial");
  SelectObject(s.dc, f);
  // TRANSPARENT leaves the background white, so Ink finds only glyph pixels.
  SetBkMode(s.dc, TRANSPARENT);
  ASSERT_TRUE(TextOutA(s.dc, 10, 5, "Hello", 5));
  SIZE size;
  GetTextExtentPoint32A(s.dc, "Hello", 5, &size);
  RECT ink = Ink(s);
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 10 + size.cx);
  EXPECT_GE(ink.top, 5);
  EXPECT_LE(ink.bottom, 5 + size.cy);
  // Ink covering more than half the extent shows that glyphs were drawn, not just a stray pixel.
  EXPECT_GT(ink.right - ink.left, size.cx / 2);
  // The same call draws the same pixels.
  SurfaceDc again(120, 40);
  SelectObject(again.dc, f);
  SetBkMode(again.dc, TRANSPARENT);
  TextOutA(again.dc, 10, 5, "Hello", 5);
  // Drawing the same call on a fresh surface must give identical pixels.
  EXPECT_EQ(s.surface->pixels, again.surface->pixels);
  // Centred on the point, and on the baseline.
  SurfaceDc c(120, 40);
  SelectObject(c.dc, f);
  SetBkMode(c.dc, TRANSPARENT);
  // SetTextAlign returns the former alignment, which is TA_LEFT | TA_TOP by default.
  EXPECT_EQ((UINT)(TA_LEFT | TA_TOP), SetTextAlign(c.dc, TA_CENTER | TA_BASELINE));
  TextOutA(c.dc, 60, 30, "Hello", 5);
  RECT ci = Ink(c);
  EXPECT_NEAR((ci.left + ci.right) / 2, 60, 2);
  // "Hello" has no descenders, so its ink ends within a few pixels of the baseline at y 30.
  EXPECT_LE(ci.bottom, 31);
  EXPECT_GE(ci.bottom, 28);
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(again.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(c.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(TextTest, OpaqueBackgroundAndClippedExtTextOut) {
  SurfaceDc s(80, 30);
  HFONT f = Font(-12, "Arial");
  SelectObject(s.dc, f);
  SetBkColor(s.dc, RGB(255, 0, 0));
  TextOutA(s.dc, 0, 0, "Ab", 2);
  SIZE size;
  GetTextExtentPoint32A(s.dc, "Ab", 2, &size);
  // At returns 0xRRGGBB, so RGB(255, 0, 0) reads as 0xFF0000; the opaque cell ends exactly at x
  // size.cx - 1.
  EXPECT_EQ(0xFF0000u, s.At(size.cx - 1, 0));  // the cell's corner takes the background colour
  EXPECT_EQ(0xFFFFFFu, s.At(size.cx, 0));
  // In the default opaque mode the red cell itself counts as ink, so the box is the text cell from
  // the origin.
  RECT ink = Ink(s);
  EXPECT_EQ(0, ink.left);
  EXPECT_EQ(size.cx, ink.right);
  EXPECT_EQ(size.cy, ink.bottom);
  // ETO_OPAQUE fills the rectangle; ETO_CLIPPED keeps the text inside it.
  SurfaceDc e(80, 30);
  SelectObject(e.dc, f);
  SetBkColor(e.dc, RGB(0, 0, 255));
  RECT r{5, 5, 12, 20};
  // The four W's are wider than the 7-pixel rectangle. ETO_CLIPPED cuts them at x 12, and
  // ETO_OPAQUE paints the whole rectangle, so its bottom-left pixel is blue although no glyph
  // reaches it.
  ExtTextOutA(e.dc, 5, 5, ETO_OPAQUE | ETO_CLIPPED, &r, "WWWW", 4, nullptr);
  RECT ei = Ink(e);
  EXPECT_EQ(5, ei.left);
  EXPECT_EQ(12, ei.right);
  EXPECT_EQ(20, ei.bottom);
  EXPECT_EQ(0x0000FFu, e.At(5, 19));
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  SelectObject(e.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(TextTest, RotatedText) {
  SurfaceDc s(60, 120);
  // Escapement is given in tenths of a degree.
  HFONT f = Font(-16, "Arial", FW_NORMAL, 900);  // 90 degrees: upwards
  SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  SetTextAlign(s.dc, TA_BASELINE);
  TextOutA(s.dc, 30, 110, "Rotated", 7);
  RECT ink = Ink(s);
  // Text running upward makes the ink much taller than it is wide.
  EXPECT_GT(ink.bottom - ink.top, 2 * (ink.right - ink.left));
  EXPECT_LE(ink.bottom, 111);
  // The baseline runs straight up through x 30, and the glyph bodies lie to its left.
  EXPECT_LE(ink.right, 31);  // the glyphs stand left of the baseline
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(TextTest, DrawTextLayout) {
  SurfaceDc s(200, 100);
  HFONT f = Font(-12, "Arial");
  SelectObject(s.dc, f);
  TEXTMETRICA tm;
  GetTextMetricsA(s.dc, &tm);
  SIZE one;
  GetTextExtentPoint32A(s.dc, "alpha beta", 10, &one);
  RECT calc{0, 0, 500, 0};
  // DT_CALCRECT only measures: it sets right and bottom and returns the height, here one line.
  EXPECT_EQ(tm.tmHeight, DrawTextA(s.dc, "alpha beta", -1, &calc, DT_CALCRECT | DT_SINGLELINE));
  EXPECT_EQ(one.cx, calc.right);
  EXPECT_EQ(tm.tmHeight, calc.bottom);
  // Word breaking into two lines, and explicit line breaks.
  RECT narrow{0, 0, one.cx - 5, 0};
  EXPECT_EQ(2 * tm.tmHeight, DrawTextA(s.dc, "alpha beta", -1, &narrow, DT_CALCRECT | DT_WORDBREAK));
  RECT lines{0, 0, 500, 0};
  // Both "\n" and "\r\n" end a line, which gives three lines.
  EXPECT_EQ(3 * tm.tmHeight, DrawTextA(s.dc, "a\nb\r\nc", -1, &lines, DT_CALCRECT));
  // Mnemonics: "&&" is one ampersand, "&F" underlines F and is measured without the '&'.
  SIZE file, amp;
  GetTextExtentPoint32A(s.dc, "File", 4, &file);
  // "A&B" is the reference width for "A&&B", whose "&&" shows as one ampersand.
  GetTextExtentPoint32A(s.dc, "A&B", 3, &amp);
  RECT m{0, 0, 500, 0};
  DrawTextA(s.dc, "&File", -1, &m, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(file.cx, m.right);
  RECT a2{0, 0, 500, 0};
  DrawTextA(s.dc, "A&&B", -1, &a2, DT_CALCRECT | DT_SINGLELINE);
  EXPECT_EQ(amp.cx, a2.right);
  RECT raw{0, 0, 500, 0};
  DrawTextA(s.dc, "&File", -1, &raw, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
  // With DT_NOPREFIX the '&' is measured as a character, so the result is wider than "File".
  EXPECT_GT(raw.right, file.cx);
  SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(TextTest, DrawTextDrawsAlignedClippedAndUnderlined) {
  HFONT f = Font(-12, "Arial");
  SurfaceDc s(100, 40);
  SelectObject(s.dc, f);
  SetBkMode(s.dc, TRANSPARENT);
  RECT r{0, 0, 100, 40};
  SIZE size;
  GetTextExtentPoint32A(s.dc, "Hi", 2, &size);
  DrawTextA(s.dc, "Hi", -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = Ink(s);
  EXPECT_GE(ink.left, (100 - size.cx) / 2);
  // The +1 on the far edges allows for rounding when the leftover space is odd.
  EXPECT_LE(ink.right, (100 + size.cx) / 2 + 1);
  EXPECT_GE(ink.top, (40 - size.cy) / 2);
  EXPECT_LE(ink.bottom, (40 + size.cy) / 2 + 1);
  // A cut text ends in "..." within the rectangle.
  SurfaceDc e(100, 20);
  SelectObject(e.dc, f);
  RECT small{0, 0, 30, 20};
  // DT_NOCLIP lets any overflow show, so ink ending within 30 means the text was shortened to fit
  // with its "...".
  DrawTextA(e.dc, "A very long caption", -1, &small, DT_SINGLELINE | DT_END_ELLIPSIS | DT_NOCLIP);
  EXPECT_LE(Ink(e).right, 30);
  // The underline of a mnemonic lies below the baseline under its letter only.
  SurfaceDc u(60, 20), plain(60, 20);
  for (SurfaceDc* d : {&u, &plain}) SelectObject(d->dc, f);
  RECT ur{0, 0, 60, 20};
  // The two surfaces should differ only by the mnemonic's underline, since the '&' itself is not
  // drawn.
  DrawTextA(u.dc, "a&b", -1, &ur, DT_SINGLELINE);
  DrawTextA(plain.dc, "ab", -1, &ur, DT_SINGLELINE);
  INT wa;
  GetCharWidthA(u.dc, 'a', 'a', &wa);
  int differ = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 60; ++x)
      if (u.At(x, y) != plain.At(x, y)) {
        ++differ;
        // Every changed pixel lies at or to the right of the advance of 'a', so the underline sits
        // under 'b' only.
        EXPECT_GE(x, wa);
      }
  EXPECT_GT(differ, 0);
  // All four DCs drop the test font before it is deleted.
  for (SurfaceDc* d : {&s, &e, &u, &plain}) SelectObject(d->dc, GetStockObject(SYSTEM_FONT));
  DeleteObject(f);
}

TEST_F(TextTest, FamiliesCharsetsAndFailures) {
  SurfaceDc s(1, 1);
  std::vector<std::string> names;
  EnumFontFamiliesA(
      s.dc, nullptr,
      [](const LOGFONTA* lf, const TEXTMETRICA*, DWORD type, LPARAM p) -> int {
        // With a null family name the callback sees the families one by one, each as a TrueType
        // face; returning 1 continues the enumeration.
        reinterpret_cast<std::vector<std::string>*>(p)->push_back(lf->lfFaceName);
        EXPECT_EQ((DWORD)TRUETYPE_FONTTYPE, type);
        return 1;
      },
      (LPARAM)&names);
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Arial"));
  EXPECT_NE(names.end(), std::find(names.begin(), names.end(), "Courier New"));
  int calls = 0;
  EnumFontFamiliesA(
      s.dc, "Times New Roman",
      [](const LOGFONTA*, const TEXTMETRICA*, DWORD, LPARAM p) -> int { return ++*(int*)p, 1; }, (LPARAM)&calls);
  // Naming a family reports just that one face.
  EXPECT_EQ(1, calls);
  CHARSETINFO cs;
  // With TCI_SRCCODEPAGE the code page travels in the pointer's value, not in memory it points to.
  EXPECT_TRUE(TranslateCharsetInfo((DWORD*)(uintptr_t)949, &cs, TCI_SRCCODEPAGE));
  EXPECT_EQ((UINT)HANGEUL_CHARSET, cs.ciCharset);
  EXPECT_FALSE(TranslateCharsetInfo((DWORD*)(uintptr_t)12345, &cs, TCI_SRCCODEPAGE));
  // WhFault_Set makes the named call fail. With a count of 1 only the next call fails, as the two
  // TextOutA calls below show.
  WhFault_Set("TranslateCharsetInfo", 1);
  EXPECT_FALSE(TranslateCharsetInfo((DWORD*)(uintptr_t)1252, &cs, TCI_SRCCODEPAGE));
  WhFault_Set("TextOut", 1);
  EXPECT_FALSE(TextOutA(s.dc, 0, 0, "x", 1));
  EXPECT_TRUE(TextOutA(s.dc, 0, 0, "x", 1));
  LOGFONTA lf{};
  lf.lfHeight = -9;
  std::strcpy(lf.lfFaceName, "Small Fonts");
  HFONT f = CreateFontIndirectA(&lf);
  LOGFONTA back{};
  // GetObjectA returns the bytes it wrote and gives back the LOGFONT as created, with face and
  // height unchanged.
  EXPECT_EQ((int)sizeof back, GetObjectA(f, sizeof back, &back));
  EXPECT_STREQ("Small Fonts", back.lfFaceName);
  EXPECT_EQ(-9, back.lfHeight);
  DeleteObject(f);
}

}  // namespace

// Fonts created, used and deleted one after another leave a bounded number of
// realisations (and their faces and glyphs) behind.
TEST_F(TextTest, DeletedFontsLeaveBoundedCaches) {
  // A memory DC holding a 200 × 60 bitmap gives TextOutA somewhere to draw.
  HDC dc = CreateCompatibleDC(nullptr);
  HBITMAP bm = CreateCompatibleBitmap(dc, 200, 60);
  HGDIOBJ oldBm = SelectObject(dc, bm);
  int most = 0;
  for (int i = 0; i < 200; i++) {
    // Heights 8..207 with alternating weights give each of the 200 fonts a new size.
    HFONT f = CreateFontA(-(8 + i), 0, 0, 0, i % 2 ? FW_BOLD : FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, f);
    ASSERT_TRUE(TextOutA(dc, 0, 0, "Ag", 2));
    SelectObject(dc, old);
    DeleteObject(f);
    // The count is sampled after each delete, and its peak over all 200 rounds must stay at most
    // 64.
    most = std::max(most, WhGdi_RealizedFonts());
  }
  EXPECT_LE(most, 64);
  SelectObject(dc, oldBm);
  DeleteObject(bm);
  DeleteDC(dc);
}
