// Fonts and text.
#include <cstring>

#include "gdi_text.h"

namespace wh::gdi {

LOGFONTA FontLogA(const FontObj& font) {
  LOGFONTA a{};
  std::memcpy(&a, &font.lf, offsetof(LOGFONTA, lfFaceName));
  for (int i = 0; i < LF_FACESIZE; ++i) a.lfFaceName[i] = (char)font.lf.lfFaceName[i];
  return a;
}

std::shared_ptr<FontObj> StockFont(int index) {
  static std::shared_ptr<FontObj> fonts[DEFAULT_GUI_FONT + 1];
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT || index == DEFAULT_PALETTE) return nullptr;
  if (!fonts[index]) {
    auto f = std::make_shared<FontObj>();
    f->stock = true;
    f->lf.lfHeight = -13;
    f->lf.lfWeight = FW_NORMAL;
    AddObject(f);
    fonts[index] = f;
  }
  return fonts[index];
}

}  // namespace wh::gdi
