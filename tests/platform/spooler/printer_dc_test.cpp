// Printer DCs on a printer of the printers file: the page from the settings
// block, and a document whose drawing the driver's rendering part turns into
// PCL XL that passes the spool-side entries as a job of its own.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "pcl_xl.h"
#include "pxl_check.h"
#include "settings_block.h"
#include "winhost/prnrender.h"
#include "winhost/spoolhost.h"
#include "winhost_test.h"

namespace {

// Driver folder under the emulated Windows root; both driver DLLs are copied here, so the spooler
// finds them by bare file name.
constexpr char kDriverDir[] = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";
constexpr char kPrinter[] = "DC Printer";

// Each test runs against a single printer, "DC Printer". Its driver file is the built PCL6 driver,
// and its configuration file is the recording driver. The recording driver's spool-side entries
// therefore see every job the DC produces.
class PrinterDcTest : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(BuildOut() + "/KVPCL6.so", std::string(kDriverDir) + "\\KVPCL6.DLL");
    InstallFile(std::string(RECDRV_PATH), std::string(kDriverDir) + "\\RECDRV.DLL");
    // The fields in order are printer name, port, driver name, driver file, configuration file and
    // data file. The data file is left null.
    WH_PRINTER_DEF def{kPrinter, "LPT1:", "KV PCL6 Driver", "KVPCL6.DLL", "RECDRV.DLL", nullptr};
    ASSERT_TRUE(WhSpool_AddPrinter(&def));
  }
  void TearDown() override {
    // DriverLog loads the recorder lazily, so it is freed only when some test actually read the
    // log.
    if (recorder_) FreeLibrary(recorder_);
    WhSpool_UnloadDrivers();
    WhSpool_ClearRecorder();
    WinhostTest::TearDown();
  }
  // The entries the recording driver was called at, in order.
  std::string DriverLog() {
    // The module is loaded by its emulated path on first use, then kept in recorder_ for later
    // calls and for TearDown.
    if (!recorder_) recorder_ = LoadLibraryA((std::string(kDriverDir) + "\\RECDRV.DLL").c_str());
    using Log = const char* (*)();
    // GetProcAddress gives a FARPROC, so the cast goes through void* to reach the log's function
    // type. A missing export yields an empty log instead of a crash.
    auto log = reinterpret_cast<Log>(reinterpret_cast<void*>(GetProcAddress(recorder_, "RecDrvLog")));
    return log ? log() : "";
  }
  static std::vector<uint8_t> DocumentBytes(int index) {
    // The first call passes a null buffer of size 0 to learn the document's byte count. The second
    // call fills a buffer of exactly that size, so an empty document yields an empty vector.
    std::vector<uint8_t> out(WhSpool_GetDocumentBytes(kPrinter, index, nullptr, 0));
    WhSpool_GetDocumentBytes(kPrinter, index, out.data(), static_cast<DWORD>(out.size()));
    return out;
  }
  // One document of one page on a printer DC with the settings block:
  // `draw` draws the page and answers what puts the DC's objects back.
  static void PrintPage(const printdriver::SettingsBlock& block, const char* docName, const char* output,
                        const std::function<std::function<void()>(HDC)>& draw) {
    // The settings block's bytes are passed as the DEVMODE argument. That is how orientation,
    // paper and driver-private numbers reach the DC.
    HDC dc = CreateDCA(nullptr, kPrinter, nullptr, block.bytes().data());
    // An ASSERT here returns from this helper only. Callers check HasFatalFailure afterwards to
    // stop the test.
    ASSERT_NE(dc, nullptr);
    DOCINFOA info{};
    info.cbSize = sizeof info;
    info.lpszDocName = docName;
    info.lpszOutput = output;
    EXPECT_GT(StartDocA(dc, &info), 0);
    EXPECT_GT(StartPage(dc), 0);
    // `draw` runs between StartPage and EndPage, so everything it draws lands on the single page.
    std::function<void()> restore = draw(dc);
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    // The restore callback reselects the old objects only after EndDoc, while the DC still exists.
    // This lets the created fonts and pens be deleted once they are no longer selected.
    restore();
    DeleteDC(dc);
  }
  HMODULE recorder_ = nullptr;
};

bool Contains(const std::vector<uint8_t>& data, const std::vector<uint8_t>& part) {
  return std::search(data.begin(), data.end(), part.begin(), part.end()) != data.end();
}

TEST_F(PrinterDcTest, PageCapsFollowTheSettingsBlock) {
  struct Case {
    int orientation, paper;
    int width, height;
  } cases[] = {{1, 9, 4960, 7016}, {2, 9, 7016, 4960}, {1, 1, 5100, 6600}};
  for (const Case& c : cases) {
    printdriver::SettingsBlock block(kPrinter);
    block.SetNumber("dmOrientation", c.orientation);
    block.SetNumber("dmPaperSize", c.paper);
    HDC dc = CreateDCA(nullptr, kPrinter, nullptr, block.bytes().data());
    ASSERT_NE(dc, nullptr);
    // The device runs at 600 dpi. The printable area is inset by the 100-pixel offset on each
    // side, so HORZRES is the width minus 200. For example, 4960 - 200 = 4760.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 600);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.width);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.height);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 100);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.width - 200);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.height - 200);
    DeleteDC(dc);
  }
}

TEST_F(PrinterDcTest, UnknownPrinterGivesNoDc) {
  // An unknown name gives a null DC with ERROR_INVALID_PRINTER_NAME, and no document is recorded
  // on the real printer.
  EXPECT_EQ(CreateDCA(nullptr, "No Such Printer", nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(WhSpool_DocumentCount(kPrinter), 0);
}

TEST_F(PrinterDcTest, DocumentIsANestedJobOfPclXl) {
  printdriver::SettingsBlock block(kPrinter);
  PrintPage(block, "Drawing", "C:\\out.prn", [](HDC dc) {
    // The negative height asks for a character height of 120 logical units. The escapement and
    // orientation of 450 are in tenths of a degree, which gives the 45-degree rotation the last
    // byte check expects.
    HFONT font = CreateFontA(-120, 0, 450, 450, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ oldFont = SelectObject(dc, font);
    TextOutA(dc, 400, 800, "HELLO", 5);
    HPEN pen = CreatePen(PS_SOLID, 6, RGB(0, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    BeginPath(dc);
    MoveToEx(dc, 500, 500, nullptr);
    LineTo(dc, 1500, 500);
    LineTo(dc, 1500, 1500);
    CloseFigure(dc);
    EndPath(dc);
    // The path is two lines and a close, stroked with the 6-unit pen. The LinePath, CloseSubPath
    // and pen-width checks below look for these.
    StrokePath(dc);
    return [=] {
      SelectObject(dc, oldFont);
      SelectObject(dc, oldPen);
      DeleteObject(font);
      DeleteObject(pen);
    };
  });
  // PrintPage cannot stop the test itself. A failed ASSERT inside it is caught here, so the log
  // and bytes are not read from a failed job.
  if (HasFatalFailure()) return;

  // One job through the driver's entries, the settings block first.
  EXPECT_EQ(DriverLog(),
            "StartDoc Write Write Write Write StartPage Write Write Write Write Write Write EndPage "
            "Write Write EndDoc Close");
  ASSERT_EQ(WhSpool_DocumentCount(kPrinter), 1);
  WH_SPOOL_DOCUMENT doc{};
  ASSERT_TRUE(WhSpool_GetDocument(kPrinter, 0, &doc));
  EXPECT_STREQ(doc.name, "Drawing");
  EXPECT_STREQ(doc.outputFile, "C:\\out.prn");
  EXPECT_TRUE(doc.ended);
  const BYTE* first = nullptr;
  DWORD firstSize = 0;
  ASSERT_TRUE(WhSpool_GetWrite(kPrinter, 0, 0, &first, &firstSize));
  // The job's first write is exactly the settings block. Everything after it is the driver's PCL
  // XL.
  EXPECT_EQ(firstSize, printdriver::kSettingsBlockSize);
  // With lpszOutput set, the spooler also writes the document to that emulated file.
  EXPECT_NE(GetFileAttributesA("C:\\out.prn"), INVALID_FILE_ATTRIBUTES);

  std::vector<uint8_t> bytes = DocumentBytes(0);
  // The settings block is stripped off so that only the PCL XL stream is given to the checker.
  std::vector<uint8_t> stream(bytes.begin() + printdriver::kSettingsBlockSize, bytes.end());
  pxl::Options options;
  options.stripMarkers = true;
  pxl::Report report = pxl::Check(stream, options);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  // A single StartPage/EndPage pair must yield exactly one page in the checked stream.
  EXPECT_EQ(report.AllPages().size(), 1u);
  // The text, then its XSpacingData (sint16 array of 5).
  std::vector<uint8_t> text = {'H', 'E', 'L', 'L', 'O', 0xF8, 0xAB, 0xCB, 0xC0, 0x05};
  EXPECT_TRUE(Contains(stream, text));
  EXPECT_TRUE(Contains(stream, {0x9B}));                                // LinePath
  EXPECT_TRUE(Contains(stream, {0x84, 0xC1}));                          // CloseSubPath, then the pen width
  EXPECT_TRUE(Contains(stream, {0xC3, 0x2D, 0x00, 0xF8, 0xA1, 0x64}));  // 45 degrees, counter-clockwise
}

// A nested watermark job (NestedJob in its settings block) gives a page body
// to be inserted into other pages: no header, page or trailer, RGB colours.
TEST_F(PrinterDcTest, NestedWatermarkJobWritesAPageBodyOnly) {
  printdriver::SettingsBlock block(kPrinter);
  // NestedJob 1 selects the nested watermark mode, and orientation 2 is landscape. The watermark
  // text appears again in the page comment checked at the end.
  block.SetNumber("NestedJob", 1);
  block.SetNumber("dmOrientation", 2);
  ASSERT_TRUE(block.Set("WatermarkText", "WM"));
  PrintPage(block, "watermark file", "C:\\out.wmk", [](HDC dc) {
    SetTextColor(dc, RGB(0x12, 0x34, 0x56));
    TextOutA(dc, 400, 800, "WM", 2);
    HPEN pen = CreatePen(PS_SOLID, 2, RGB(0xAA, 0xBB, 0xCC));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    BeginPath(dc);
    MoveToEx(dc, 500, 500, nullptr);
    LineTo(dc, 1500, 500);
    EndPath(dc);
    StrokePath(dc);
    return [=] {
      SelectObject(dc, oldPen);
      DeleteObject(pen);
    };
  });
  if (HasFatalFailure()) return;

  // Compared with a whole job, this one has one write before the page, three inside it, and none
  // after EndPage.
  EXPECT_EQ(DriverLog(), "StartDoc Write StartPage Write Write Write EndPage EndDoc Close");
  std::vector<uint8_t> bytes = DocumentBytes(0);
  // This guarantees there is at least one byte past the settings block before the body is sliced
  // out.
  ASSERT_GT(bytes.size(), printdriver::kSettingsBlockSize);
  std::vector<uint8_t> body(bytes.begin() + printdriver::kSettingsBlockSize, bytes.end());
  std::vector<uint8_t> opening = {0xC8, 0xC1, 10,  0,    'K',  'V',  'W',  'M',  'K',  ' ',  '2',
                                  ' ',  'W',  'M', 0xF8, 0x81, 0x47, 0xC0, 0x02, 0xF8, 0x03, 0x6A};
  // The body must begin with this fixed opening, which includes the page comment text "KVWMK 2
  // WM".
  EXPECT_TRUE(std::equal(opening.begin(), opening.end(), body.begin()));
  EXPECT_TRUE(Contains(body, {0xC8, 0xC0, 0x03, 0x12, 0x34, 0x56, 0xF8, 0x0B, 0x63}));  // text brush
  EXPECT_TRUE(Contains(body, {0xC8, 0xC0, 0x03, 0xAA, 0xBB, 0xCC, 0xF8, 0x0B, 0x79}));  // pen
  EXPECT_FALSE(Contains(body, {0x1B}));

  // Inside a page of a whole stream it is PCL XL that checks.
  using namespace printdriver::pclxl;
  // The body is wrapped in the stream pieces built by the pclxl helpers. The checker can then
  // validate it as a complete single-page stream.
  std::vector<uint8_t> stream = PjlEnter();
  for (const auto& part :
       {StreamHeader(), BeginSession(), OpenDataSource(), BeginPage(2), body, EndPage(1), CloseSession()})
    stream.insert(stream.end(), part.begin(), part.end());
  pxl::Report report = pxl::Check(stream);
  ASSERT_TRUE(report.ok()) << pxl::FormatReport(report);
  ASSERT_EQ(report.AllPages().size(), 1u);
  // The page comment the checker reports comes from the body's own opening bytes.
  EXPECT_EQ(report.AllPages()[0].comment, "KVWMK 2 WM");
}

TEST_F(PrinterDcTest, PageCallsOutsideADocumentFail) {
  // A null settings block still gives a DC, so what is tested here is the order of calls, not the
  // settings.
  HDC dc = CreateDCA(nullptr, kPrinter, nullptr, nullptr);
  ASSERT_NE(dc, nullptr);
  // StartPage and EndDoc without StartDoc both fail. No document is recorded, and the recording
  // driver is never called, so its log stays empty.
  EXPECT_LE(StartPage(dc), 0);
  EXPECT_LE(EndDoc(dc), 0);
  DeleteDC(dc);
  EXPECT_EQ(WhSpool_DocumentCount(kPrinter), 0);
  EXPECT_EQ(DriverLog(), "");
}

}  // namespace
