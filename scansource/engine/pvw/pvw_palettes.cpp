/*
 * Fills the 256-entry 3-3-2 table: bits 7-5 of an index pick the red level, bits 4-2 green and
 * bits 1-0 blue.
 */
#include "pvw/pvw_palettes.h"

RGBQUAD g_transferPalette[256];

int Img_Fill332Palette(RGBQUAD* table) {
  static const BYTE kLevel8[8] = {0, 36, 73, 109, 146, 182, 219, 255};
  static const BYTE kLevel4[4] = {0, 85, 170, 255};
  for (int i = 0; i < 256; ++i) {
    table[i].rgbRed = kLevel8[(i >> 5) & 7];
    table[i].rgbGreen = kLevel8[(i >> 2) & 7];
    table[i].rgbBlue = kLevel4[i & 3];
    table[i].rgbReserved = 0;
  }
  return 256;
}
