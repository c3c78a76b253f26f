// GDI objects and DCs, shared by the GDI's own files.
#pragma once

#include <functional>

#include "gdi_internal.h"

namespace wh::gdi {

struct PenObj : GdiObject {
  PenObj() : GdiObject(Kind::Pen) {}
  UINT style = PS_SOLID;  // full style (PS_STYLE_MASK for the dash kind)
  int width = 1;
  COLORREF color = 0;
  bool dcPen = false;  // DC_PEN: the DC's pen colour
  int Dash() const { return (int)(style & PS_STYLE_MASK); }
};

struct BitmapObj;
struct BrushObj : GdiObject {
  BrushObj() : GdiObject(Kind::Brush) {}
  UINT style = BS_SOLID;
  COLORREF color = 0;
  int hatch = 0;
  bool dcBrush = false;  // DC_BRUSH: the DC's brush colour
  // BS_PATTERN / BS_DIBPATTERN: a copy of the pattern's pixels.
  std::shared_ptr<Surface> pattern;
  bool monoPattern = false;  // mono patterns take the DC's text and background colours
  HBITMAP patternBitmap = nullptr;
};

struct PaletteObj : GdiObject {
  PaletteObj() : GdiObject(Kind::Palette) {}
  std::vector<PALETTEENTRY> entries;
  bool realized = false;
};

// Bitmaps keep their pixels as a 32-bit surface. A DIB section also has its
// bits in its own format, which the caller may write directly: Pull() reads
// them into the surface before GDI uses it, Push() writes the surface back
// after GDI drew on it.
struct BitmapObj : GdiObject {
  BitmapObj() : GdiObject(Kind::Bitmap) {}
  ~BitmapObj() override;
  std::shared_ptr<Surface> surface;
  int bpp = 32;  // bits per pixel the bitmap reports (1 for monochrome)
  bool Mono() const { return bpp == 1; }
  HDC selectedInto = nullptr;
  // DIB section
  bool dib = false;
  BITMAPINFOHEADER header{};
  std::vector<RGBQUAD> colors;
  DWORD masks[3] = {0, 0, 0};
  BYTE* bits = nullptr;
  size_t bitsSize = 0;
  int Stride() const { return ((header.biWidth * header.biBitCount + 31) / 32) * 4; }
  void Pull();
  void Push();
};

struct FontObj;

struct IconObj : GdiObject {
  IconObj() : GdiObject(Kind::Icon) {}
  bool icon = true;
  int hotX = 0, hotY = 0;
  int width = 0, height = 0;
  std::shared_ptr<Surface> color;  // may be null for monochrome icons (mask holds both halves)
  std::shared_ptr<Surface> mask;   // 0 = opaque, 0xFFFFFF = transparent (or XOR)
  bool shared = false;             // built-in and LR_SHARED images live for the process
};

// One figure of a path, in device coordinates.
struct PathData {
  std::vector<POINT> points;
  std::vector<BYTE> types;
};

struct DcState {
  std::shared_ptr<PenObj> pen;
  std::shared_ptr<BrushObj> brush;
  std::shared_ptr<FontObj> font;
  std::shared_ptr<PaletteObj> palette;
  std::shared_ptr<BitmapObj> bitmap;  // memory DCs
  COLORREF text = 0;
  COLORREF bk = 0xFFFFFF;
  COLORREF dcBrush = 0xFFFFFF;
  COLORREF dcPen = 0;
  int bkMode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretchMode = BLACKONWHITE;
  int polyFill = ALTERNATE;
  int mapMode = MM_TEXT;
  UINT align = TA_LEFT | TA_TOP;
  int charExtra = 0;
  POINT windowOrg{0, 0}, viewportOrg{0, 0}, brushOrg{0, 0};
  SIZE windowExt{1, 1}, viewportExt{1, 1};
  POINT cur{0, 0};             // logical
  std::optional<Region> clip;  // device coordinates
};

struct PrinterJob;

struct Dc : GdiObject {
  enum class Type { Surface, Memory, Printer, Info };
  Dc() : GdiObject(Kind::Dc) {}
  ~Dc() override;
  Type type = Type::Surface;
  DcState st;
  std::vector<DcState> saved;
  // Surface DCs; `lazy` makes the surface when it is first needed (the screen's).
  std::shared_ptr<Surface> surface;
  std::function<std::shared_ptr<Surface>()> lazy;
  POINT origin{0, 0};
  std::optional<Region> visible;  // surface coordinates
  // Paths
  int pathState = 0;  // 0 none, 1 recording, 2 closed (ready)
  PathData path;
  // Printer and info DCs
  std::shared_ptr<PrinterJob> printer;

  // The surface drawn on (memory DCs: the selected bitmap's).
  Surface* Target();
  std::shared_ptr<Surface> SurfaceNow();  // a surface DC's, made now if it is lazy
  bool Mono() const { return type == Type::Memory && st.bitmap && st.bitmap->Mono(); }
  bool Raster() const { return type == Type::Surface || type == Type::Memory; }
};

std::shared_ptr<Dc> FindDc(HDC h);

// Selection bookkeeping: every DC state that holds an object counts.
void Hold(const DcState& st);
void Unhold(const DcState& st);
void SetDefaults(Dc& dc);

// Stock objects and colours.
std::shared_ptr<PenObj> StockPen(int index);
std::shared_ptr<BrushObj> StockBrush(int index);
std::shared_ptr<FontObj> StockFont(int index);
std::shared_ptr<PaletteObj> StockPalette();
std::shared_ptr<BitmapObj> StockBitmap();

int DeviceCaps(Dc& dc, int index);

// ---- coordinates ----
POINT ToDevice(const Dc& dc, POINT p);  // logical to device (relative to the DC's device origin)
POINT ToLogical(const Dc& dc, POINT p);
int ScaleX(const Dc& dc, int lengthLogical);  // a logical length in device units
int ScaleY(const Dc& dc, int lengthLogical);
RECT RectToDevice(const Dc& dc, const RECT& r);  // ordered corners

// ---- raster painting (device coordinates) ----
// The region drawing may touch on the target in target (surface) pixels.
Region EffectiveClip(Dc& dc);
// Offset from device coordinates to target pixels.
POINT DeviceToTarget(const Dc& dc);

uint32_t Mix(int rop2, uint32_t pen, uint32_t dst);
uint32_t NearestMono(uint32_t pixel);            // black or white, whichever is nearer
uint32_t ToTargetPixel(Dc& dc, COLORREF color);  // mono targets: nearest of black and white
COLORREF ResolveColor(Dc& dc, COLORREF color);   // PALETTEINDEX and PALETTERGB to plain RGB

// A source of pixels for area painting: a solid colour or a brush.
struct Paint {
  bool none = false;
  bool solid = true;
  uint32_t pixel = 0;
  // pattern brushes and hatches
  const BrushObj* brush = nullptr;
  uint32_t fore = 0, back = 0;  // hatch / mono pattern colours as pixels
  bool hatchTransparent = false;
  int orgX = 0, orgY = 0;  // brush origin in target pixels
  // Fills `p` and answers true when the pixel at target (x, y) is painted.
  bool At(int x, int y, uint32_t& p) const;
};
Paint BrushPaint(Dc& dc, const BrushObj* brush);
Paint SolidPaint(Dc& dc, COLORREF color);

// Paints a region given in device coordinates with the DC's clip and a ROP2.
void PaintRegion(Dc& dc, const Region& deviceRegion, const Paint& paint, int rop2);
// The same for runs {y, x0, x1} of device pixels in one colour, copied
// (what text draws): no region is built of them.
void PaintSpans(Dc& dc, const std::vector<std::array<int, 3>>& spans, COLORREF color);

// Notifies the bitmap of a memory DC that its surface changed.
void Touched(Dc& dc);
// Pulls a DIB section's bits before GDI reads its surface.
void Prepare(Dc& dc);

}  // namespace wh::gdi
