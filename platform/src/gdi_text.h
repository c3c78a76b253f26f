// Fonts: the font object and what the other GDI files need of it.
#pragma once

#include "gdi_objects.h"

namespace wh::gdi {

struct FontObj : GdiObject {
  FontObj() : GdiObject(Kind::Font) {}
  LOGFONTW lf{};
};

LOGFONTA FontLogA(const FontObj& font);
std::shared_ptr<FontObj> StockFont(int index);

}  // namespace wh::gdi
