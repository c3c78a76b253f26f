// Paths.
#include "gdi_draw.h"

namespace wh::gdi {

void PathMoveTo(Dc& dc, POINT p) {}
void PathPolyline(Dc& dc, const std::vector<POINT>& pts) {}
void PathPolygon(Dc& dc, const std::vector<POINT>& pts) {}

}  // namespace wh::gdi
namespace wh::gdi { void PathAppend(Dc& dc, const std::vector<POINT>& pts, const std::vector<BYTE>& types) {} }
