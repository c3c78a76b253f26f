// DIB formats: parsing BITMAPINFO and converting rows to and from pixels.
#pragma once

#include "gdi_objects.h"

namespace wh::gdi {

struct DibFormat {
  long long width = 0, height = 0;  // height always positive
  bool topDown = false;
  int bpp = 0;
  DWORD compression = BI_RGB;
  DWORD clrUsed = 0;
  DWORD masks[3] = {0, 0, 0};
  size_t stride = 0;
  std::vector<uint32_t> colors;  // pixels of the colour table
  uint32_t ColorAt(size_t i) const;
};

// Reads a BITMAPINFO (or BITMAPCOREHEADER) header and colour table;
// DIB_PAL_COLORS tables are resolved through the DC's palette. False for
// headers that cannot be drawn.
bool ParseDib(const BITMAPINFO* info, UINT usage, Dc* dc, DibFormat& f);
void DecodeRow(const DibFormat& f, const BYTE* row, uint32_t* out, int x0, int count);
void EncodeRow(const DibFormat& f, const uint32_t* in, BYTE* row, int count);
std::vector<uint32_t> DefaultColors(int bpp, bool monoSource);

}  // namespace wh::gdi
