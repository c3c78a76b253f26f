// The spooler stand-in: printers of the root, the size protocol of the Get
// calls, jobs with and without a spool-side driver, and the recorder.
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "winhost/spoolhost.h"
#include "winhost_test.h"

namespace {

// Driver folder under the emulated Windows root. GetPrinterDriver and GetPrinterDriverDirectory
// must answer with it.
constexpr char kDriverDir[] = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2";

// Each UTF-16 unit is kept as one char, which is enough for the ASCII names these tests compare. A
// null pointer yields an empty string.
std::string Narrow(const WCHAR* w) {
  std::string s;
  for (; w && *w; ++w) s += static_cast<char>(*w);
  return s;
}

class SpoolerTest : public WinhostTest {
 protected:
  void TearDown() override {
    // Every handle this fixture opened is closed before the drivers are unloaded and the recorder
    // is cleared.
    for (HANDLE h : open_) ClosePrinter(h);
    WhSpool_UnloadDrivers();
    WhSpool_ClearRecorder();
    WinhostTest::TearDown();
  }
  // The configuration file defaults to empty, which gives a printer with no spool-side driver. The
  // DriverJobTest tests pass a driver DLL here.
  void Define(const char* name, const char* port, const char* configFile = "") {
    WH_PRINTER_DEF def{name, port, "Test Driver", "TESTDRV.DLL", configFile, nullptr};
    ASSERT_TRUE(WhSpool_AddPrinter(&def));
  }
  HANDLE Open(const char* name) {
    HANDLE h = nullptr;
    std::string n = name;
    // The name is copied because OpenPrinterA takes a non-const char*. An EXPECT is used so a
    // failed open still returns, with a null handle that is not recorded for closing.
    EXPECT_TRUE(OpenPrinterA(n.data(), &h, nullptr)) << name;
    if (h) open_.push_back(h);
    return h;
  }
  DWORD Start(HANDLE h, const char* docName, const char* output = nullptr) {
    std::string name = docName ? docName : "", raw = "RAW", out = output ? output : "";
    // A null docName gives a null pDocName, so a job can be tested with no name. The datatype is
    // always RAW. The return value is the job id, or 0 if the start is refused.
    DOC_INFO_1A info{docName ? name.data() : nullptr, output ? out.data() : nullptr, raw.data()};
    return StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&info));
  }
  static BOOL Write(HANDLE h, const std::string& bytes) {
    DWORD written = 0;
    BOOL ok = WritePrinter(h, const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()), &written);
    // On success the written count must equal the request. On failure it must be 0, so no short
    // write is ever reported.
    EXPECT_EQ(written, ok ? bytes.size() : 0u);
    return ok;
  }
  // Each write of document `doc` is read back separately, in order. An unknown document gives an
  // empty vector.
  static std::vector<std::string> Writes(const char* printer, int doc) {
    std::vector<std::string> out;
    WH_SPOOL_DOCUMENT d{};
    if (!WhSpool_GetDocument(printer, doc, &d)) return out;
    for (int i = 0; i < d.writes; ++i) {
      const BYTE* data = nullptr;
      DWORD size = 0;
      WhSpool_GetWrite(printer, doc, i, &data, &size);
      out.emplace_back(reinterpret_cast<const char*>(data), size);
    }
    return out;
  }
  std::vector<HANDLE> open_;
};

TEST_F(SpoolerTest, UnknownPrinterDoesNotOpen) {
  // The handle starts non-null so the test can show that a failed open clears it.
  HANDLE h = reinterpret_cast<HANDLE>(1);
  char name[] = "Nobody";
  EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  EXPECT_EQ(h, nullptr);
}

TEST_F(SpoolerTest, PrintersLiveInTheRootsPrintersFile) {
  Define("Office", "USB001");
  char file[MAX_PATH];
  WhSpool_PrintersFile(file, MAX_PATH);
  EXPECT_STREQ(file, "C:\\WINDOWS\\system32\\spool\\printers.ini");
  EXPECT_NE(ReadWinFile(file).find("[Office]"), std::string::npos);
  ASSERT_TRUE(WhSpool_RemovePrinter("Office"));
  HANDLE h = nullptr;
  // Lowercase is used because names match case-insensitively (see Open("office") below). The
  // failure therefore comes from the removal, not from the case.
  char name[] = "office";
  EXPECT_FALSE(OpenPrinterA(name, &h, nullptr));
}

TEST_F(SpoolerTest, GetPrinterAsksForTheSizeFirst) {
  Define("Office", "lpt2:");
  HANDLE h = Open("office");
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  // The size must exceed the bare structure, because the strings are packed into the same buffer
  // after it.
  ASSERT_GT(needed, sizeof(PRINTER_INFO_2W));
  std::vector<BYTE> buffer(needed);
  DWORD again = 0;
  // One byte short still fails, and it reports the same required size again.
  EXPECT_FALSE(GetPrinterW(h, 2, buffer.data(), needed - 1, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(again, needed);
  ASSERT_TRUE(GetPrinterW(h, 2, buffer.data(), needed, &again));
  auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
  EXPECT_EQ(Narrow(info->pPrinterName), "Office");
  EXPECT_EQ(Narrow(info->pPortName), "lpt2:");
  EXPECT_EQ(Narrow(info->pDriverName), "Test Driver");
  // Every string lies inside the caller's buffer.
  auto inside = [&](const WCHAR* p) {
    auto* b = reinterpret_cast<const BYTE*>(p);
    return b >= buffer.data() && b < buffer.data() + needed;
  };
  EXPECT_TRUE(inside(info->pPrinterName) && inside(info->pPortName) && inside(info->pDriverName));
  // Level 1 is refused with ERROR_INVALID_LEVEL, even with a buffer that was large enough for
  // level 2.
  EXPECT_FALSE(GetPrinterW(h, 1, buffer.data(), needed, &again));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerTest, GetPrinterDriverGivesTheDriverFilesInTheDriverDirectory) {
  WH_PRINTER_DEF def{"Office", "LPT1:", "Test Driver", "testdrv.dll", "C:\\ELSEWHERE\\UI.DLL", "DATA.INI"};
  ASSERT_TRUE(WhSpool_AddPrinter(&def));
  HANDLE h = Open("Office");
  DWORD needed = 0;
  ASSERT_FALSE(GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverW(h, nullptr, 2, buffer.data(), needed, &needed));
  auto* info = reinterpret_cast<DRIVER_INFO_2W*>(buffer.data());
  // The relative driver and data file names are given the driver folder as a prefix. The
  // configuration file's absolute path is passed through unchanged.
  EXPECT_EQ(Narrow(info->pDriverPath), std::string(kDriverDir) + "\\testdrv.dll");
  EXPECT_EQ(Narrow(info->pConfigFile), "C:\\ELSEWHERE\\UI.DLL");
  EXPECT_EQ(Narrow(info->pDataFile), std::string(kDriverDir) + "\\DATA.INI");
  EXPECT_EQ(Narrow(info->pEnvironment), "Windows NT x86");
  std::u16string other = u"Windows 4.0";
  // Asking for an environment other than the printer's own fails.
  EXPECT_FALSE(GetPrinterDriverW(h, other.data(), 2, buffer.data(), needed, &needed));
}

TEST_F(SpoolerTest, DriverDirectoryFollowsTheWindowsFolder) {
  DWORD needed = 0;
  EXPECT_FALSE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, nullptr, 0, &needed));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  std::vector<BYTE> buffer(needed);
  ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, buffer.data(), needed, &needed));
  EXPECT_EQ(Narrow(reinterpret_cast<const WCHAR*>(buffer.data())), kDriverDir);
}

TEST_F(SpoolerTest, FailuresCanBeInjected) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  DWORD needed = 0;
  // The injected failure makes the call fail with some error other than ERROR_INSUFFICIENT_BUFFER.
  // The size protocol is not what fails here.
  Fault("GetPrinter");
  EXPECT_FALSE(GetPrinterW(h, 2, nullptr, 0, &needed));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  Fault("GetPrinterDriver");
  EXPECT_FALSE(GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed));
  EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  ASSERT_NE(Start(h, "doc"), 0u);
  // Only the second WritePrinter call fails. The failed write leaves nothing in the document, so
  // the recorded writes are "a" and "c".
  Fault("WritePrinter", 2);
  EXPECT_TRUE(Write(h, "a"));
  EXPECT_FALSE(Write(h, "b"));
  EXPECT_TRUE(Write(h, "c"));
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_EQ(Writes("Office", 0), (std::vector<std::string>{"a", "c"}));
}

TEST_F(SpoolerTest, JobWithoutDriverIsRecordedWriteByWrite) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  // Writing with no open document fails.
  EXPECT_FALSE(Write(h, "early")) << "no document is open";
  DWORD id = Start(h, "Report");
  ASSERT_NE(id, 0u);
  // A second StartDocPrinter on a handle that already has an open document returns 0.
  EXPECT_EQ(Start(h, "again"), 0u) << "one document at a time";
  EXPECT_TRUE(StartPagePrinter(h));
  EXPECT_TRUE(Write(h, "one"));
  EXPECT_TRUE(Write(h, ""));
  EXPECT_TRUE(Write(h, "two"));
  EXPECT_TRUE(EndPagePrinter(h));
  WH_SPOOL_DOCUMENT doc{};
  // The document is visible while still open, with `ended` false.
  ASSERT_TRUE(WhSpool_GetDocument("Office", 0, &doc));
  EXPECT_FALSE(doc.ended);
  ASSERT_TRUE(EndDocPrinter(h));
  // The uppercase name still finds the printer, because names match case-insensitively.
  ASSERT_EQ(WhSpool_DocumentCount("OFFICE"), 1);
  ASSERT_TRUE(WhSpool_GetDocument("Office", 0, &doc));
  EXPECT_EQ(doc.jobId, id);
  EXPECT_STREQ(doc.name, "Report");
  EXPECT_STREQ(doc.datatype, "RAW");
  EXPECT_STREQ(doc.outputFile, "");
  EXPECT_TRUE(doc.ended);
  EXPECT_FALSE(doc.aborted);
  // The empty write is kept as a write of its own but adds no bytes, so the total is 3 + 0 + 3 =
  // 6.
  EXPECT_EQ(doc.bytes, 6u);
  EXPECT_EQ(Writes("Office", 0), (std::vector<std::string>{"one", "", "two"}));
  BYTE all[16] = {};
  // The zero-initialised 16-byte buffer keeps a terminator after the 6 bytes, so the std::string
  // conversion stops there.
  EXPECT_EQ(WhSpool_GetDocumentBytes("Office", 0, all, sizeof all), 6u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(all)), "onetwo");
}

TEST_F(SpoolerTest, DocumentWithAnOutputFileIsWrittenThere) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  ASSERT_NE(Start(h, "watermark file", "C:\\WINDOWS\\OUT.BIN"), 0u);
  Write(h, "abc");
  Write(h, "def");
  // The output file does not exist until the document ends.
  EXPECT_FALSE(WinFileExists("C:\\WINDOWS\\OUT.BIN"));
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\OUT.BIN"), "abcdef");
  WH_SPOOL_DOCUMENT doc{};
  ASSERT_TRUE(WhSpool_GetDocument("Office", 0, &doc));
  EXPECT_STREQ(doc.outputFile, "C:\\WINDOWS\\OUT.BIN");
}

// Writes of many sizes, some past the recorder's read-back piece, so that
// every way of reading a document back crosses piece and write boundaries.
TEST_F(SpoolerTest, LargeDocumentReadsBackExactlyEveryWay) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  ASSERT_NE(Start(h, "big", "C:\\WINDOWS\\BIG.BIN"), 0u);
  std::vector<std::string> writes;
  std::string all;
  unsigned seed = 7;
  // The sizes include empty writes, exactly one 256 KiB piece (262144), one byte past it (262145),
  // and writes longer than a piece.
  for (size_t size : {0u, 1u, 8192u, 300000u, 5u, 262144u, 262145u, 0u, 70000u}) {
    std::string w(size, '\0');
    // A linear congruential step fills each byte from the bits above the low 16, so the content is
    // varied but reproducible from seed 7.
    for (char& c : w) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
    ASSERT_TRUE(Write(h, w));
    writes.push_back(w);
    all += w;
  }
  ASSERT_TRUE(EndDocPrinter(h));
  WH_SPOOL_DOCUMENT doc{};
  ASSERT_TRUE(WhSpool_GetDocument("Office", 0, &doc));
  EXPECT_EQ(doc.bytes, all.size());
  EXPECT_EQ(Writes("Office", 0), writes);
  EXPECT_TRUE(ReadWinFile("C:\\WINDOWS\\BIG.BIN") == all) << "the output file differs";

  std::vector<BYTE> head(100000);
  // The call answers the document's full size even though it fills only the first 100000 bytes.
  EXPECT_EQ(WhSpool_GetDocumentBytes("Office", 0, head.data(), static_cast<DWORD>(head.size())), all.size());
  EXPECT_EQ(std::memcmp(head.data(), all.data(), head.size()), 0) << "only the first bytes, exactly";

  std::string saved = RootDir() + "/saved.bin";
  int fd = open(saved.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // The "<" written first shows that WriteDocumentTo appends at the descriptor's current position
  // instead of rewinding.
  ASSERT_EQ(write(fd, "<", 1), 1);
  EXPECT_TRUE(WhSpool_WriteDocumentTo("Office", 0, fd));
  // Index 5 names no document, so the call fails.
  EXPECT_FALSE(WhSpool_WriteDocumentTo("Office", 5, fd)) << "no such document";
  close(fd);
  std::ifstream in(saved, std::ios::binary);
  std::string back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(back == "<" + all) << "appended where the file stood, " << back.size() << " bytes";
}

// Small documents let their files go when they end: a job of more documents
// than the process may hold files open still records every one.
TEST_F(SpoolerTest, ManySmallDocumentsHoldNoFilesOpen) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &was), 0);
  // The probe descriptor is the lowest free one. Setting the limit 40 above it leaves room for
  // about 40 more open files, far fewer than the 200 documents.
  int probe = open("/dev/null", O_RDONLY);
  ASSERT_GE(probe, 0);
  close(probe);
  rlimit low = was;
  low.rlim_cur = static_cast<rlim_t>(probe) + 40;
  ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &low), 0);
  int recorded = 0;
  for (int i = 0; i < 200; ++i) {
    // If a document held its file open, starting a document would fail once the limit was reached,
    // and the loop would stop short of 200.
    if (!Start(h, "small")) break;
    recorded += Write(h, "doc " + std::to_string(i)) ? 1 : 0;
    EndDocPrinter(h);
  }
  // The old limit is put back before the expectations run, so a failure here does not starve the
  // rest of the process.
  setrlimit(RLIMIT_NOFILE, &was);
  EXPECT_EQ(recorded, 200);
  EXPECT_EQ(Writes("Office", 199), (std::vector<std::string>{"doc 199"}));
}

// Document bytes live in a host temporary file: a write it cannot take is
// refused, never recorded short, and the document goes on once it can.
TEST_F(SpoolerTest, WriteTheRecorderCannotKeepIsRefused) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  ASSERT_NE(Start(h, "doc"), 0u);
  const char* was = std::getenv("TMPDIR");
  // The value is copied because setenv may invalidate the pointer getenv returned.
  std::string saved = was ? was : "";
  // Pointing TMPDIR at a folder that does not exist prevents the recorder from creating the file
  // it keeps document bytes in.
  setenv("TMPDIR", (RootDir() + "/no such folder").c_str(), 1);
  EXPECT_TRUE(Write(h, "")) << "an empty write needs no file";
  // The write is refused with ERROR_WRITE_FAULT and leaves nothing behind. The document stays open
  // for the next write.
  EXPECT_FALSE(Write(h, "lost"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_WRITE_FAULT));
  if (was)
    setenv("TMPDIR", saved.c_str(), 1);
  else
    unsetenv("TMPDIR");
  EXPECT_TRUE(Write(h, "kept"));
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_EQ(Writes("Office", 0), (std::vector<std::string>{"", "kept"}));
}

// Writes of any size around the recorder's 256 KiB pieces come back byte
// for byte, each as it was written.
TEST_F(SpoolerTest, WritesAroundTheRecordersPiecesComeBackWhole) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  ASSERT_NE(Start(h, "doc"), 0u);
  const size_t piece = 256 * 1024;
  std::vector<std::string> written;
  // 1 + (piece - 2) + 2 ends one byte past a piece. The writes of piece and piece + 7 then cross
  // further boundaries, and the two halves together fill exactly one piece.
  for (size_t size :
       {size_t{1}, piece - 2, size_t{2}, piece, piece + 7, size_t{100}, piece / 2, piece / 2, size_t{5}}) {
    std::string bytes(size, '\0');
    // The letter pattern is offset by 7 per write index, so neighbouring writes differ and a
    // misplaced boundary would show.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (written.size() * 7 + i) % 26);
    ASSERT_TRUE(Write(h, bytes)) << size;
    written.push_back(bytes);
  }
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_TRUE(Writes("Office", 0) == written);
}

std::string HostFileText(const std::string& path) {
  // The whole host file is read as bytes. A missing file reads as an empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// How a sink is set: its flags, and what its file holds before the
// documents (they go on where the file stands).
struct SinkCase {
  const char* name;
  DWORD flags;
  const char* before;
};
// Google Test uses this overload to show a case by its name in failure messages.
void PrintTo(const SinkCase& c, std::ostream* os) { *os << c.name; }

// A printer "Office" whose documents go to a sink file; the documents
// arrive the same with the disk's early writing asked for or not, and after
// what the file held.
class SinkTest : public SpoolerTest, public ::testing::WithParamInterface<SinkCase> {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    // If the base SetUp failed fatally, this stops before the printer is defined or the sink
    // opened.
    if (HasFatalFailure()) return;
    Define("Office", "LPT1:");
    path_ = RootDir() + "/sink.bin";
    fd_ = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd_, 0);
    const std::string before = GetParam().before;
    // The prefix is written before the sink is set. The sink then carries on from where the
    // descriptor stands, after these bytes.
    ASSERT_EQ(write(fd_, before.data(), before.size()), static_cast<ssize_t>(before.size()));
    // The lowercase name works because printer names match case-insensitively.
    ASSERT_TRUE(WhSpool_SetSinkEx("office", fd_, GetParam().flags));
  }
  void TearDown() override {
    // This ends the sink even if Passed already did so, and it happens before the descriptor is
    // closed.
    WhSpool_SetSink("Office", -1);
    if (fd_ >= 0) close(fd_);
    SpoolerTest::TearDown();
  }
  // What reached the sink after what the file held, once it is ended.
  std::string Passed() {
    // Ending the sink first makes it pass on everything it still holds before the file is read.
    EXPECT_TRUE(WhSpool_SetSink("Office", -1));
    const std::string text = HostFileText(path_), before = GetParam().before;
    EXPECT_EQ(text.substr(0, before.size()), before);
    // std::min keeps substr from throwing if the file came back shorter than its prefix.
    return text.substr(std::min(before.size(), text.size()));
  }
  std::string path_;
  int fd_ = -1;
};

// Documents passed on to a sink arrive whole and in the order they began,
// even when they overlap and one ends first; a document into a file of its
// own stays out, and one begun after the sink ended is kept as before.
TEST_P(SinkTest, TakesDocumentsWholeInTheOrderTheyBegan) {
  HANDLE first = Open("Office"), second = Open("Office"), third = Open("Office");
  ASSERT_NE(Start(first, "first"), 0u);
  ASSERT_NE(Start(second, "second"), 0u);
  ASSERT_NE(Start(third, "own file", "C:\\WINDOWS\\OWN.BIN"), 0u);
  // Past the recorder's piece, so that it goes on while the first is open,
  // and past a stretch of the early writing.
  const std::string big(9000000, 'B');
  EXPECT_TRUE(Write(first, "a1"));
  EXPECT_TRUE(Write(second, "b1"));
  EXPECT_TRUE(Write(third, "own"));
  EXPECT_TRUE(Write(second, big));
  EXPECT_TRUE(Write(first, "a2"));
  ASSERT_TRUE(EndDocPrinter(second));
  EXPECT_TRUE(Write(first, "a3"));
  ASSERT_TRUE(EndDocPrinter(third));
  ASSERT_TRUE(EndDocPrinter(first));
  std::string passed = Passed();
  // The first document began first, so its writes come first even though they were interleaved
  // with the second's. The second document ended earlier but still follows. The third has its own
  // output file and never reaches the sink.
  EXPECT_TRUE(passed == "a1a2a3b1" + big) << passed.size() << " bytes";
  EXPECT_EQ(ReadWinFile("C:\\WINDOWS\\OWN.BIN"), "own");

  WH_SPOOL_DOCUMENT doc{};
  ASSERT_TRUE(WhSpool_GetDocument("Office", 1, &doc));
  EXPECT_EQ(doc.writes, 2);
  // The second document's record keeps its counts: 2 writes, and 2 + 9,000,000 bytes.
  EXPECT_EQ(doc.bytes, 2 + big.size());
  const BYTE* data = nullptr;
  // Its bytes were passed to the sink, not kept, so reading a write back fails.
  EXPECT_FALSE(WhSpool_GetWrite("Office", 1, 0, &data, nullptr)) << "passed on, not kept";
  EXPECT_EQ(Writes("Office", 2), (std::vector<std::string>{"own"}));

  // Passed ended the sink, so this later document is recorded as usual and can be read back.
  HANDLE later = Open("Office");
  ASSERT_NE(Start(later, "later"), 0u);
  EXPECT_TRUE(Write(later, "kept"));
  ASSERT_TRUE(EndDocPrinter(later));
  EXPECT_EQ(Writes("Office", 3), (std::vector<std::string>{"kept"}));
}

// Ending the sink passes on what is still held, open documents included.
TEST_P(SinkTest, EndingItPassesOnOpenDocuments) {
  HANDLE first = Open("Office"), second = Open("Office");
  ASSERT_NE(Start(first, "first"), 0u);
  ASSERT_NE(Start(second, "second"), 0u);
  EXPECT_TRUE(Write(second, "b"));
  EXPECT_TRUE(Write(first, "a"));
  // The first document began first, so "a" comes before "b" even though "b" was written earlier.
  // Neither document is ended, yet ending the sink passes both on.
  EXPECT_EQ(Passed(), "ab");
}

// Three cases are tested: a plain sink, one with WH_SINK_WRITEBACK, and one with WH_SINK_WRITEBACK
// after the file already held bytes. The name lambda turns each case's name into the test name.
INSTANTIATE_TEST_SUITE_P(Sinks, SinkTest,
                         ::testing::Values(SinkCase{"Plain", 0, ""},
                                           SinkCase{"WrittenBackEarly", WH_SINK_WRITEBACK, ""},
                                           SinkCase{"WrittenBackEarlyAfterBytes", WH_SINK_WRITEBACK, "earlier"}),
                         [](const ::testing::TestParamInfo<SinkCase>& info) { return std::string(info.param.name); });

TEST_F(SpoolerTest, OnlyRawDataIsTaken) {
  Define("Office", "LPT1:");
  HANDLE h = Open("Office");
  std::string name = "doc", emf = "NT EMF 1.008";
  DOC_INFO_1A info{name.data(), nullptr, emf.data()};
  // Any datatype other than RAW, here an EMF datatype, is refused with ERROR_INVALID_DATATYPE.
  EXPECT_EQ(StartDocPrinterA(h, 1, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_DATATYPE));
  // The same structure passed at level 2 is refused with ERROR_INVALID_LEVEL.
  EXPECT_EQ(StartDocPrinterA(h, 2, reinterpret_cast<LPBYTE>(&info)), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

TEST_F(SpoolerTest, ConfigurationFileThatDoesNotLoadRefusesTheJob) {
  Define("Office", "LPT1:", "MISSING.DLL");
  HANDLE h = Open("Office");
  // The configuration file named is not installed, so StartDocPrinter returns 0 and no document is
  // recorded.
  EXPECT_EQ(Start(h, "doc"), 0u);
  EXPECT_EQ(WhSpool_DocumentCount("Office"), 0);
}

TEST_F(SpoolerTest, ConfigurationFileWithoutSpoolEntriesPrintsDirectly) {
  // With this DLL as the configuration file, the job is recorded write by write, just as with no
  // driver.
  InstallFile(BuildOut() + "/tolvar.dll", std::string(kDriverDir) + "\\UI.DLL");
  Define("Office", "LPT1:", "UI.DLL");
  HANDLE h = Open("Office");
  ASSERT_NE(Start(h, "doc"), 0u);
  Write(h, "direct");
  ASSERT_TRUE(EndDocPrinter(h));
  EXPECT_EQ(Writes("Office", 0), (std::vector<std::string>{"direct"}));
}

class DriverJobTest : public SpoolerTest {
 protected:
  void SetUp() override {
    SpoolerTest::SetUp();
    InstallFile(std::string(SPLITDRV_PATH), std::string(kDriverDir) + "\\SPLITDRV.DLL");
    // SPLITDRV.DLL is the split driver. When the document ends, it ends the job's document and
    // starts a "<name> (2)" document on its port handle.
    Define("Office", "LPT1:", "SPLITDRV.DLL");
  }
};

TEST_F(DriverJobTest, DriverStartsASecondDocumentOnItsPortHandle) {
  HANDLE h = Open("Office");
  DWORD id = Start(h, "Letter");
  ASSERT_NE(id, 0u);
  Write(h, "first");
  ASSERT_TRUE(EndDocPrinter(h));
  ASSERT_EQ(WhSpool_DocumentCount("Office"), 2);
  WH_SPOOL_DOCUMENT first{}, second{};
  ASSERT_TRUE(WhSpool_GetDocument("Office", 0, &first));
  ASSERT_TRUE(WhSpool_GetDocument("Office", 1, &second));
  EXPECT_STREQ(first.name, "Letter");
  EXPECT_TRUE(first.ended);
  // The split driver took the first document's name from GetJobW's JOB_INFO_1W and appended "
  // (2)".
  EXPECT_STREQ(second.name, "Letter (2)") << "the driver read the name with GetJob";
  // The split driver never ends its second document itself, so `ended` must be set when the job is
  // finished.
  EXPECT_TRUE(second.ended) << "the end of the job ends the driver's document";
  // The second document gets a job id of its own.
  EXPECT_NE(second.jobId, id);
  EXPECT_EQ(Writes("Office", 0), (std::vector<std::string>{"first"}));
  EXPECT_EQ(Writes("Office", 1), (std::vector<std::string>{"second"}));
}

TEST_F(DriverJobTest, UnnamedJobAnswersNoDocumentName) {
  HANDLE h = Open("Office");
  // With no name, the split driver's lookup finds no pDocument, so it falls back to "Untitled".
  ASSERT_NE(Start(h, nullptr), 0u);
  ASSERT_TRUE(EndDocPrinter(h));
  WH_SPOOL_DOCUMENT second{};
  ASSERT_TRUE(WhSpool_GetDocument("Office", 1, &second));
  EXPECT_STREQ(second.name, "Untitled (2)");
}

TEST_F(DriverJobTest, AbortedJobIsMarked) {
  HANDLE h = Open("Office");
  ASSERT_NE(Start(h, "Letter"), 0u);
  Write(h, "x");
  ASSERT_TRUE(AbortPrinter(h));
  WH_SPOOL_DOCUMENT doc{};
  // The last recorded document is the one checked for the abort mark.
  ASSERT_TRUE(WhSpool_GetDocument("Office", WhSpool_DocumentCount("Office") - 1, &doc));
  EXPECT_TRUE(doc.aborted);
  // After the abort the job no longer exists, so EndDocPrinter fails.
  EXPECT_FALSE(EndDocPrinter(h)) << "the job is gone";
}

}  // namespace
