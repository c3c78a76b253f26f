// Bitmaps and DIBs.
#include "gdi_objects.h"

namespace wh::gdi {

BitmapObj::~BitmapObj() { std::free(bits); }
void BitmapObj::Pull() {}
void BitmapObj::Push() {}

}  // namespace wh::gdi
