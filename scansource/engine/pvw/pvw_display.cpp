// The logical palettes the preview paints with on palette displays.
#include <stddef.h>

#include "pvw/pvw_palettes.h"
#include "txt_helpers.h"

// A palette of `count` entries from `entry`, through a temporary LOGPALETTE
// block; null when the block cannot be had.
static HPALETTE MakePalette(int count, void (*entry)(int index, PALETTEENTRY* out)) {
  HGLOBAL block;
  void* memory;
  if (!Mem_AllocGlobal(&block, &memory, offsetof(LOGPALETTE, palPalEntry) + count * sizeof(PALETTEENTRY))) {
    return nullptr;
  }
  LOGPALETTE* palette = static_cast<LOGPALETTE*>(memory);
  palette->palVersion = 0x300;
  palette->palNumEntries = static_cast<WORD>(count);
  for (int i = 0; i < count; ++i) {
    palette->palPalEntry[i] = PALETTEENTRY{};
    entry(i, &palette->palPalEntry[i]);
  }
  HPALETTE result = CreatePalette(palette);
  Mem_FreeGlobal(&block, &memory);
  return result;
}

HPALETTE Pvw_CreateCubePalette(void) {
  return MakePalette(216, [](int i, PALETTEENTRY* e) {
    static const BYTE kLevel6[6] = {0, 51, 102, 153, 204, 255};
    e->peRed = kLevel6[i / 36 % 6];
    e->peGreen = kLevel6[i / 6 % 6];
    e->peBlue = kLevel6[i % 6];
  });
}

HPALETTE Pvw_CreateGrayPalette(void) {
  return MakePalette(256, [](int i, PALETTEENTRY* e) { e->peRed = e->peGreen = e->peBlue = static_cast<BYTE>(i); });
}

HPALETTE Pvw_CreateMonoPalette(void) {
  return MakePalette(2, [](int i, PALETTEENTRY* e) { e->peRed = e->peGreen = e->peBlue = i ? 255 : 0; });
}
