// Fonts: LOGFONT objects, Windows face names mapped to the DejaVu families,
// realisation with FreeType (unhinted outlines and monochrome rendering, so
// that every run draws the same pixels), glyph bitmaps and outlines.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gdi_text.h"

namespace wh::gdi {

// The numeric fields up to the face name share their layout and are copied as bytes. The face is
// converted to ANSI and truncated to LF_FACESIZE - 1 bytes, so the zeroed last byte stays a
// terminator.
LOGFONTA FontLogA(const FontObj& font) {
  LOGFONTA a{};
  std::memcpy(&a, &font.lf, offsetof(LOGFONTA, lfFaceName));
  std::string face = ToAnsi(font.lf.lfFaceName, (int)WLen(font.lf.lfFaceName));
  std::strncpy(a.lfFaceName, face.c_str(), LF_FACESIZE - 1);
  return a;
}

static std::shared_ptr<FontObj> NewFont(const LOGFONTW& lf) {
  auto f = std::make_shared<FontObj>();
  f->lf = lf;
  // Forces a terminator even if the caller's face name filled all LF_FACESIZE characters.
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return f;
}

static LOGFONTW MakeLog(int height, int weight, const char* face, BYTE pitch) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch;
  // The ASCII face is widened byte by byte, up to 31 characters.
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = (WCHAR)face[i];
  return lf;
}

// Each font is created on first request and kept for the life of the process, flagged as stock.
// DEFAULT_PALETTE lies inside the range and returns null. The default case covers the remaining
// fixed-pitch indices.
std::shared_ptr<FontObj> StockFont(int index) {
  static std::shared_ptr<FontObj> fonts[DEFAULT_GUI_FONT + 1];
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT || index == DEFAULT_PALETTE) return nullptr;
  if (!fonts[index]) {
    LOGFONTW lf;
    switch (index) {
      case SYSTEM_FONT: lf = MakeLog(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS); break;
      case DEVICE_DEFAULT_FONT: lf = MakeLog(16, FW_BOLD, "System", VARIABLE_PITCH | FF_SWISS); break;
      case ANSI_VAR_FONT: lf = MakeLog(-11, FW_NORMAL, "MS Sans Serif", VARIABLE_PITCH | FF_SWISS); break;
      case DEFAULT_GUI_FONT: lf = MakeLog(-11, FW_NORMAL, "MS Shell Dlg", VARIABLE_PITCH | FF_SWISS); break;
      default: lf = MakeLog(-13, FW_NORMAL, "Courier", FIXED_PITCH | FF_MODERN); break;
    }
    auto f = NewFont(lf);
    f->stock = true;
    AddObject(f);
    fonts[index] = f;
  }
  return fonts[index];
}

// ---- face names ----

namespace {
// A Windows face name and the family drawn for it. The DejaVu names map to themselves, so asking
// for them counts as known.
struct Alias {
  const char* windows;
  const char* family;
};
const Alias kAliases[] = {
    {"MS Sans Serif", "DejaVu Sans"},
    {"Microsoft Sans Serif", "DejaVu Sans"},
    {"MS Shell Dlg", "DejaVu Sans"},
    {"MS Shell Dlg 2", "DejaVu Sans"},
    {"Arial", "DejaVu Sans"},
    {"Tahoma", "DejaVu Sans"},
    {"Verdana", "DejaVu Sans"},
    {"Helvetica", "DejaVu Sans"},
    {"Small Fonts", "DejaVu Sans"},
    {"System", "DejaVu Sans"},
    {"Segoe UI", "DejaVu Sans"},
    {"Gulim", "DejaVu Sans"},
    {"Dotum", "DejaVu Sans"},
    {"Courier New", "DejaVu Sans Mono"},
    {"Courier", "DejaVu Sans Mono"},
    {"Lucida Console", "DejaVu Sans Mono"},
    {"Fixedsys", "DejaVu Sans Mono"},
    {"Terminal", "DejaVu Sans Mono"},
    {"GulimChe", "DejaVu Sans Mono"},
    {"DotumChe", "DejaVu Sans Mono"},
    {"Times New Roman", "DejaVu Serif"},
    {"Times", "DejaVu Serif"},
    {"MS Serif", "DejaVu Serif"},
    {"Georgia", "DejaVu Serif"},
    {"DejaVu Sans", "DejaVu Sans"},
    {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    {"DejaVu Serif", "DejaVu Serif"},
};

// Case-insensitive for ASCII letters only; other characters must match exactly, and the lengths
// must be equal.
bool SameName(const std::u16string& a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i) {
    char16_t c = a[i];
    if (c >= 'a' && c <= 'z') c = (char16_t)(c - 32);
    char d = b[i];
    if (d >= 'a' && d <= 'z') d = (char)(d - 32);
    if (c != (char16_t)(unsigned char)d) return false;
  }
  return true;
}
}  // namespace

// The first alias match wins. Otherwise the low two bits give the pitch and the high nibble the
// family. For example, 0x12 (variable pitch, FF_ROMAN) gives Serif, while FIXED_PITCH wins over
// FF_ROMAN.
std::string MapFamily(const std::u16string& face, BYTE pitchAndFamily, bool* known) {
  if (known) *known = false;
  for (const Alias& a : kAliases)
    if (SameName(face, a.windows)) {
      if (known) *known = true;
      return a.family;
    }
  // An unknown or empty face: the pitch and family decide, else Sans.
  if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return "DejaVu Sans Mono";
  if ((pitchAndFamily & 0xF0) == FF_ROMAN) return "DejaVu Serif";
  return "DejaVu Sans";
}

// A non-empty WINHOST_FONT_DIR replaces the default directory. Serif uses "Italic" and the other
// families use "Oblique". For example, Sans bold italic gives DejaVuSans-BoldOblique.ttf.
static std::string FontFile(const std::string& family, bool bold, bool italic) {
  const char* dir = std::getenv("WINHOST_FONT_DIR");
  std::string base = std::string(dir && *dir ? dir : "/usr/share/fonts/truetype/dejavu") + "/";
  std::string stem = family == "DejaVu Sans Mono" ? "DejaVuSansMono"
                     : family == "DejaVu Serif"   ? "DejaVuSerif"
                                                  : "DejaVuSans";
  std::string style;
  if (bold && italic)
    style = stem == "DejaVuSerif" ? "-BoldItalic" : "-BoldOblique";
  else if (bold)
    style = "-Bold";
  else if (italic)
    style = stem == "DejaVuSerif" ? "-Italic" : "-Oblique";
  return base + stem + style + ".ttf";
}

// ---- FreeType ----

namespace {
// Initialised once. On failure it stays null, every face is null, and text falls back to aveWidth
// advances with no bitmaps.
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return lib;
}

// Opens face 0 of the file at ppem pixels; a width of 0 means the same as the height. A face that
// cannot be sized is released and null is returned.
FT_Face NewFace(const std::string& file, int ppem) {
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), file.c_str(), 0, &face)) face = nullptr;
  if (face && FT_Set_Pixel_Sizes(face, 0, (FT_UInt)ppem)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  return face;
}

// One face per font file for its size tables (a handful of files). Never destroyed.
FT_Face ProbeFace(const std::string& file) {
  // A failed open is stored as null and never retried.
  static auto& probes = *new std::map<std::string, FT_Face>;
  auto it = probes.find(file);
  if (it != probes.end()) return it->second;
  return probes[file] = NewFace(file, 16);
}

int g_realized = 0;       // live realisations
size_t g_glyphBytes = 0;  // bitmap bytes their glyphs hold
// Realisations kept for reuse beyond those in use; the least recently used go first.
const size_t kCachedFonts = 32;

// Converts font units to pixels with rounding, treating a upem of 0 as 2048. For example, 1901
// units at ppem 13 and upem 2048 is 12.07, which rounds to 12.
int Scale(long units, int ppem, int upem) { return (int)std::lround((double)units * ppem / (upem ? upem : 2048)); }
}  // namespace

Realized::Realized() { g_realized++; }
// Removes its glyphs' bytes from the count and frees its own face.
Realized::~Realized() {
  for (const auto& [ch, g] : glyphs) g_glyphBytes -= g.bits.size();
  if (face) FT_Done_Face((FT_Face)face);
  g_realized--;
}

// The key covers the file, the signed device height, the normalised escapement, underline,
// strike-out and weight. Fields outside the key, such as charSet, come from whichever LOGFONT
// first created the entry.
std::shared_ptr<Realized> RealizeFont(Dc& dc) {
  // Most recently used last. Fonts that are deleted leave it as newer ones
  // come, so a long-running process keeps a bounded number of faces and glyphs.
  static auto& cache = *new std::vector<std::pair<std::string, std::shared_ptr<Realized>>>;
  std::shared_ptr<FontObj> font = dc.st.font ? dc.st.font : StockFont(SYSTEM_FONT);
  const LOGFONTW& lf = font->lf;
  std::u16string face(lf.lfFaceName, WLen(lf.lfFaceName));
  std::string family = MapFamily(face, lf.lfPitchAndFamily);
  bool bold = lf.lfWeight >= 600, italic = lf.lfItalic != 0;
  std::string file = FontFile(family, bold, italic);
  // The height in device pixels.
  int h = lf.lfHeight;
  // A height of 0 becomes 16 logical units before scaling.
  if (h == 0) h = 16;
  int devH = std::max(1, ScaleY(dc, std::abs(h)));
  // Folded into 0..3599. For example, -900 becomes 2700.
  int esc = ((lf.lfEscapement % 3600) + 3600) % 3600;
  std::string key = file + "|" + std::to_string(h < 0 ? -devH : devH) + "|" + std::to_string(esc) + "|" +
                    std::to_string(lf.lfUnderline) + std::to_string(lf.lfStrikeOut) + "|" + std::to_string(lf.lfWeight);
  // Linear search; a hit is moved to the back as the most recent entry.
  for (auto it = cache.begin(); it != cache.end(); ++it)
    if (it->first == key) {
      auto found = *it;
      cache.erase(it);
      cache.push_back(found);
      return found.second;
    }
  auto r = std::make_shared<Realized>();
  r->file = file;
  r->family = family;
  r->fixedPitch = family == "DejaVu Sans Mono";
  // A weight of 0 is reported as FW_NORMAL, while the bold file is chosen at 600 or above.
  r->weight = lf.lfWeight ? (int)lf.lfWeight : FW_NORMAL;
  r->italic = italic;
  r->underline = lf.lfUnderline != 0;
  r->strikeOut = lf.lfStrikeOut != 0;
  r->escapement = esc;
  r->charSet = lf.lfCharSet;
  // TMPF_FIXED_PITCH is set only for variable-pitch fonts, as this bit is read in TEXTMETRIC.
  r->pitchAndFamily = (BYTE)((r->fixedPitch ? 0 : TMPF_FIXED_PITCH) | TMPF_VECTOR | TMPF_TRUETYPE |
                             (family == "DejaVu Serif" ? FF_ROMAN
                              : r->fixedPitch          ? FF_MODERN
                                                       : FF_SWISS));
  // Windows sizes from the OS/2 table: a negative height is the em, a
  // positive one the whole cell (ascent + descent).
  FT_Face probe = ProbeFace(file);
  int upem = probe ? probe->units_per_EM : 2048;
  long winAsc = 1901, winDesc = 483, avg = 1038, strike = 530;
  if (probe) {
    if (auto* os2 = (TT_OS2*)FT_Get_Sfnt_Table(probe, FT_SFNT_OS2)) {
      winAsc = os2->usWinAscent, winDesc = os2->usWinDescent, avg = os2->xAvgCharWidth;
      strike = os2->yStrikeoutPosition;
    } else {
      winAsc = probe->ascender, winDesc = -probe->descender;
    }
  }
  // A negative height is the em; a positive height is the whole cell. For example, with the
  // defaults and devH 16, 16 * 2048 / 2384 gives 13.7, so ppem is 14, ascent 13 and descent 3, and
  // the cell comes back to 16.
  r->ppem = h < 0 ? devH : std::max(1, (int)std::lround((double)devH * upem / (double)(winAsc + winDesc)));
  r->ascent = Scale(winAsc, r->ppem, upem);
  r->descent = Scale(winDesc, r->ppem, upem);
  // The internal leading is the cell minus the em, and never below 0.
  r->internalLeading = std::max(0, r->Height() - r->ppem);
  r->aveWidth = std::max(1, Scale(avg, r->ppem, upem));
  r->strikePos = Scale(strike, r->ppem, upem);
  FT_Face f = NewFace(file, r->ppem);
  r->face = f;
  if (f) {
    r->maxWidth = Scale(f->max_advance_width, r->ppem, upem);
    // FreeType gives the underline position as negative below the baseline; here it becomes a
    // positive pixel offset downward of at least 1.
    r->underlinePos = std::max(1, Scale(-f->underline_position, r->ppem, upem));
    r->underlineThickness = std::max(1, Scale(f->underline_thickness, r->ppem, upem));
  } else {
    // Without a sized face these are estimated from the OS/2 values already scaled.
    r->maxWidth = r->aveWidth * 2;
    r->underlinePos = std::max(1, r->descent / 2);
  }
  cache.emplace_back(key, r);
  // Once the cache holds more than 32 entries, entries held only by the cache are removed, oldest
  // first. Entries in use stay, so the cache can exceed 32; the new realisation is held by `r` and
  // is never removed here.
  for (size_t i = 0; cache.size() > kCachedFonts && i < cache.size();) {
    if (cache[i].second.use_count() == 1)
      cache.erase(cache.begin() + (ptrdiff_t)i);
    else
      i++;
  }
  return r;
}

// Builds a 16.16 fixed-point counter-clockwise rotation. An escapement of 0 clears the transform
// instead.
static void SetRotation(FT_Face f, int escapement) {
  if (!escapement) {
    FT_Set_Transform(f, nullptr, nullptr);
    return;
  }
  double a = escapement * 3.14159265358979323846 / 1800.0;
  FT_Matrix m;
  m.xx = (FT_Fixed)std::lround(std::cos(a) * 65536);
  m.xy = (FT_Fixed)std::lround(-std::sin(a) * 65536);
  m.yx = (FT_Fixed)std::lround(std::sin(a) * 65536);
  m.yy = (FT_Fixed)std::lround(std::cos(a) * 65536);
  FT_Set_Transform(f, &m, nullptr);
}

// Cached per character. Without a face the advance is aveWidth and the glyph is marked missing. A
// character with no glyph still loads glyph index 0, and a failed load gives advance 0. The
// advance is in 26.6 units rounded to whole pixels, for example (460 + 32) >> 6 = 7.
const Glyph& GetGlyph(Realized& r, char32_t ch) {
  auto it = r.glyphs.find(ch);
  if (it != r.glyphs.end()) return it->second;
  Glyph g;
  FT_Face f = (FT_Face)r.face;
  g.advance = r.aveWidth;
  g.missing = !f;
  if (f) {
    FT_UInt index = FT_Get_Char_Index(f, ch);
    g.missing = index == 0;
    // The advance comes from the unrotated glyph, in whole pixels.
    FT_Set_Transform(f, nullptr, nullptr);
    g.advance = 0;
    if (!FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP))
      g.advance = (int)((f->glyph->advance.x + 32) >> 6);
  }
  return r.glyphs[ch] = g;
}

const Glyph& GetGlyphBitmap(Realized& r, char32_t ch) {
  // The reference points into r.glyphs and stays valid because std::map entries do not move.
  // `rendered` is set before the attempt, so a failure is not retried and leaves an empty bitmap.
  Glyph& g = const_cast<Glyph&>(GetGlyph(r, ch));
  if (g.rendered) return g;
  g.rendered = true;
  FT_Face f = (FT_Face)r.face;
  if (!f) return g;
  FT_UInt index = FT_Get_Char_Index(f, ch);
  // Rotation applies only to this render and is cleared after it, so advance and outline loads
  // stay unrotated.
  SetRotation(f, r.escapement);
  if (!FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) &&
      !FT_Render_Glyph(f->glyph, FT_RENDER_MODE_MONO)) {
    const FT_Bitmap& b = f->glyph->bitmap;
    g.left = f->glyph->bitmap_left;
    g.top = f->glyph->bitmap_top;
    g.width = (int)b.width;
    g.height = (int)b.rows;
    g.bits.assign((size_t)g.width * (size_t)g.height, 0);
    for (int y = 0; y < g.height; ++y) {
      // Mono rows are `pitch` bytes apart, with the most significant bit first: pixel x is bit 7 -
      // (x & 7) of byte x >> 3.
      const unsigned char* row = b.buffer + (ptrdiff_t)y * b.pitch;
      for (int x = 0; x < g.width; ++x) g.bits[(size_t)y * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    g_glyphBytes += g.bits.size();
  }
  FT_Set_Transform(f, nullptr, nullptr);
  return g;
}

namespace {
// Receives FreeType's decomposition callbacks. (ox, oy) is the pen, c and s the rotation, and the
// last point is kept in 26.6 units for converting conics.
struct OutlineSink {
  std::vector<POINT>* points;
  std::vector<BYTE>* types;
  double ox, oy, c, s;
  double lastX = 0, lastY = 0;
  // For example, (640, 1280) becomes (10, 20) pixels, which at escapement 0 lands at (ox + 10, oy
  // - 20).
  POINT Map(double x, double y) const {
    // Glyph units are 26.6 with y up; rotate, then flip into device space.
    x /= 64.0, y /= 64.0;
    double rx = x * c - y * s, ry = x * s + y * c;
    return POINT{(LONG)std::lround(ox + rx), (LONG)std::lround(oy - ry)};
  }
  // Marks the previous contour's last point as closing, unless it is a lone move.
  void Close() {
    if (!types->empty() && !(types->back() & PT_CLOSEFIGURE) && types->back() != PT_MOVETO)
      types->back() |= PT_CLOSEFIGURE;
  }
};
int MoveTo(const FT_Vector* to, void* user) {
  auto* s = (OutlineSink*)user;
  // A new contour closes the previous one first.
  s->Close();
  s->points->push_back(s->Map(to->x, to->y));
  s->types->push_back(PT_MOVETO);
  s->lastX = to->x, s->lastY = to->y;
  return 0;
}
int LineTo(const FT_Vector* to, void* user) {
  auto* s = (OutlineSink*)user;
  s->points->push_back(s->Map(to->x, to->y));
  s->types->push_back(PT_LINETO);
  s->lastX = to->x, s->lastY = to->y;
  return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto* s = (OutlineSink*)user;
  for (const FT_Vector* v : {c1, c2, to}) {
    s->points->push_back(s->Map(v->x, v->y));
    s->types->push_back(PT_BEZIERTO);
  }
  s->lastX = to->x, s->lastY = to->y;
  return 0;
}
int ConicTo(const FT_Vector* q, const FT_Vector* to, void* user) {
  auto* s = (OutlineSink*)user;
  // A quadratic segment as the equivalent cubic one.
  FT_Vector c1{(FT_Pos)std::lround(s->lastX + 2.0 / 3 * (q->x - s->lastX)),
               (FT_Pos)std::lround(s->lastY + 2.0 / 3 * (q->y - s->lastY))};
  FT_Vector c2{(FT_Pos)std::lround(to->x + 2.0 / 3 * (q->x - to->x)),
               (FT_Pos)std::lround(to->y + 2.0 / 3 * (q->y - to->y))};
  return CubicTo(&c1, &c2, to, user);
}
}  // namespace

// Appends to the vectors the caller passes in. The glyph is loaded unrotated and rotated in Map.
// Returns true only when it added points.
bool GlyphOutline(Realized& r, char32_t ch, double ox, double oy, std::vector<POINT>& points,
                  std::vector<BYTE>& types) {
  FT_Face f = (FT_Face)r.face;
  if (!f) return false;
  FT_UInt index = FT_Get_Char_Index(f, ch);
  if (index == 0) return false;  // no outline for a character the font lacks
  FT_Set_Transform(f, nullptr, nullptr);
  if (FT_Load_Glyph(f, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) || f->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
    return false;
  double a = r.escapement * 3.14159265358979323846 / 1800.0;
  OutlineSink sink{&points, &types, ox, oy, std::cos(a), std::sin(a)};
  FT_Outline_Funcs funcs{};
  funcs.move_to = MoveTo;
  funcs.line_to = LineTo;
  funcs.conic_to = ConicTo;
  funcs.cubic_to = CubicTo;
  size_t before = points.size();
  if (FT_Outline_Decompose(&f->glyph->outline, &funcs, &sink)) return false;
  // The final contour gets no further move_to call, so it is closed here.
  sink.Close();
  return points.size() > before;
}

}  // namespace wh::gdi

using namespace wh::gdi;
using wh::ToAnsi;
using wh::ToWide;
using wh::WLen;

WH_BEGIN_C

WH_EXPORT HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lf) {
  if (!lf) return nullptr;
  if (WhFault_Check("CreateFont")) return nullptr;
  // The LOGFONT is copied and registered as a new object; NewFont terminates the face name.
  return (HFONT)AddObject(NewFont(*lf));
}

WH_EXPORT HFONT WINAPI CreateFontIndirectA(const LOGFONTA* a) {
  if (!a) return nullptr;
  LOGFONTW w{};
  std::memcpy(&w, a, offsetof(LOGFONTA, lfFaceName));
  // The ANSI face is read up to 32 bytes, converted, and truncated to 31 characters.
  std::u16string face = ToWide(a->lfFaceName, (int)strnlen(a->lfFaceName, LF_FACESIZE));
  for (size_t i = 0; i < face.size() && i < LF_FACESIZE - 1; ++i) w.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&w);
}

WH_EXPORT HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                   DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCWSTR face) {
  LOGFONTW lf{};
  lf.lfHeight = height, lf.lfWidth = width, lf.lfEscapement = escapement, lf.lfOrientation = orientation;
  lf.lfWeight = weight, lf.lfItalic = (BYTE)italic, lf.lfUnderline = (BYTE)underline, lf.lfStrikeOut = (BYTE)strikeOut;
  lf.lfCharSet = (BYTE)charSet, lf.lfOutPrecision = (BYTE)outPrecision, lf.lfClipPrecision = (BYTE)clipPrecision;
  lf.lfQuality = (BYTE)quality, lf.lfPitchAndFamily = (BYTE)pitchAndFamily;
  // A null face leaves an empty name, which MapFamily then resolves by pitch and family.
  for (int i = 0; face && face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = face[i];
  return CreateFontIndirectW(&lf);
}

WH_EXPORT HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                                   DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                                   DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
  std::u16string w = face ? ToWide(face) : std::u16string();
  return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                     outPrecision, clipPrecision, quality, pitchAndFamily, w.c_str());
}

WH_END_C

WH_BEGIN_C

// The face of the selected font: a known Windows name as asked for,
// otherwise the family it was mapped to.
WH_EXPORT int WINAPI GetTextFaceA(HDC h, int size, LPSTR out) {
  // Returns a known name as stored, in its original case, otherwise the mapped family. With null
  // `out` it returns the length plus 1; otherwise it copies at most size - 1 characters and
  // returns the count without the nul.
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return 0;
  auto font = dc->st.font ? dc->st.font : StockFont(SYSTEM_FONT);
  std::u16string face(font->lf.lfFaceName, WLen(font->lf.lfFaceName));
  bool known = false;
  std::string family = MapFamily(face, font->lf.lfPitchAndFamily, &known);
  std::string name = known ? ToAnsi(face.c_str(), (int)face.size()) : family;
  if (!out) return (int)name.size() + 1;
  if (size <= 0) return 0;
  int n = std::min<int>(size - 1, (int)name.size());
  std::memcpy(out, name.data(), (size_t)n);
  out[n] = 0;
  return n;
}

// Reports every alias name, filtered case-insensitively when `family` is given. Each name is
// measured with a -16 font selected into a DC compatible with `h`, and the callback runs after
// those objects are freed. It returns the last callback value, or 1 when none ran.
WH_EXPORT int WINAPI EnumFontFamiliesA(HDC h, LPCSTR family, FONTENUMPROCA proc, LPARAM lParam) {
  if (!proc) return 0;
  std::vector<std::string> names;
  for (const Alias& a : kAliases) names.push_back(a.windows);
  int last = 1;
  for (const std::string& name : names) {
    if (family && !SameName(ToWide(family), name.c_str())) continue;
    HFONT f = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, name.c_str());
    HDC dc = CreateCompatibleDC(h);
    HGDIOBJ old = SelectObject(dc, f);
    LOGFONTA lf{};
    GetObjectA(f, sizeof lf, &lf);
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    lf.lfHeight = tm.tmHeight;
    lf.lfWeight = tm.tmWeight;
    // Turns the TEXTMETRIC pitch bit back into LOGFONT terms, where a set TMPF_FIXED_PITCH means
    // VARIABLE_PITCH.
    lf.lfPitchAndFamily = (BYTE)(((tm.tmPitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH : FIXED_PITCH) |
                                 (tm.tmPitchAndFamily & 0xF0));
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(f);
    last = proc(&lf, &tm, TRUETYPE_FONTTYPE, lParam);
    if (!last) break;
  }
  return last;
}

WH_END_C

extern "C" {
// The counters are read without taking the lock.
WH_EXPORT int WINAPI WhGdi_RealizedFonts(void) { return wh::gdi::g_realized; }
WH_EXPORT size_t WINAPI WhGdi_GlyphBitmapBytes(void) { return wh::gdi::g_glyphBytes; }
}  // extern "C"
