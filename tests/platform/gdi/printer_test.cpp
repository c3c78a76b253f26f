// Printer DCs through a registered printer device: capabilities, documents,
// pages and the recorded operations.
#include <cstring>

#include "gdi_test_util.h"

namespace {

// Logs each callback by name in order; for each draw it copies the op and the data it points to,
// since the tests read them after Draw has returned. openAnswer and docAnswer choose what Open and
// Doc report.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<WH_PRN_OP> ops;
  std::vector<std::vector<POINT>> points;
  std::vector<std::vector<BYTE>> types;
  std::vector<std::u16string> texts;
  std::u16string output;
  BOOL openAnswer = TRUE;
  int docAnswer = 7;
};
// The callbacks are plain functions, so they reach the test's Recorder through this pointer, set
// in SetUp.
Recorder* g_rec = nullptr;

// On failure Open sets the last error, which Failures expects CreateDCA's caller to see; on
// success it fills the page capabilities and gives g_rec back as the device context.
BOOL WINAPI Open(const WCHAR*, const WCHAR* device, const WCHAR*, const void* devMode, WH_PRN_CAPS* caps, void** ctx) {
  g_rec->calls.push_back("open");
  if (!g_rec->openAnswer) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return FALSE;
  }
  // A 600 dpi letter page with a sixth of an inch margin.
  *caps = WH_PRN_CAPS{600, 600, 5100, 6600, 100, 100, 0, 0, 1};
  *ctx = g_rec;
  return TRUE;
}
// A null output name is stored as empty; the return value is what StartDocA reports.
int WINAPI Doc(void*, const WCHAR* name, const WCHAR* output) {
  g_rec->calls.push_back("startDoc");
  g_rec->output = output ? output : u"";
  return g_rec->docAnswer;
}
// The comma operator logs the call and then returns 1.
int WINAPI Page(void*) { return g_rec->calls.push_back("startPage"), 1; }
void WINAPI Draw(void*, const WH_PRN_OP* op) {
  g_rec->calls.push_back("draw");
  g_rec->ops.push_back(*op);
  // Points and types are copied only for path ops; other kinds get empty vectors, so every index
  // stays aligned with ops.
  g_rec->points.emplace_back(op->points, op->points + (op->kind == WH_PRN_PATH ? op->count : 0));
  g_rec->types.emplace_back(op->types, op->types + (op->kind == WH_PRN_PATH ? op->count : 0));
  // Text is copied by its given length, not up to a terminator.
  g_rec->texts.emplace_back(op->text ? std::u16string(op->text, (size_t)op->textLength) : u"");
}
int WINAPI EndPg(void*) { return g_rec->calls.push_back("endPage"), 1; }
int WINAPI EndD(void*) { return g_rec->calls.push_back("endDoc"), 1; }
int WINAPI Abort(void*) { return g_rec->calls.push_back("abortDoc"), 1; }
void WINAPI Close(void*) { g_rec->calls.push_back("close"); }

// Registers the recording device before each test and unregisters it afterwards, so no printer
// device is left registered after a test.
class PrinterTest : public WinhostTest {
 protected:
  Recorder rec;
  void SetUp() override {
    WinhostTest::SetUp();
    g_rec = &rec;
    WH_PRN_DEVICE d{Open, Doc, Page, Draw, EndPg, EndD, Abort, Close};
    WhGdi_RegisterPrinterDevice(&d);
  }
  void TearDown() override {
    WhGdi_RegisterPrinterDevice(nullptr);
    WinhostTest::TearDown();
  }
  // Joins the call names with a trailing space after each, matching the expected strings.
  std::string Calls() const {
    std::string s;
    for (auto& c : rec.calls) s += c + " ";
    return s;
  }
};

TEST_F(PrinterTest, CapabilitiesOfThePage) {
  HDC dc = CreateDCA("WINSPOOL", "Office Printer", nullptr, nullptr);
  ASSERT_NE(nullptr, dc);
  EXPECT_EQ(600, GetDeviceCaps(dc, LOGPIXELSY));
  EXPECT_EQ(5100, GetDeviceCaps(dc, PHYSICALWIDTH));
  EXPECT_EQ(6600, GetDeviceCaps(dc, PHYSICALHEIGHT));
  EXPECT_EQ(100, GetDeviceCaps(dc, PHYSICALOFFSETX));
  EXPECT_EQ(4900, GetDeviceCaps(dc, HORZRES));  // the printable width from the margins
  EXPECT_EQ(DT_RASPRINTER, GetDeviceCaps(dc, TECHNOLOGY));
  EXPECT_EQ(1, GetDeviceCaps(dc, BITSPIXEL));
  EXPECT_TRUE(DeleteDC(dc));
  // Creating and deleting a DC with no document only opens and closes the device.
  EXPECT_EQ("open close ", Calls());
}

TEST_F(PrinterTest, ADocumentWithTextLinesAndAPath) {
  HDC dc = CreateDCA("WINSPOOL", "Office Printer", nullptr, nullptr);
  ASSERT_NE(nullptr, dc);
  DOCINFOA di{sizeof di, "watermark file", "C:\\out.wmk", nullptr, 0};
  // StartDocA returns the device's answer (7) and passes the output name on as UTF-16.
  EXPECT_EQ(7, StartDocA(dc, &di));
  EXPECT_EQ(u"C:\\out.wmk", rec.output);
  MoveToEx(dc, 0, 0, nullptr);
  LineTo(dc, 10, 10);  // outside a page: not recorded
  EXPECT_GT(StartPage(dc), 0);
  // -MulDiv(72, 600, 72) = -600, a 72 pt character height at 600 dpi; escapement 450 is 45 degrees
  // in tenths.
  HFONT f = CreateFontA(-MulDiv(72, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 450, 450, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET,
                        0, 0, 0, FIXED_PITCH, "Arial");
  HGDIOBJ oldFont = SelectObject(dc, f);
  SetTextColor(dc, RGB(128, 128, 128));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_CENTER);
  TEXTMETRICA tm;
  GetTextMetricsA(dc, &tm);
  // With a 600-pixel character height the text metrics report a cell taller than 600.
  EXPECT_GT(tm.tmHeight, 600);
  EXPECT_TRUE(TextOutA(dc, 2450, 3200, "DRAFT", 5));
  MoveToEx(dc, 100, 100, nullptr);
  // This line becomes the second op, a two-point stroked path.
  LineTo(dc, 200, 100);
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(128, 128, 128));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  BeginPath(dc);
  TextOutA(dc, 2450, 3200, "DRAFT", 5);
  EndPath(dc);
  int n = GetPath(dc, nullptr, nullptr, 0);
  EXPECT_GT(n, 0);
  // The stroked outline becomes the third op, with as many points as GetPath reported.
  EXPECT_TRUE(StrokePath(dc));
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  SelectObject(dc, oldFont);
  DeleteObject(f);
  EXPECT_GT(EndPage(dc), 0);
  EXPECT_GT(EndDoc(dc), 0);
  EXPECT_TRUE(DeleteDC(dc));
  // Only three draws: the text, the line and the outline; the line drawn before StartPage is
  // absent.
  EXPECT_EQ("open startDoc startPage draw draw draw endPage endDoc close ", Calls());
  ASSERT_EQ(3u, rec.ops.size());
  const WH_PRN_OP& text = rec.ops[0];
  EXPECT_EQ(WH_PRN_TEXT, text.kind);
  EXPECT_EQ(u"DRAFT", rec.texts[0]);
  EXPECT_EQ(RGB(128, 128, 128), text.textColor);
  EXPECT_EQ(TRANSPARENT, text.bkMode);
  EXPECT_EQ(450, text.font.lfEscapement);
  // The font height reaches the device as given, -600.
  EXPECT_EQ(-600, text.font.lfHeight);
  // The reference point moved from the centre to the baseline's left end, up
  // and to the left along the 45 degree baseline.
  EXPECT_LT(text.origin.x, 2450);
  EXPECT_GT(text.origin.y, 3200);
  const WH_PRN_OP& line = rec.ops[1];
  EXPECT_EQ(WH_PRN_PATH, line.kind);
  EXPECT_TRUE(line.stroke);
  EXPECT_FALSE(line.fill);
  ASSERT_EQ(2u, rec.points[1].size());
  EXPECT_EQ(200, rec.points[1][1].x);
  const WH_PRN_OP& outline = rec.ops[2];
  EXPECT_EQ(n, outline.count);
  EXPECT_TRUE(outline.stroke);
  EXPECT_EQ(2, outline.pen.lopnWidth.x);
  EXPECT_EQ(RGB(128, 128, 128), outline.pen.lopnColor);
}

TEST_F(PrinterTest, ShapesAndImages) {
  // A null driver name also reaches the printer device.
  HDC dc = CreateDCA(nullptr, "Office Printer", nullptr, nullptr);
  DOCINFOA di{sizeof di, "doc", nullptr, nullptr, 0};
  StartDocA(dc, &di);
  StartPage(dc);
  SelectObject(dc, GetStockObject(GRAY_BRUSH));
  Rectangle(dc, 10, 20, 110, 220);
  // The clip is set after the rectangle, so only the image op carries it.
  IntersectClipRect(dc, 0, 0, 500, 500);
  BITMAPINFO bi{};
  // A 2 x 1 24-bit DIB: 6 bytes of pixels padded to a 4-byte row boundary gives 8 bytes.
  bi.bmiHeader = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 2, 1, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
  BYTE bits[8] = {0, 0, 255, 255, 0, 0, 0, 0};
  // The 2 x 1 source is stretched to a 200 x 100 destination.
  StretchDIBits(dc, 0, 0, 200, 100, 0, 0, 2, 1, bits, &bi, DIB_RGB_COLORS, SRCCOPY);
  EndDoc(dc);
  DeleteDC(dc);
  ASSERT_EQ(2u, rec.ops.size());
  EXPECT_TRUE(rec.ops[0].fill && rec.ops[0].stroke);
  EXPECT_EQ(0x808080u, rec.ops[0].brush.lbColor);
  // The rectangle goes out as a four-point figure whose last point closes it.
  ASSERT_EQ(4u, rec.points[0].size());
  EXPECT_TRUE(rec.types[0][3] & PT_CLOSEFIGURE);
  EXPECT_EQ(WH_PRN_IMAGE, rec.ops[1].kind);
  EXPECT_EQ(200, rec.ops[1].dest.right);
  EXPECT_TRUE(rec.ops[1].clipped);
  EXPECT_EQ(500, rec.ops[1].clip.right);
  // EndPage was never called, yet endPage is logged: EndDoc finishes the open page first.
  EXPECT_EQ("open startDoc startPage draw draw endPage endDoc close ", Calls());
}

TEST_F(PrinterTest, Failures) {
  rec.openAnswer = FALSE;
  EXPECT_EQ(nullptr, CreateDCA("WINSPOOL", "Missing", nullptr, nullptr));
  EXPECT_EQ((DWORD)ERROR_FILE_NOT_FOUND, GetLastError());
  rec.openAnswer = TRUE;
  // The injected fault fails the next CreateDC before the device is opened: the log has only one
  // "open" for this call and the next one.
  WhFault_Set("CreateDC", 1);
  EXPECT_EQ(nullptr, CreateDCA("WINSPOOL", "Office Printer", nullptr, nullptr));
  HDC dc = CreateDCA("WINSPOOL", "Office Printer", nullptr, nullptr);
  EXPECT_EQ(SP_ERROR, StartPage(dc));  // no document yet
  rec.docAnswer = 0;
  DOCINFOA di{sizeof di, "doc", nullptr, nullptr, 0};
  // A document answer of 0 leaves no document, so EndDoc fails and no endDoc is logged.
  EXPECT_EQ(0, StartDocA(dc, &di));
  EXPECT_EQ(SP_ERROR, EndDoc(dc));
  rec.docAnswer = 3;
  EXPECT_EQ(3, StartDocA(dc, &di));
  StartPage(dc);
  DeleteDC(dc);  // in the middle of a document: abandoned
  EXPECT_EQ("open open startDoc startDoc startPage abortDoc close ", Calls());
  // An information context answers questions but draws and prints nothing.
  rec.calls.clear();
  // An information context still opens the device, but drawing fails and no startDoc reaches the
  // device.
  HDC ic = CreateICA("WINSPOOL", "Office Printer", nullptr, nullptr);
  EXPECT_EQ(600, GetDeviceCaps(ic, LOGPIXELSX));
  EXPECT_FALSE(Rectangle(ic, 0, 0, 10, 10));
  EXPECT_EQ(SP_ERROR, StartDocA(ic, &di));
  DeleteDC(ic);
  EXPECT_EQ("open close ", Calls());
  // With no device registered, printer DCs fail while the display DC still reports a width of
  // 1024.
  WhGdi_RegisterPrinterDevice(nullptr);
  EXPECT_EQ(nullptr, CreateDCA("WINSPOOL", "Office Printer", nullptr, nullptr));
  HDC display = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(nullptr, display);
  EXPECT_EQ(1024, GetDeviceCaps(display, HORZRES));
  DeleteDC(display);
}

}  // namespace

// Text on a printer goes out as text and outlines: a 2000 pt font there makes
// no glyph bitmaps (at 600 dpi each would take megabytes).
TEST_F(PrinterTest, HugeTextMakesNoGlyphBitmaps) {
  HDC dc = CreateDCA("WINSPOOL", "Office Printer", nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  DOCINFOA di{sizeof di, "big", nullptr, nullptr, 0};
  ASSERT_GT(StartDocA(dc, &di), 0);
  ASSERT_GT(StartPage(dc), 0);
  // The glyph bitmap byte count before any huge text is drawn.
  size_t before = WhGdi_GlyphBitmapBytes();
  // -MulDiv(2000, 600, 72) = -16667 pixels, a 2000 pt character height at 600 dpi.
  HFONT font = CreateFontA(-MulDiv(2000, 600, 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");
  HGDIOBJ old = SelectObject(dc, font);
  ASSERT_TRUE(TextOutA(dc, 100, 100, "WATERMARK", 9));
  SIZE size{};
  ASSERT_TRUE(GetTextExtentPoint32A(dc, "WATERMARK", 9, &size));
  // The extent exceeds 10000 pixels, so the metrics are taken at the full size.
  EXPECT_GT(size.cx, 10000);
  BeginPath(dc);
  TextOutA(dc, 100, 100, "WM", 2);
  EndPath(dc);
  EXPECT_LE(WhGdi_GlyphBitmapBytes(), before);  // (others may have left the cache meanwhile)
  SelectObject(dc, old);
  DeleteObject(font);
  EndPage(dc);
  EndDoc(dc);
  DeleteDC(dc);
}
