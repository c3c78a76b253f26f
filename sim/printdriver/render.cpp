// KVPCL6.DLL: the driver's rendering part for printer DCs. Turns the drawing
// the spooler hands it (paths, text) into PCL XL path and text operators and
// writes the job in the same order as the job files of the stand-in: the
// settings block, the header, per page the page call, the page-start marker,
// BeginPage, the watermark marker, the drawing, EndPage and the end-page
// call; then the end marker and the trailer. A job that creates an overlay
// (OverlayMode 2) writes its pages as bodies only, with no page marker,
// BeginPage or EndPage, since its first page becomes a page form.
//
// A nested watermark job (NestedJob set in its settings block) renders a page
// body only, to be inserted into the pages of another job: after the settings
// block, a Comment "KVWMK <orientation> <text>", the RGB colour space and the
// drawing in RGB colours; no header, no page, no markers and no trailer.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "pcl_xl.h"
#include "settings_block.h"
#include "winhost/prnrender.h"

namespace {

using printdriver::SettingsBlock;
using printdriver::pclxl::Append;
using printdriver::pclxl::AppendU16;
using printdriver::pclxl::AppendUByteArray;
using printdriver::pclxl::Bytes;

constexpr int kDpi = 600;
// The PCL symbol set of the ANSI code page 1252, Windows 3.1 Latin 1 (19U):
// 19 x 32 + ('U' - 64).
constexpr unsigned kWindowsLatin1 = 19 * 32 + 21;

struct Context {
  HANDLE printer = nullptr;
  Bytes settings;
  int orientation = 1;
  bool watermarkMarker = false;
  bool nested = false;
  // Overlay creation (OverlayMode 2): the first page becomes a page form, so
  // the pages carry their bodies only, without markers, BeginPage or EndPage.
  bool pageForm = false;
  bool ok = true;
};

long Field(const Bytes& block, const char* name) {
  const printdriver::SettingsField* f = printdriver::FindSettingsField(name);
  if (!f || f->offset + f->width > block.size()) return 0;
  unsigned long v = 0;
  for (size_t i = 0; i < f->width; ++i) v |= static_cast<unsigned long>(block[f->offset + i]) << (8 * i);
  if (f->type == printdriver::SettingsField::kI16) return static_cast<int16_t>(v);
  return static_cast<long>(v);
}

// The settings block of a job: the caller's, or the driver's defaults for
// the printer it names. A short block is padded to the driver's size.
Bytes Settings(const void* devMode) {
  if (!devMode) return SettingsBlock("PCL6 Printer").bytes();
  const auto* p = static_cast<const uint8_t*>(devMode);
  size_t size = static_cast<size_t>(p[68] | (p[69] << 8)) + static_cast<size_t>(p[70] | (p[71] << 8));
  Bytes out(p, p + size);
  if (out.size() < printdriver::kSettingsBlockSize) out.resize(printdriver::kSettingsBlockSize, 0);
  return out;
}

bool Write(Context& c, const Bytes& bytes) {
  if (!c.ok) return false;
  DWORD written = 0;
  if (!WritePrinter(c.printer, const_cast<uint8_t*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written) ||
      written != bytes.size())
    c.ok = false;
  return c.ok;
}

void AppendPoint(Bytes& out, POINT p, uint8_t attribute) {
  Append(out, {0xD3});
  AppendU16(out, static_cast<unsigned>(static_cast<int16_t>(p.x)));
  AppendU16(out, static_cast<unsigned>(static_cast<int16_t>(p.y)));
  Append(out, {0xF8, attribute});
}
uint8_t Gray(COLORREF c) {
  unsigned r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  return static_cast<uint8_t>((r * 30 + g * 59 + b * 11) / 100);
}

// The pen or brush source in the job's colour space: a gray level, or for a
// nested watermark job an RGB colour.
void AppendColour(Bytes& out, const Context& c, COLORREF colour, uint8_t op) {
  if (c.nested) {
    Append(out, {0xC8, 0xC0, 0x03, static_cast<uint8_t>(colour & 0xFF), static_cast<uint8_t>((colour >> 8) & 0xFF),
                 static_cast<uint8_t>((colour >> 16) & 0xFF), 0xF8, 0x0B, op});  // RGBColor
  } else {
    Append(out, {0xC0, Gray(colour), 0xF8, 0x09, op});  // GrayLevel
  }
}

std::string WatermarkText(const Bytes& block) {
  const printdriver::SettingsField* f = printdriver::FindSettingsField("WatermarkText");
  std::string text;
  if (!f) return text;
  for (size_t i = 0; i < f->width && f->offset + i < block.size() && block[f->offset + i] != 0; ++i)
    text.push_back(static_cast<char>(block[f->offset + i]));
  return text;
}

Bytes PathBytes(const Context& c, const WH_PRN_OP& op) {
  Bytes out = {0x85};  // NewPath
  for (int i = 0; i < op.count; ++i) {
    BYTE type = op.types[i];
    switch (type & ~PT_CLOSEFIGURE) {
      case PT_MOVETO:
        AppendPoint(out, op.points[i], 0x4C);  // Point
        out.push_back(0x6B);                   // SetCursor
        break;
      case PT_LINETO:
        AppendPoint(out, op.points[i], 0x45);  // EndPoint
        out.push_back(0x9B);                   // LinePath
        break;
      case PT_BEZIERTO:
        if (i + 2 >= op.count) return {};
        AppendPoint(out, op.points[i], 0x51);
        AppendPoint(out, op.points[i + 1], 0x52);
        AppendPoint(out, op.points[i + 2], 0x45);
        out.push_back(0x93);  // BezierPath
        i += 2;
        type = op.types[i];
        break;
      default: return {};
    }
    if (type & PT_CLOSEFIGURE) out.push_back(0x84);  // CloseSubPath
  }
  bool pen = op.stroke && op.pen.lopnStyle != PS_NULL;
  if (pen) {
    Append(out, {0xC1});
    AppendU16(out, static_cast<unsigned>(op.pen.lopnWidth.x > 0 ? op.pen.lopnWidth.x : 1));
    Append(out, {0xF8, 0x4B, 0x7A});  // SetPenWidth
    AppendColour(out, c, op.pen.lopnColor, 0x79);
  } else {
    Append(out, {0xC0, 0x00, 0xF8, 0x05, 0x79});  // NullPen
  }
  bool brush = op.fill && op.brush.lbStyle != BS_NULL;
  if (brush) {
    Append(out, {0xC0, static_cast<uint8_t>(op.fillMode == WINDING ? 1 : 0), 0xF8, 0x46, 0x6E});  // SetFillMode
    AppendColour(out, c, op.brush.lbColor, 0x63);
  } else {
    Append(out, {0xC0, 0x00, 0xF8, 0x04, 0x63});  // NullBrush
  }
  out.push_back(0x86);  // PaintPath
  return out;
}

Bytes TextBytes(const Context& c, const WH_PRN_OP& op) {
  // Every face is drawn with the resident Courier: its advance (0.6 of the
  // size) is what the spacing below needs, and the printer has it whatever
  // face the application named.
  std::string face = "Courier";
  face.resize(16, ' ');  // resident font names are 16 bytes
  // The text back in the ANSI code page, the one the settings block's texts
  // are written in, drawn with that code page's symbol set (Windows Latin 1,
  // 19U): a character the code page cannot hold prints as "?".
  std::string text(static_cast<size_t>(op.textLength) * 2 + 1, '\0');
  int bytes = WideCharToMultiByte(CP_ACP, 0, op.text, op.textLength, text.data(), static_cast<int>(text.size()),
                                  nullptr, nullptr);
  text.resize(bytes > 0 ? static_cast<size_t>(bytes) : 0);
  const int size = std::abs(op.font.lfHeight) > 0 ? std::abs(op.font.lfHeight) : 48;
  Bytes out;
  AppendUByteArray(out, face);
  Append(out, {0xF8, 0xA8, 0xC1});
  AppendU16(out, static_cast<unsigned>(size));
  Append(out, {0xF8, 0xA6, 0xC1});
  AppendU16(out, kWindowsLatin1);
  Append(out, {0xF8, 0xAA, 0x6F});  // SetFont
  // The escapement is in tenths of a degree, counter-clockwise on the page,
  // as a positive CharAngle turns the characters.
  const double degrees = op.font.lfEscapement / 10.0;
  Append(out, {0xC3});
  AppendU16(out, static_cast<unsigned>(static_cast<int16_t>(op.font.lfEscapement / 10)));
  Append(out, {0xF8, 0xA1, 0x64});              // SetCharAngle
  Append(out, {0xC0, 0x00, 0xF8, 0x05, 0x79});  // NullPen
  AppendColour(out, c, op.textColor, 0x63);
  AppendPoint(out, op.origin, 0x4C);
  out.push_back(0x6B);
  AppendUByteArray(out, text);
  Append(out, {0xF8, 0xAB});
  // Each character moves the cursor along the text's direction; y grows down the page.
  const double advance = 0.6 * size, radians = degrees * 3.14159265358979323846 / 180;
  printdriver::pclxl::AppendTextSpacing(out, text.size(), static_cast<int>(std::lround(advance * std::cos(radians))),
                                        static_cast<int>(std::lround(-advance * std::sin(radians))));
  out.push_back(0xA8);  // Text
  return out;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) BOOL WINAPI DrvRenderCaps(const void* devMode, WH_PRN_CAPS* caps) {
  if (!caps) return FALSE;
  Bytes block = Settings(devMode);
  // A4 unless the block asks for Letter; a sixth of an inch unprintable at each edge.
  bool letter = Field(block, "dmPaperSize") == 1;
  int w = letter ? 5100 : 4960, h = letter ? 6600 : 7016;
  if (Field(block, "dmOrientation") == 2) std::swap(w, h);
  *caps = WH_PRN_CAPS{kDpi, kDpi, w, h, 100, 100, w - 200, h - 200, 1};
  return TRUE;
}

__attribute__((visibility("default"))) void* WINAPI DrvRenderStartDoc(HANDLE printer, const void* devMode) {
  using namespace printdriver::pclxl;
  auto* c = new Context;
  c->printer = printer;
  c->settings = Settings(devMode);
  c->orientation = Field(c->settings, "dmOrientation") == 2 ? 2 : 1;
  c->watermarkMarker = Field(c->settings, "WatermarkOn") != 0;
  c->nested = Field(c->settings, "NestedJob") != 0;
  c->pageForm = Field(c->settings, "OverlayMode") == 2;
  if (c->nested) {
    if (!Write(*c, c->settings)) {
      delete c;
      return nullptr;
    }
    return c;
  }
  Bytes session = BeginSession(), source = OpenDataSource();
  session.insert(session.end(), source.begin(), source.end());
  if (!Write(*c, c->settings) || !Write(*c, PjlEnter()) || !Write(*c, StreamHeader()) || !Write(*c, session)) {
    delete c;
    return nullptr;
  }
  return c;
}

__attribute__((visibility("default"))) BOOL WINAPI DrvRenderStartPage(void* context) {
  auto& c = *static_cast<Context*>(context);
  if (!c.ok || !StartPagePrinter(c.printer)) return FALSE;
  if (c.nested) {
    std::string comment = "KVWMK " + std::to_string(c.orientation) + " " + WatermarkText(c.settings);
    Bytes body = {0xC8, 0xC1};  // uint16 length, as the page bodies have it
    AppendU16(body, static_cast<unsigned>(comment.size()));
    body.insert(body.end(), comment.begin(), comment.end());
    Append(body, {0xF8, 0x81, 0x47});              // Comment
    Append(body, {0xC0, 0x02, 0xF8, 0x03, 0x6A});  // SetColorSpace eRGB
    return Write(c, body);
  }
  if (!c.pageForm) {
    Write(c, Bytes{0x1B, 0xF0, 0x10, 0xAA, static_cast<uint8_t>(c.orientation)});
    Write(c, printdriver::pclxl::BeginPage(c.orientation));
  }
  if (c.watermarkMarker) {
    const char* marker = "TimeToInsertWatermark";
    Write(c, Bytes(marker, marker + std::strlen(marker)));
  }
  Write(c, Bytes{0xC0, 0x01, 0xF8, 0x03, 0x6A});  // SetColorSpace eGray
  return c.ok;
}

__attribute__((visibility("default"))) void WINAPI DrvRenderDraw(void* context, const WH_PRN_OP* op) {
  auto& c = *static_cast<Context*>(context);
  if (!op) return;
  Bytes bytes;
  if (op->kind == WH_PRN_PATH && op->count > 0)
    bytes = PathBytes(c, *op);
  else if (op->kind == WH_PRN_TEXT && op->textLength > 0)
    bytes = TextBytes(c, *op);
  // Images are not rendered by this stand-in.
  if (!bytes.empty()) Write(c, bytes);
}

__attribute__((visibility("default"))) BOOL WINAPI DrvRenderEndPage(void* context) {
  auto& c = *static_cast<Context*>(context);
  if (!c.nested && !c.pageForm) Write(c, printdriver::pclxl::EndPage(1));
  if (!EndPagePrinter(c.printer)) c.ok = false;
  return c.ok;
}

__attribute__((visibility("default"))) BOOL WINAPI DrvRenderEndDoc(void* context) {
  auto* c = static_cast<Context*>(context);
  if (!c->nested) {
    Write(*c, Bytes{0x1B, 0xF0, 0x10, 0xFF});
    Write(*c, printdriver::pclxl::CloseSession());
  }
  bool ok = c->ok;
  delete c;
  return ok;
}

__attribute__((visibility("default"))) void WINAPI DrvRenderAbort(void* context) {
  delete static_cast<Context*>(context);
}

}  // extern "C"
