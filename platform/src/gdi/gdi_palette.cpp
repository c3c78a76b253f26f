// Logical palettes and the emulated system palette of an 8-bit display.
#include <algorithm>
#include <cstring>

#include "gdi_objects.h"

namespace wh::gdi {

namespace {
struct SystemPalette {
  std::vector<PALETTEENTRY> entries;
  std::vector<bool> used;
  UINT use = SYSPAL_STATIC;
  // Reset rebuilds the table from scratch, so every colour realized earlier is forgotten. The
  // stock palette's first 10 colours go to slots 0–9 and its last 10 go to slots 246–255.
  void Reset() {
    entries.assign(256, PALETTEENTRY{0, 0, 0, 0});
    used.assign(256, false);
    const auto& s = StockPalette()->entries;  // the 20 static colours
    for (int i = 0; i < 10; ++i) entries[(size_t)i] = s[(size_t)i], used[(size_t)i] = true;
    for (int i = 0; i < 10; ++i) entries[(size_t)246 + i] = s[(size_t)10 + i], used[(size_t)246 + i] = true;
    // In a non-static mode the static colours stay in the table, but only slots 0 and 255 remain
    // reserved, so RealizePalette may overwrite slots 1–254.
    if (use != SYSPAL_STATIC) {
      // Only black and white stay fixed.
      for (int i = 1; i < 255; ++i) used[(size_t)i] = false;
    }
  }
};
SystemPalette& Sys() {
  // The table is created on first use and never destroyed. Its first Reset runs while use is still
  // SYSPAL_STATIC, so all 20 static slots start out reserved.
  static auto* p = [] {
    auto* s = new SystemPalette();
    s->Reset();
    return s;
  }();
  return *p;
}
// Palette behaviour applies only when the screenbpp profile value is 8 or less; the default of 24
// turns it off.
bool PaletteDisplay() { return ProfileInt("screenbpp", 24) <= 8; }

// Returns the index with the smallest squared RGB distance to c, and 0 for an empty vector. Ties
// keep the lower index because only a strictly smaller distance replaces the best: c = (10,10,10)
// against (0,0,0) and (20,20,20) scores 300 both times, so index 0 wins.
UINT Nearest(const std::vector<PALETTEENTRY>& e, COLORREF c) {
  UINT best = 0;
  long bestD = -1;
  for (size_t i = 0; i < e.size(); ++i) {
    long dr = (long)e[i].peRed - GetRValue(c), dg = (long)e[i].peGreen - GetGValue(c),
         db = (long)e[i].peBlue - GetBValue(c);
    long d = dr * dr + dg * dg + db * db;
    if (bestD < 0 || d < bestD) best = (UINT)i, bestD = d;
  }
  return best;
}
}  // namespace

}  // namespace wh::gdi

using namespace wh::gdi;

WH_BEGIN_C

WH_EXPORT HPALETTE WINAPI CreatePalette(const LOGPALETTE* lp) {
  // A null pointer, any version other than 0x300, and a count of 0 or above 1024 are all rejected
  // before the fault hook is consulted.
  if (!lp || lp->palVersion != 0x300 || lp->palNumEntries == 0 || lp->palNumEntries > 1024) return nullptr;
  if (WhFault_Check("CreatePalette")) return nullptr;
  auto p = std::make_shared<PaletteObj>();
  p->entries.assign(lp->palPalEntry, lp->palPalEntry + lp->palNumEntries);
  return (HPALETTE)AddObject(p);
}

WH_EXPORT HPALETTE WINAPI CreateHalftonePalette(HDC) {
  auto p = std::make_shared<PaletteObj>();
  // The palette has 6×6×6 = 216 entries, and each channel steps 0, 51, …, 255 (5×51 = 255), with
  // blue varying fastest. The HDC is not consulted.
  for (int r = 0; r < 6; ++r)
    for (int g = 0; g < 6; ++g)
      for (int b = 0; b < 6; ++b) p->entries.push_back(PALETTEENTRY{(BYTE)(r * 51), (BYTE)(g * 51), (BYTE)(b * 51), 0});
  return (HPALETTE)AddObject(p);
}

WH_EXPORT HPALETTE WINAPI SelectPalette(HDC h, HPALETTE palette, BOOL) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  auto p = Find<PaletteObj>(palette);
  if (!dc || !p) return nullptr;
  // The old palette's selected count drops and the new one's rises, so the count is the number of
  // DCs holding it. Reselecting the same palette leaves it unchanged.
  HPALETTE old = dc->st.palette ? (HPALETTE)dc->st.palette->handle : nullptr;
  if (dc->st.palette) dc->st.palette->selected--;
  dc->st.palette = p;
  p->selected++;
  return old;
}

// On an 8-bit display the palette's colours take free entries of the system
// palette; the answer is the number of entries that changed.
WH_EXPORT UINT WINAPI RealizePalette(HDC h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return GDI_ERROR;
  auto p = dc->st.palette;
  if (!p || p->stock || !PaletteDisplay()) return 0;
  SystemPalette& s = Sys();
  UINT changed = 0;
  // Each colour is first looked up among the used slots, and an exact RGB match costs no slot.
  // Otherwise the colour takes the lowest free slot. When none is free it is dropped without
  // error, and a colour repeated in the palette is placed only once.
  for (const PALETTEENTRY& e : p->entries) {
    bool found = false;
    for (size_t i = 0; i < 256 && !found; ++i)
      found = s.used[i] && s.entries[i].peRed == e.peRed && s.entries[i].peGreen == e.peGreen &&
              s.entries[i].peBlue == e.peBlue;
    if (found) continue;
    for (size_t i = 0; i < 256; ++i) {
      if (s.used[i]) continue;
      s.entries[i] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
      s.used[i] = true;
      ++changed;
      break;
    }
  }
  // The palette is marked realized even when nothing changed or slots ran out.
  p->realized = true;
  return changed;
}

WH_EXPORT UINT WINAPI GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto p = Find<PaletteObj>(palette);
  if (!p) return 0;
  // A null buffer asks for the entry count.
  if (!out) return (UINT)p->entries.size();
  UINT n = 0;
  // At most count entries are copied from start, stopping at the palette's end; a start past the
  // end returns 0.
  for (UINT i = start; i < p->entries.size() && n < count; ++i) out[n++] = p->entries[i];
  return n;
}

WH_EXPORT UINT WINAPI SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto p = Find<PaletteObj>(palette);
  // Stock palettes refuse changes, and entries beyond the palette's current size are never added.
  if (!p || !entries || p->stock) return 0;
  UINT n = 0;
  for (UINT i = start; i < p->entries.size() && n < count; ++i) p->entries[i] = entries[n++];
  return n;
}

WH_EXPORT UINT WINAPI GetNearestPaletteIndex(HPALETTE palette, COLORREF color) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto p = Find<PaletteObj>(palette);
  // An unknown or empty palette reports CLR_INVALID instead of an index.
  if (!p || p->entries.empty()) return CLR_INVALID;
  return Nearest(p->entries, color);
}

WH_EXPORT COLORREF WINAPI GetNearestColor(HDC h, COLORREF color) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  if (!dc) return CLR_INVALID;
  COLORREF c = ResolveColor(*dc, color);
  // Monochrome DCs snap to black or white through the pixel form. On a display deeper than 8 bits
  // the resolved colour is returned unchanged.
  if (dc->Mono()) return ToColor(NearestMono(ToPixel(c)));
  if (!PaletteDisplay()) return c;
  // Only used slots are candidates. Slots 0 and 255 stay reserved in every mode and nothing here
  // clears them, so the list is never empty and indexing it is valid.
  std::vector<PALETTEENTRY> used;
  for (size_t i = 0; i < 256; ++i)
    if (Sys().used[i]) used.push_back(Sys().entries[i]);
  const PALETTEENTRY& e = used[Nearest(used, c)];
  return RGB(e.peRed, e.peGreen, e.peBlue);
}

WH_EXPORT UINT WINAPI GetSystemPaletteEntries(HDC h, UINT start, UINT count, LPPALETTEENTRY out) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!FindDc(h) || !PaletteDisplay()) return 0;
  // With no buffer the size of the system palette, 256, is reported.
  if (!out) return 256;
  UINT n = 0;
  for (UINT i = start; i < 256 && n < count; ++i) out[n++] = Sys().entries[i];
  return n;
}

WH_EXPORT UINT WINAPI GetSystemPaletteUse(HDC h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!FindDc(h)) return SYSPAL_ERROR;
  return Sys().use;
}

WH_EXPORT UINT WINAPI SetSystemPaletteUse(HDC h, UINT use) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (!FindDc(h) || use < SYSPAL_STATIC || use > SYSPAL_NOSTATIC256) return SYSPAL_ERROR;
  UINT old = Sys().use;
  Sys().use = use;
  // Changing the mode rebuilds the table and drops every realized colour; setting the same mode
  // keeps the table as it is.
  if (old != use) Sys().Reset();
  return old;
}

WH_END_C
