// Fonts: LOGFONT objects, Windows face names mapped to the Liberation faces,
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
  f->lf.lfFaceName[LF_FACESIZE - 1] = 0;
  return f;
}

static LOGFONTW MakeLog(int height, int weight, const char* face, BYTE pitch) {
  LOGFONTW lf{};
  lf.lfHeight = height;
  lf.lfWeight = weight;
  lf.lfPitchAndFamily = pitch;
  for (int i = 0; face[i] && i < LF_FACESIZE - 1; ++i) lf.lfFaceName[i] = (WCHAR)face[i];
  return lf;
}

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
//
// The faces programs ask for are drawn with the Liberation faces, which keep
// the advance widths and heights of Arial, Times New Roman and Courier New.
// Two Windows faces are bitmap faces whose metrics no outline face keeps:
// MS Sans Serif (the dialogs' and menus' 8-point face) and System (the bold
// face of dialogs that name no font). On the screen they come in a few fixed
// sizes; a request takes the largest size that is not taller than it asked
// for (the smallest when every size is), and the substitute is drawn at that
// size's character height and narrowed so that its widths add up as the
// Windows face's do (the 52 Latin letters of MS Sans Serif 8 are 303 pixels
// wide: dialog base units 6 by 13; System's give 8 by 16). On a printer,
// which has no bitmap faces, they are the plain substitute.
// DejaVu draws the faces nobody maps.

namespace {
// One size of a bitmap face at 96 dots per inch: the cell height, the
// character height (the cell without its internal leading) and the descent.
struct BitmapSize {
  int cell, em, descent;
};
// MS Sans Serif: 8, 10, 12, 14, 18 and 24 points.
const BitmapSize kSansSerifSizes[] = {{13, 11, 2}, {16, 13, 3}, {20, 16, 4}, {24, 19, 5}, {29, 24, 6}, {37, 30, 8}};
// System: one size, bold.
const BitmapSize kSystemSizes[] = {{16, 13, 3}};

struct Alias {
  const char* windows;
  const char* family;
  const BitmapSize* sizes = nullptr;  // a bitmap face: its sizes on the screen
  int sizeCount = 0;
  double narrow = 1.0;  // the width of the substitute's characters on the screen, as a share of its own
  bool bold = false;    // always bold (System)
};
const Alias kAliases[] = {
    {"MS Sans Serif", "Liberation Sans", kSansSerifSizes, 6, 0.905},
    // The TrueType face drawn like it, and the names Windows substitutes by it.
    {"Microsoft Sans Serif", "Liberation Sans", kSansSerifSizes, 6, 0.905},
    {"MS Shell Dlg", "Liberation Sans", kSansSerifSizes, 6, 0.905},
    {"Helv", "Liberation Sans", kSansSerifSizes, 6, 0.905},
    {"System", "Liberation Sans", kSystemSizes, 1, 1.0, true},
    {"Arial", "Liberation Sans"},
    {"Helvetica", "Liberation Sans"},
    {"MS Shell Dlg 2", "Liberation Sans"},
    {"Tahoma", "Liberation Sans"},
    {"Verdana", "Liberation Sans"},
    {"Segoe UI", "Liberation Sans"},
    {"Small Fonts", "Liberation Sans"},
    {"Gulim", "Liberation Sans"},
    {"Dotum", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
    {"Courier", "Liberation Mono"},
    {"Lucida Console", "Liberation Mono"},
    {"Fixedsys", "Liberation Mono"},
    {"Terminal", "Liberation Mono"},
    {"GulimChe", "Liberation Mono"},
    {"DotumChe", "Liberation Mono"},
    {"Times New Roman", "Liberation Serif"},
    {"Times", "Liberation Serif"},
    {"MS Serif", "Liberation Serif"},
    {"Georgia", "Liberation Serif"},
    {"Liberation Sans", "Liberation Sans"},
    {"Liberation Mono", "Liberation Mono"},
    {"Liberation Serif", "Liberation Serif"},
    {"DejaVu Sans", "DejaVu Sans"},
    {"DejaVu Sans Mono", "DejaVu Sans Mono"},
    {"DejaVu Serif", "DejaVu Serif"},
};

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

const Alias* FindAlias(const std::u16string& face) {
  for (const Alias& a : kAliases)
    if (SameName(face, a.windows)) return &a;
  return nullptr;
}

bool IsMono(const std::string& family) { return family.find("Mono") != std::string::npos; }
bool IsSerif(const std::string& family) { return family.find("Serif") != std::string::npos; }
}  // namespace

std::string MapFamily(const std::u16string& face, BYTE pitchAndFamily, bool* known) {
  const Alias* a = FindAlias(face);
  if (known) *known = a != nullptr;
  if (a) return a->family;
  // An unknown or empty face: the pitch and family decide, else Sans.
  if ((pitchAndFamily & 3) == FIXED_PITCH || (pitchAndFamily & 0xF0) == FF_MODERN) return "DejaVu Sans Mono";
  if ((pitchAndFamily & 0xF0) == FF_ROMAN) return "DejaVu Serif";
  return "DejaVu Sans";
}

static bool Readable(const std::string& file) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  static auto& known = *new std::map<std::string, bool>;
  auto it = known.find(file);
  if (it != known.end()) return it->second;
  FILE* f = std::fopen(file.c_str(), "rb");
  if (f) std::fclose(f);
  return known[file] = f != nullptr;
}

// The font file of a family and style. WINHOST_FONT_DIR names one folder
// that holds them all; without the Liberation files the DejaVu ones stand in.
static std::string FontFile(const std::string& family, bool bold, bool italic) {
  const char* dir = std::getenv("WINHOST_FONT_DIR");
  bool own = dir && *dir;
  if (family.rfind("Liberation", 0) == 0) {
    std::string stem = family == "Liberation Mono" ? "LiberationMono"
                       : IsSerif(family)           ? "LiberationSerif"
                                                   : "LiberationSans";
    std::string style = bold && italic ? "-BoldItalic" : bold ? "-Bold" : italic ? "-Italic" : "-Regular";
    std::string file = std::string(own ? dir : "/usr/share/fonts/truetype/liberation") + "/" + stem + style + ".ttf";
    if (Readable(file)) return file;
    return FontFile(family == "Liberation Mono" ? "DejaVu Sans Mono"
                    : IsSerif(family)           ? "DejaVu Serif"
                                                : "DejaVu Sans",
                    bold, italic);
  }
  std::string base = std::string(own ? dir : "/usr/share/fonts/truetype/dejavu") + "/";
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
FT_Library Library() {
  static FT_Library lib = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l)) l = nullptr;
    return l;
  }();
  return lib;
}

// A face at `ppem` pixels to the em, `ppemX` across (a narrowed face).
FT_Face NewFace(const std::string& file, int ppem, int ppemX = 0) {
  FT_Face face = nullptr;
  if (!Library() || FT_New_Face(Library(), file.c_str(), 0, &face)) face = nullptr;
  if (face && FT_Set_Pixel_Sizes(face, (FT_UInt)(ppemX > 0 ? ppemX : ppem), (FT_UInt)ppem)) {
    FT_Done_Face(face);
    face = nullptr;
  }
  return face;
}

// One face per font file for its size tables (a handful of files). Never destroyed.
FT_Face ProbeFace(const std::string& file) {
  static auto& probes = *new std::map<std::string, FT_Face>;
  auto it = probes.find(file);
  if (it != probes.end()) return it->second;
  return probes[file] = NewFace(file, 16);
}

int g_realized = 0;       // live realisations
size_t g_glyphBytes = 0;  // bitmap bytes their glyphs hold
// Realisations kept for reuse beyond those in use; the least recently used go first.
const size_t kCachedFonts = 32;

int Scale(long units, int ppem, int upem) { return (int)std::lround((double)units * ppem / (upem ? upem : 2048)); }
}  // namespace

Realized::Realized() { g_realized++; }
Realized::~Realized() {
  for (const auto& [ch, g] : glyphs) g_glyphBytes -= g.bits.size();
  if (face) FT_Done_Face((FT_Face)face);
  g_realized--;
}

namespace {
// The weights of the lower-case letters and the space in a Windows
// average character width (per thousand; the OS/2 table's early rule).
// Newer fonts, the Liberation ones among them, store the average of all
// their glyphs instead, a width Windows' own faces never report.
const int kAverageWeights[27] = {64, 14, 27, 35, 100, 20, 14, 42, 63, 3, 6,  35, 20, 56,
                                 56, 17, 4,  49, 56,  71, 31, 10, 18, 3, 18, 2,  166};

long AverageWidth(FT_Face probe, long stored) {
  auto* os2 = (TT_OS2*)FT_Get_Sfnt_Table(probe, FT_SFNT_OS2);
  if (os2 && os2->version < 3) return stored;
  long sum = 0;
  for (int i = 0; i < 27; ++i) {
    char32_t ch = i < 26 ? (char32_t)('a' + i) : U' ';
    FT_UInt index = FT_Get_Char_Index(probe, ch);
    if (!index || FT_Load_Glyph(probe, index, FT_LOAD_NO_SCALE)) return stored;
    sum += probe->glyph->advance.x * kAverageWeights[i];
  }
  return sum / 1000;
}

// The bitmap size a request gets: the largest that is not taller than the
// request (its character height for a negative lfHeight, its cell for a
// positive one), else the smallest; none when the request is far above the
// largest size (drawn as an outline face then).
const BitmapSize* PickSize(const Alias& a, int devH, bool em) {
  const BitmapSize* best = nullptr;
  for (int i = 0; i < a.sizeCount; ++i)
    if ((em ? a.sizes[i].em : a.sizes[i].cell) <= devH) best = &a.sizes[i];
  const BitmapSize& last = a.sizes[a.sizeCount - 1];
  if (best == &last && devH > (em ? last.em : last.cell) * 5 / 4) return nullptr;
  return best ? best : &a.sizes[0];
}
}  // namespace

std::shared_ptr<Realized> RealizeFont(Dc& dc) {
  // Most recently used last. Fonts that are deleted leave it as newer ones
  // come, so a long-running process keeps a bounded number of faces and glyphs.
  static auto& cache = *new std::vector<std::pair<std::string, std::shared_ptr<Realized>>>;
  std::shared_ptr<FontObj> font = dc.st.font ? dc.st.font : StockFont(SYSTEM_FONT);
  const LOGFONTW& lf = font->lf;
  std::u16string face(lf.lfFaceName, WLen(lf.lfFaceName));
  std::string family = MapFamily(face, lf.lfPitchAndFamily);
  const Alias* alias = FindAlias(face);
  bool bold = lf.lfWeight >= 600 || (alias && alias->bold), italic = lf.lfItalic != 0;
  std::string file = FontFile(family, bold, italic);
  // The height in device pixels.
  int h = lf.lfHeight;
  if (h == 0) h = 16;
  int devH = std::max(1, ScaleY(dc, std::abs(h)));
  // A bitmap face on the screen keeps the sizes and widths of the Windows face.
  bool screen = dc.Raster() && alias && alias->sizes;
  const BitmapSize* size = screen ? PickSize(*alias, devH, h < 0) : nullptr;
  double narrow = screen ? alias->narrow : 1.0;
  int esc = ((lf.lfEscapement % 3600) + 3600) % 3600;
  std::string key = file + "|" + std::to_string(h < 0 ? -devH : devH) + "|" + std::to_string(esc) + "|" +
                    std::to_string(lf.lfUnderline) + std::to_string(lf.lfStrikeOut) + "|" +
                    std::to_string(lf.lfWeight) + "|" + (screen ? alias->windows : "");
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
  r->fixedPitch = IsMono(family);
  r->weight = lf.lfWeight ? (int)lf.lfWeight : bold ? FW_BOLD : FW_NORMAL;
  r->italic = italic;
  r->underline = lf.lfUnderline != 0;
  r->strikeOut = lf.lfStrikeOut != 0;
  r->escapement = esc;
  r->charSet = lf.lfCharSet;
  // A bitmap face is neither an outline nor a TrueType face.
  r->pitchAndFamily = (BYTE)((r->fixedPitch ? 0 : TMPF_FIXED_PITCH) | (size ? 0 : TMPF_VECTOR | TMPF_TRUETYPE) |
                             (IsSerif(family) ? FF_ROMAN
                              : r->fixedPitch ? FF_MODERN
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
    avg = AverageWidth(probe, avg);
  }
  if (size) {
    r->ppem = size->em;
    r->ascent = size->cell - size->descent;
    r->descent = size->descent;
  } else {
    r->ppem = h < 0 ? devH : std::max(1, (int)std::lround((double)devH * upem / (double)(winAsc + winDesc)));
    r->ascent = Scale(winAsc, r->ppem, upem);
    r->descent = Scale(winDesc, r->ppem, upem);
  }
  // The narrowed face: a whole number of pixels across the em.
  int ppemX = std::max(1, (int)std::lround(r->ppem * narrow));
  r->internalLeading = std::max(0, r->Height() - r->ppem);
  r->strikePos = Scale(strike, r->ppem, upem);
  FT_Face f = NewFace(file, r->ppem, ppemX);
  r->face = f;
  r->aveWidth = std::max(1, Scale(avg, ppemX, upem));
  if (f) {
    r->maxWidth = Scale(f->max_advance_width, ppemX, upem);
    r->underlinePos = std::max(1, Scale(-f->underline_position, r->ppem, upem));
    r->underlineThickness = std::max(1, Scale(f->underline_thickness, r->ppem, upem));
  } else {
    r->maxWidth = r->aveWidth * 2;
    r->underlinePos = std::max(1, r->descent / 2);
  }
  cache.emplace_back(key, r);
  // A bitmap face's average width is the width of its "x".
  if (size && f) r->aveWidth = std::max(1, GetGlyph(*r, U'x').advance);
  for (size_t i = 0; cache.size() > kCachedFonts && i < cache.size();) {
    if (cache[i].second.use_count() == 1)
      cache.erase(cache.begin() + (ptrdiff_t)i);
    else
      i++;
  }
  return r;
}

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
  Glyph& g = const_cast<Glyph&>(GetGlyph(r, ch));
  if (g.rendered) return g;
  g.rendered = true;
  FT_Face f = (FT_Face)r.face;
  if (!f) return g;
  FT_UInt index = FT_Get_Char_Index(f, ch);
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
      const unsigned char* row = b.buffer + (ptrdiff_t)y * b.pitch;
      for (int x = 0; x < g.width; ++x) g.bits[(size_t)y * g.width + x] = (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    g_glyphBytes += g.bits.size();
  }
  FT_Set_Transform(f, nullptr, nullptr);
  return g;
}

namespace {
struct OutlineSink {
  std::vector<POINT>* points;
  std::vector<BYTE>* types;
  double ox, oy, c, s;
  double lastX = 0, lastY = 0;
  POINT Map(double x, double y) const {
    // Glyph units are 26.6 with y up; rotate, then flip into device space.
    x /= 64.0, y /= 64.0;
    double rx = x * c - y * s, ry = x * s + y * c;
    return POINT{(LONG)std::lround(ox + rx), (LONG)std::lround(oy - ry)};
  }
  void Close() {
    if (!types->empty() && !(types->back() & PT_CLOSEFIGURE) && types->back() != PT_MOVETO)
      types->back() |= PT_CLOSEFIGURE;
  }
};
int MoveTo(const FT_Vector* to, void* user) {
  auto* s = (OutlineSink*)user;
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
  return (HFONT)AddObject(NewFont(*lf));
}

WH_EXPORT HFONT WINAPI CreateFontIndirectA(const LOGFONTA* a) {
  if (!a) return nullptr;
  LOGFONTW w{};
  std::memcpy(&w, a, offsetof(LOGFONTA, lfFaceName));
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
WH_EXPORT int WINAPI WhGdi_RealizedFonts(void) { return wh::gdi::g_realized; }
WH_EXPORT size_t WINAPI WhGdi_GlyphBitmapBytes(void) { return wh::gdi::g_glyphBytes; }
}  // extern "C"
