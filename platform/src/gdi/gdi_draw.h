// Stroking and filling shared by shapes, paths and text.
#pragma once

#include <array>

#include "gdi_objects.h"

namespace wh::gdi {

// Pixels of a stroke as row spans: drawn with the pen, and the gaps of a
// styled pen (drawn with the background colour when OPAQUE).
struct Stroke {
  std::vector<std::array<int, 3>> on, gap;
};

int PenWidth(const Dc& dc, const PenObj& pen);
void StrokeLine(const Dc& dc, const PenObj& pen, POINT a, POINT b, bool includeEnd, int& stylePos, Stroke& out);
// The pixels of a polyline (device coordinates) with the pen.
Region StrokePoints(Dc& dc, const PenObj& pen, const std::vector<POINT>& pts, bool closed, Region* gaps);
bool PenIsNull(const Dc& dc);
Paint PenPaint(Dc& dc);
void PaintStroke(Dc& dc, const Region& on, const Region& gaps);
// Strokes closed figures with the pen and fills `interior` (device
// coordinates) with the brush, minus the outline.
void StrokeAndFill(Dc& dc, const std::vector<std::vector<POINT>>& figures, const Region* interior, bool stroke);
// Printer DCs: figures or a path as a recorded operation.
void RecordFigures(Dc& dc, const std::vector<std::vector<POINT>>& figures, bool closed, bool stroke, bool fill,
                   int fillMode);
void RecordPath(Dc& dc, const std::vector<POINT>& pts, const std::vector<BYTE>& types, bool stroke, bool fill,
                int fillMode);
std::vector<POINT> ToDevicePoints(const Dc& dc, const POINT* p, int n);
Region LogicalRegionToDevice(const Dc& dc, const Region& r);
HBRUSH BrushArg(HBRUSH brush);

// Path recording (device coordinates), used while a path is open.
void PathMoveTo(Dc& dc, POINT p);
void PathPolyline(Dc& dc,
                  const std::vector<POINT>& pts);         // from pts[0] (a line to it when it is not the current point)
void PathPolygon(Dc& dc, const std::vector<POINT>& pts);  // a closed figure

// Keeps a DIB section's bits and its surface in step around a drawing call.
struct DrawScope {
  Dc& dc;
  explicit DrawScope(Dc& d) : dc(d) { Prepare(dc); }
  ~DrawScope() { Touched(dc); }
};

}  // namespace wh::gdi

namespace wh::gdi {
// Appends figures (device coordinates, PT_* types) to the open path.
void PathAppend(Dc& dc, const std::vector<POINT>& pts, const std::vector<BYTE>& types);
}  // namespace wh::gdi
