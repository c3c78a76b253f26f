// Text output and measurement: TextOut, ExtTextOut, DrawText, extents,
// metrics and character widths.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gdi_draw.h"
#include "gdi_printer.h"
#include "gdi_text.h"

namespace wh::gdi {

// Each width is the caller's dx entry when dx is given, so dx must then hold text.size() values;
// otherwise it is the glyph's whole-pixel advance plus dc.st.charExtra. For example, an advance of
// 7 with charExtra 2 gives 9.
std::vector<int> Advances(Dc& dc, Realized& r, const std::u16string& text, const INT* dx) {
  std::vector<int> a(text.size());
  for (size_t i = 0; i < text.size(); ++i) a[i] = dx ? dx[i] : GetGlyph(r, text[i]).advance + dc.st.charExtra;
  return a;
}

static int Sum(const std::vector<int>& v) {
  int s = 0;
  for (int x : v) s += x;
  return s;
}

bool DrawString(Dc& dc, int x, int y, UINT options, const RECT* rect, const std::u16string& text, const INT* dx,
                int underlineIndex) {
  // Fails at once for an information DC, or when WhFault_Check reports a fault for "TextOut".
  // After this the text is aligned, pen positions are computed, and then it is added to a path,
  // sent to a printer, or painted as pixels, in that order of preference.
  if (dc.type == Dc::Type::Info) return false;
  if (WhFault_Check("TextOut")) return false;
  auto r = RealizeFont(dc);
  std::vector<int> adv = Advances(dc, *r, text, dx);
  int total = Sum(adv);
  UINT align = dc.st.align;
  bool updateCp = (align & TA_UPDATECP) != 0;
  // With TA_UPDATECP the x and y passed in are ignored, and the DC's current position is the
  // reference point.
  if (updateCp) x = dc.st.cur.x, y = dc.st.cur.y;
  POINT p = ToDevice(dc, POINT{x, y});
  // Escapement in tenths of a degree, converted to radians. For example, 900 gives c = 0 and s =
  // 1, so the baseline runs straight up the device.
  double a = r->escapement * 3.14159265358979323846 / 1800.0;
  double c = std::cos(a), s = std::sin(a);
  // Along the baseline (c, -s) in device space; "down" from it (s, c).
  int shift = 0;
  // TA_CENTER shares bits with TA_RIGHT, so it is tested first and as a whole mask. For a 40-pixel
  // string, centring shifts the start by -20 and right alignment by -40.
  if ((align & TA_CENTER) == TA_CENTER)
    shift = -total / 2;
  else if (align & TA_RIGHT)
    shift = -total;
  int down = 0;
  // TA_BASELINE shares bits with TA_BOTTOM, hence the whole-mask test first. The default (top)
  // alignment moves the baseline down by the ascent, so the reference point is the top of the
  // cell.
  if ((align & TA_BASELINE) == TA_BASELINE)
    down = 0;
  else if (align & TA_BOTTOM)
    down = -r->descent;
  else
    down = r->ascent;
  // The baseline origin is the device point moved `shift` along the baseline and `down` across it.
  // At escapement 0 this is simply (p.x + shift, p.y + down).
  double bx = p.x + shift * c + down * s, by = p.y - shift * s + down * c;
  if (updateCp) {
    // Only left and right alignment move the current position, by the total advance in the
    // direction of the text. Centred text leaves it where it is.
    if ((align & TA_CENTER) != TA_CENTER) dc.st.cur.x += (align & TA_RIGHT) ? -total : total;
  }
  // Pen positions of the characters.
  std::vector<std::pair<double, double>> pens;
  // Each pen sits at the running sum of the earlier advances. For example, advances 5 and 6 put
  // the pens 0 and 5 pixels along the baseline.
  int cum = 0;
  for (int w : adv) {
    pens.emplace_back(bx + cum * c, by - cum * s);
    cum += w;
  }
  // While a path is being recorded, glyph outlines are added to it and nothing is painted. A
  // character the font lacks adds no points.
  if (dc.pathState == 1) {
    for (size_t i = 0; i < text.size(); ++i) {
      std::vector<POINT> pts;
      std::vector<BYTE> types;
      if (GlyphOutline(*r, text[i], pens[i].first, pens[i].second, pts, types)) PathAppend(dc, pts, types);
    }
    return true;
  }
  // A printer receives the string and the logical font, not pixels. The height is rewritten to the
  // realised device size: an em height stays negative as -ppem, and a cell height becomes ascent +
  // descent.
  if (dc.printer) {
    WH_PRN_OP op{};
    op.kind = WH_PRN_TEXT;
    op.origin = POINT{(LONG)std::lround(bx), (LONG)std::lround(by)};
    // This points into `text`, so it is valid only for the duration of the PrinterDraw call.
    op.text = text.c_str();
    op.textLength = (int)text.size();
    op.font = dc.st.font ? dc.st.font->lf : StockFont(SYSTEM_FONT)->lf;
    op.font.lfHeight = op.font.lfHeight < 0 ? -r->ppem : r->Height();
    op.textColor = ResolveColor(dc, dc.st.text);
    op.bkColor = ResolveColor(dc, dc.st.bk);
    op.bkMode = dc.st.bkMode;
    op.align = align;
    PrinterDraw(dc, op);
    return true;
  }
  DrawScope scope(dc);
  // Copied by hand: GCC 12 at -O3 warns falsely on copying the optional whole.
  std::optional<Region> savedClip;
  // The clip is saved so that the narrowing applied for ETO_CLIPPED can be undone at the end,
  // including the case where the DC had no clip.
  if (dc.st.clip) savedClip.emplace(*dc.st.clip);
  // ETO_OPAQUE fills the rectangle with the background colour before any glyph is drawn, whatever
  // the background mode.
  if (rect && (options & ETO_OPAQUE))
    PaintRegion(dc, Region(RectToDevice(dc, *rect)), SolidPaint(dc, dc.st.bk), R2_COPYPEN);
  if (rect && (options & ETO_CLIPPED)) {
    Region cr(RectToDevice(dc, *rect));
    dc.st.clip = dc.st.clip ? dc.st.clip->And(cr) : cr;
  }
  // In OPAQUE mode only the character cells are filled, and only if ETO_OPAQUE has not already
  // filled the rectangle.
  if (dc.st.bkMode == OPAQUE && !(rect && (options & ETO_OPAQUE))) {
    // The character cells take the background colour.
    POINT cell[4];
    // The corners are given as (along, down) from the baseline origin: from 0 to total along, and
    // from -ascent to +descent across. They are rotated by the same c and s as the pens.
    double corners[4][2] = {{0, -(double)r->ascent},
                            {(double)total, -(double)r->ascent},
                            {(double)total, (double)r->descent},
                            {0, (double)r->descent}};
    for (int i = 0; i < 4; ++i)
      cell[i] = POINT{(LONG)std::lround(bx + corners[i][0] * c + corners[i][1] * s),
                      (LONG)std::lround(by - corners[i][0] * s + corners[i][1] * c)};
    int four = 4;
    // Unrotated text gets a plain rectangle from the top-left to the bottom-right corner; rotated
    // text gets the four-point polygon.
    Region box = r->escapement == 0 ? Region(RECT{cell[0].x, cell[0].y, cell[2].x, cell[2].y})
                                    : Region::Polygon(cell, &four, 1, ALTERNATE);
    PaintRegion(dc, box, SolidPaint(dc, dc.st.bk), R2_COPYPEN);
  }
  // Each span is {row, first x, end x exclusive}. All of them, glyph pixels and lines alike, are
  // painted in one call in the text colour.
  std::vector<std::array<int, 3>> spans;
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph& g = GetGlyphBitmap(*r, text[i]);
    // The bitmap's top-left corner is the rounded pen plus `left`, and `top` rows above the
    // baseline.
    int gx = (int)std::lround(pens[i].first) + g.left, gy = (int)std::lround(pens[i].second) - g.top;
    for (int yy = 0; yy < g.height; ++yy) {
      const auto* bits = &g.bits[(size_t)yy * g.width];
      for (int xx = 0; xx < g.width; ++xx) {
        if (!bits[xx]) continue;
        // Consecutive set pixels merge into one span. For example, bits 0 1 1 1 0 give [gx+1,
        // gx+4). The loop's increment then steps past the unset pixel at `run`.
        int run = xx;
        while (run < g.width && bits[run]) ++run;
        spans.push_back({gy + yy, gx + xx, gx + run});
        xx = run;
      }
    }
  }
  // Underline and strike-out lines (and a mnemonic's underline) on horizontal text.
  if (r->escapement == 0) {
    // Underline, strike-out and mnemonic lines are drawn only when escapement is 0.
    int x0 = (int)std::lround(bx), yb = (int)std::lround(by);
    auto line = [&](int from, int to, int top, int thick) {
      for (int t = 0; t < thick; ++t) spans.push_back({top + t, from, to});
    };
    // Both lines cover the full advance width and use the underline thickness. The underline lies
    // underlinePos rows below the baseline and the strike-out strikePos rows above it.
    if (r->underline) line(x0, x0 + total, yb + r->underlinePos, r->underlineThickness);
    if (r->strikeOut) line(x0, x0 + total, yb - r->strikePos, r->underlineThickness);
    // A mnemonic underline spans just that character's advance. An index outside the text is
    // ignored.
    if (underlineIndex >= 0 && (size_t)underlineIndex < text.size()) {
      int from = (int)std::lround(pens[(size_t)underlineIndex].first);
      line(from, from + adv[(size_t)underlineIndex], yb + r->underlinePos, r->underlineThickness);
    }
  }
  PaintSpans(dc, spans, dc.st.text);
  dc.st.clip = std::move(savedClip);
  return true;
}

// ---- DrawText ----

namespace {
// One output line after '&' processing. `underline` is the index in `text` of the mnemonic
// character, or -1 when there is none.
struct Line {
  std::u16string text;
  int underline = -1;
};

// Removes '&' prefixes: "&x" underlines x, "&&" is one '&'.
Line StripPrefix(const std::u16string& s, UINT fmt) {
  Line l;
  if (fmt & DT_NOPREFIX) {
    l.text = s;
    return l;
  }
  // For example, "a&&b&c" gives "a&bc" with underline 3. Only the first mnemonic is kept, a
  // trailing lone '&' is dropped, and DT_HIDEPREFIX removes the '&' without marking anything.
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&' && i + 1 < s.size()) {
      ++i;
      if (s[i] != u'&' && l.underline < 0 && !(fmt & DT_HIDEPREFIX)) l.underline = (int)l.text.size();
    } else if (s[i] == u'&') {
      continue;
    }
    l.text += s[i];
  }
  return l;
}

// Width with the DC's character extra and no dx, as DrawString measures it.
int Width(Dc& dc, Realized& r, const std::u16string& s) { return Sum(Advances(dc, r, s)); }

// Tab stops fall every 8 average widths; aveWidth is at least 1, as RealizeFont sets it, so `tab`
// is never 0. For example, with tab 56, w 30 and a space of 4, the next stop is 56 and ceil(26/4)
// = 7 spaces are added. At least one space is always added, and text already on a stop goes on to
// the following stop.
std::u16string ExpandTabs(Dc& dc, Realized& r, const std::u16string& s) {
  std::u16string out;
  int tab = 8 * r.aveWidth;
  for (char16_t ch : s) {
    if (ch != u'\t') {
      out += ch;
      continue;
    }
    // The width is measured on the output built so far, so spaces from earlier tabs count toward
    // the position.
    int w = Width(dc, r, out), space = std::max(1, GetGlyph(r, u' ').advance);
    int next = (w / tab + 1) * tab;
    out.append((size_t)std::max(1, (next - w + space - 1) / space), u' ');
  }
  return out;
}
}  // namespace

// Splits the text into paragraphs, wraps and ellipsises the lines, then either reports the size
// (DT_CALCRECT) or draws each line. `rect` must not be null.
int DrawTextImpl(Dc& dc, std::u16string text, RECT* rect, UINT fmt) {
  auto r = RealizeFont(dc);
  int lineH = r->Height();
  RECT box = *rect;
  int maxW = box.right - box.left;
  std::vector<std::u16string> paragraphs;
  // In single-line mode CR and LF are removed, not replaced by spaces.
  if (fmt & DT_SINGLELINE) {
    std::u16string one;
    for (char16_t ch : text)
      if (ch != u'\r' && ch != u'\n') one += ch;
    paragraphs.push_back(one);
  } else {
    std::u16string cur;
    for (size_t i = 0; i < text.size(); ++i) {
      // CR, LF and CRLF each end a paragraph. For example, "a\r\nb\n" gives "a", "b" and "", so a
      // trailing newline adds an empty line.
      if (text[i] == u'\r' || text[i] == u'\n') {
        paragraphs.push_back(cur);
        cur.clear();
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      } else {
        cur += text[i];
      }
    }
    paragraphs.push_back(cur);
  }
  std::vector<Line> lines;
  for (const std::u16string& para : paragraphs) {
    std::u16string p = (fmt & DT_EXPANDTABS) ? ExpandTabs(dc, *r, para) : para;
    // Without DT_WORDBREAK, or in single-line mode, each paragraph becomes exactly one line.
    if (!(fmt & DT_WORDBREAK) || (fmt & DT_SINGLELINE)) {
      lines.push_back(StripPrefix(p, fmt));
      continue;
    }
    // Greedy wrapping at spaces; a word wider than the rectangle keeps its own line.
    size_t i = 0;
    // The do-while gives an empty paragraph one empty line. For example, with "aa bb" where "aa b"
    // is too wide, the loop stops at j = 3 with lastBreak 2, so the lines are "aa" and "bb".
    // Widths are measured with prefixes stripped, and a space at `start` never counts as a break.
    do {
      size_t start = i, lastBreak = std::u16string::npos;
      size_t j = i;
      while (j < p.size()) {
        if (p[j] == u' ') lastBreak = j;
        std::u16string candidate = p.substr(start, j + 1 - start);
        if (j > start && Width(dc, *r, StripPrefix(candidate, fmt).text) > maxW && lastBreak != std::u16string::npos &&
            lastBreak > start)
          break;
        ++j;
      }
      size_t end = j;
      if (j < p.size()) end = lastBreak;
      lines.push_back(StripPrefix(p.substr(start, end - start), fmt));
      i = end;
      while (i < p.size() && p[i] == u' ') ++i;
    } while (i < p.size());
  }
  // All three ellipsis flags behave alike: characters are cut from the end until the text plus
  // "..." fits. This may leave only "...". A mnemonic whose character was cut is dropped.
  if (fmt & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
    static const std::u16string dots = u"...";
    for (Line& l : lines) {
      if (Width(dc, *r, l.text) <= maxW) continue;
      while (!l.text.empty() && Width(dc, *r, l.text + dots) > maxW) l.text.pop_back();
      if (l.underline >= (int)l.text.size()) l.underline = -1;
      l.text += dots;
    }
  }
  int widest = 0;
  for (const Line& l : lines) widest = std::max(widest, Width(dc, *r, l.text));
  // The height is the number of lines times the cell height, with no external leading.
  int height = lineH * (int)lines.size();
  // Only right and bottom change, from the widest line and the total height. Nothing is drawn.
  if (fmt & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int y = box.top;
  // Vertical centring and bottom alignment apply only in single-line mode. For example, a box from
  // 0 to 100 with lineH 16 starts at y = 42 for DT_VCENTER.
  if (fmt & DT_SINGLELINE) {
    if (fmt & DT_VCENTER)
      y = box.top + (box.bottom - box.top - lineH) / 2;
    else if (fmt & DT_BOTTOM)
      y = box.bottom - lineH;
  }
  // Alignment is forced to left/top so that (x, y) is each cell's top-left corner. This also
  // clears TA_UPDATECP, so the current position is neither used nor moved; the old alignment is
  // restored afterwards.
  UINT savedAlign = dc.st.align;
  dc.st.align = TA_LEFT | TA_TOP;
  for (const Line& l : lines) {
    int w = Width(dc, *r, l.text);
    int x = box.left;
    if (fmt & DT_CENTER)
      x = box.left + (maxW - w) / 2;
    else if (fmt & DT_RIGHT)
      x = box.right - w;
    // Each line is clipped to the box unless DT_NOCLIP is set. Without ETO_OPAQUE, background
    // filling follows the DC's background mode.
    DrawString(dc, x, y, (fmt & DT_NOCLIP) ? 0 : ETO_CLIPPED, &box, l.text, nullptr, l.underline);
    y += lineH;
  }
  dc.st.align = savedAlign;
  // This counts from box.top, so any DT_VCENTER or DT_BOTTOM offset is included. For example, 42 +
  // 16 gives 58.
  return y - box.top;
}

// Takes the lock itself because it is called outside TEXT_DC. The height is ascent + descent, and
// the character range fields are fixed. TMPF_FIXED_PITCH is set for variable-pitch fonts, as
// RealizeFont builds it.
static bool Metrics(HDC h, TEXTMETRICW& tm) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return false;
  auto r = RealizeFont(*dc);
  tm = TEXTMETRICW{};
  tm.tmHeight = r->Height();
  tm.tmAscent = r->ascent;
  tm.tmDescent = r->descent;
  tm.tmInternalLeading = r->internalLeading;
  tm.tmExternalLeading = r->externalLeading;
  tm.tmAveCharWidth = r->aveWidth;
  tm.tmMaxCharWidth = r->maxWidth;
  tm.tmWeight = r->weight;
  tm.tmItalic = r->italic;
  tm.tmUnderlined = r->underline;
  tm.tmStruckOut = r->strikeOut;
  tm.tmDigitizedAspectX = DeviceCaps(*dc, LOGPIXELSX);
  tm.tmDigitizedAspectY = DeviceCaps(*dc, LOGPIXELSY);
  tm.tmFirstChar = 0x20;
  tm.tmLastChar = 0xFF;
  tm.tmDefaultChar = 0x1F;
  tm.tmBreakChar = 0x20;
  tm.tmPitchAndFamily = r->pitchAndFamily;
  tm.tmCharSet = r->charSet == DEFAULT_CHARSET ? ANSI_CHARSET : r->charSet;
  return true;
}

// A null string gives an empty result, and n < 0 means nul-terminated. An ANSI conversion can
// yield fewer characters than the n bytes it was given.
static std::u16string Wide(LPCSTR s, int n) {
  if (!s) return std::u16string();
  return ToWide(s, n < 0 ? (int)std::strlen(s) : n);
}
static std::u16string Wide(LPCWSTR s, int n) {
  if (!s) return std::u16string();
  return std::u16string(s, n < 0 ? WLen(s) : (size_t)n);
}

}  // namespace wh::gdi

using namespace wh::gdi;
using wh::ToAnsi;
using wh::ToWide;
using wh::WLen;

// Locks the recursive mutex for the rest of the calling function, declares `dc`, and returns FALSE
// for an unknown handle.
#define TEXT_DC(h)                                     \
  std::lock_guard<std::recursive_mutex> lock_(Lock()); \
  auto dc = FindDc(h);                                 \
  if (!dc) return FALSE

WH_BEGIN_C

WH_EXPORT BOOL WINAPI ExtTextOutW(HDC h, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count,
                                  const INT* dx) {
  TEXT_DC(h);
  // Null text with a count of 0 still draws an empty string, which can fill the opaque rectangle.
  if (!text && count) return FALSE;
  return DrawString(*dc, x, y, options, rect, Wide(text, (int)count), dx);
}

WH_EXPORT BOOL WINAPI ExtTextOutA(HDC h, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT count,
                                  const INT* dx) {
  TEXT_DC(h);
  if (!text && count) return FALSE;
  std::u16string w = Wide(text, (int)count);
  std::vector<INT> wdx;
  // dx has one entry per byte, while the converted string may be shorter. The first w.size()
  // widths are taken, and any remaining slots are padded with 0.
  if (dx) wdx.assign(dx, dx + std::min<size_t>(w.size(), count));
  wdx.resize(w.size(), 0);
  return DrawString(*dc, x, y, options, rect, w, dx ? wdx.data() : nullptr);
}

WH_EXPORT BOOL WINAPI TextOutW(HDC h, int x, int y, LPCWSTR text, int count) {
  // A negative count is rejected, so TextOut needs an explicit length.
  if (count < 0) return FALSE;
  return ExtTextOutW(h, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

WH_EXPORT BOOL WINAPI TextOutA(HDC h, int x, int y, LPCSTR text, int count) {
  if (count < 0) return FALSE;
  return ExtTextOutA(h, x, y, 0, nullptr, text, (UINT)count, nullptr);
}

WH_EXPORT int WINAPI DrawTextW(HDC h, LPCWSTR text, int count, LPRECT rect, UINT format) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  // A count of -1 reads the text up to its nul. Bad arguments return 0.
  if (!dc || !rect || (!text && count)) return 0;
  return DrawTextImpl(*dc, Wide(text, count), rect, format);
}

WH_EXPORT int WINAPI DrawTextA(HDC h, LPCSTR text, int count, LPRECT rect, UINT format) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc || !rect || (!text && count)) return 0;
  return DrawTextImpl(*dc, Wide(text, count), rect, format);
}

// The width is the sum of advances including charExtra, and the height is the cell height. Empty
// text gives cx = 0.
static BOOL Extent(HDC h, const std::u16string& text, LPSIZE size) {
  TEXT_DC(h);
  if (!size) return FALSE;
  auto r = RealizeFont(*dc);
  size->cx = Sum(Advances(*dc, *r, text));
  size->cy = r->Height();
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetTextExtentPoint32W(HDC h, LPCWSTR text, int count, LPSIZE size) {
  if (count < 0 || (!text && count)) return FALSE;
  return Extent(h, Wide(text, count), size);
}
WH_EXPORT BOOL WINAPI GetTextExtentPoint32A(HDC h, LPCSTR text, int count, LPSIZE size) {
  if (count < 0 || (!text && count)) return FALSE;
  return Extent(h, Wide(text, count), size);
}
WH_EXPORT BOOL WINAPI GetTextExtentPointA(HDC h, LPCSTR text, int count, LPSIZE size) {
  return GetTextExtentPoint32A(h, text, count, size);
}

WH_EXPORT BOOL WINAPI GetTextMetricsW(HDC h, LPTEXTMETRICW out) {
  if (!out) return FALSE;
  return Metrics(h, *out);
}

// The fields up to tmFirstChar have the same layout in both structures and are copied as bytes.
// The rest are assigned one by one, because the WCHAR fields shift the later offsets; the
// characters are narrowed to BYTE.
WH_EXPORT BOOL WINAPI GetTextMetricsA(HDC h, LPTEXTMETRICA out) {
  TEXTMETRICW w;
  if (!out || !Metrics(h, w)) return FALSE;
  std::memcpy(out, &w, offsetof(TEXTMETRICA, tmFirstChar));
  out->tmFirstChar = (BYTE)w.tmFirstChar;
  out->tmLastChar = (BYTE)w.tmLastChar;
  out->tmDefaultChar = (BYTE)w.tmDefaultChar;
  out->tmBreakChar = (BYTE)w.tmBreakChar;
  out->tmItalic = w.tmItalic;
  out->tmUnderlined = w.tmUnderlined;
  out->tmStruckOut = w.tmStruckOut;
  out->tmPitchAndFamily = w.tmPitchAndFamily;
  out->tmCharSet = w.tmCharSet;
  return TRUE;
}

WH_EXPORT BOOL WINAPI GetCharWidthA(HDC h, UINT first, UINT last, LPINT widths) {
  TEXT_DC(h);
  // At most 65536 entries are allowed, and `widths` must hold last - first + 1 values.
  if (!widths || last < first || last - first > 0xFFFF) return FALSE;
  auto r = RealizeFont(*dc);
  for (UINT c = first; c <= last; ++c) {
    char b = (char)c;
    // Codes below 0x100 are read as one ANSI byte and converted; higher codes are used as UTF-16
    // directly. The widths exclude charExtra.
    std::u16string w = c < 0x100 ? ToWide(&b, 1) : std::u16string(1, (char16_t)c);
    widths[c - first] = w.empty() ? 0 : GetGlyph(*r, w[0]).advance;
  }
  return TRUE;
}
WH_EXPORT BOOL WINAPI GetCharWidth32A(HDC h, UINT first, UINT last, LPINT widths) {
  return GetCharWidthA(h, first, last, widths);
}

// Pairs are read as e[0] for TCI_SRCCHARSET and e[1] for TCI_SRCCODEPAGE; the first match wins.
// Any other flag returns FALSE.
WH_EXPORT BOOL WINAPI TranslateCharsetInfo(DWORD* source, LPCHARSETINFO out, DWORD flags) {
  static const UINT table[][2] = {{0, 1252},   {128, 932},  {129, 949},  {134, 936},  {136, 950},
                                  {238, 1250}, {204, 1251}, {161, 1253}, {162, 1254}, {177, 1255},
                                  {178, 1256}, {186, 1257}, {163, 1258}, {222, 874},  {130, 1361}};
  if (!out || WhFault_Check("TranslateCharsetInfo")) return FALSE;
  // The number is carried in the pointer value itself, not pointed to.
  UINT value = (UINT)(uintptr_t)source;
  for (const auto& e : table) {
    if ((flags == TCI_SRCCODEPAGE && e[1] == value) || (flags == TCI_SRCCHARSET && e[0] == value)) {
      *out = CHARSETINFO{};
      out->ciCharset = e[0];
      out->ciACP = e[1];
      return TRUE;
    }
  }
  return FALSE;
}

WH_END_C
