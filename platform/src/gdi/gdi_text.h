// Fonts: LOGFONT objects, their realisation with FreeType at a pixel size,
// glyph metrics and bitmaps, and text layout shared by the text calls and
// paths.
#pragma once

#include <map>
#include <string>

#include "gdi_objects.h"

namespace wh::gdi {

struct FontObj : GdiObject {
  FontObj() : GdiObject(Kind::Font) {}
  LOGFONTW lf{};
};

LOGFONTA FontLogA(const FontObj& font);
std::shared_ptr<FontObj> StockFont(int index);

struct Glyph {
  int advance = 0;            // whole pixels along the baseline
  bool missing = false;       // the font has no glyph for the character
  int left = 0, top = 0;      // bitmap offset from the pen position (top: above the baseline)
  int width = 0, height = 0;  // bitmap size
  std::vector<uint8_t> bits;  // one byte per pixel, 0 or 1
  bool rendered = false;      // the bitmap has been made (text drawn on pixels needs it)
};

// A font at one pixel size and angle.
struct Realized {
  std::string file;
  std::string family;  // "Liberation Sans" ...
  bool fixedPitch = false;
  int ppem = 0;
  int ascent = 0, descent = 0, internalLeading = 0, externalLeading = 0;
  int aveWidth = 0, maxWidth = 0;
  int weight = FW_NORMAL;
  bool italic = false, underline = false, strikeOut = false;
  int underlinePos = 0, underlineThickness = 1;  // below the baseline
  int strikePos = 0;                             // above the baseline
  int escapement = 0;                            // tenths of a degree, counter-clockwise
  BYTE charSet = 0, pitchAndFamily = 0;
  void* face = nullptr;  // FT_Face at this size, owned by this realisation
  std::map<char32_t, Glyph> glyphs;
  int Height() const { return ascent + descent; }
  Realized();
  ~Realized();
  Realized(const Realized&) = delete;
  Realized& operator=(const Realized&) = delete;
};

// The selected font of a DC at the DC's scale (device pixels).
std::shared_ptr<Realized> RealizeFont(Dc& dc);
// A glyph's advance and whether the font has it; GetGlyphBitmap also makes
// its bitmap, which only text drawn on pixels needs (a printer gets outlines).
const Glyph& GetGlyph(Realized& r, char32_t ch);
const Glyph& GetGlyphBitmap(Realized& r, char32_t ch);
// The outline of a glyph at the pen position (device coordinates, baseline
// at `origin`), rotated by the font's escapement, as path points.
bool GlyphOutline(Realized& r, char32_t ch, double originX, double originY, std::vector<POINT>& points,
                  std::vector<BYTE>& types);
// Face name mapping: the family drawn for a Windows face name (`known`: the
// name is one the layer maps; others get a DejaVu family by pitch and family).
std::string MapFamily(const std::u16string& face, BYTE pitchAndFamily, bool* known = nullptr);

// Text through a DC: the widths of the characters with the DC's extra spacing.
std::vector<int> Advances(Dc& dc, Realized& r, const std::u16string& text, const INT* dx = nullptr);

// Draws or records a string at a logical point with the DC's alignment;
// `rect`/`options` as for ExtTextOut. Used by TextOut, ExtTextOut and DrawText.
bool DrawString(Dc& dc, int x, int y, UINT options, const RECT* rect, const std::u16string& text, const INT* dx,
                int underlineIndex = -1);

}  // namespace wh::gdi
