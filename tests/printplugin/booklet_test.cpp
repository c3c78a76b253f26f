// Booklets end to end: the sides a document holds, each with the pages it
// places, where it places them and how it turns them, read back from the
// PCL XL that reached the printer.
#include <map>

#include "pcl_xl.h"
#include "print_fixture.h"

namespace {

// Reads a document's sides: "A 8@0r 1@1r | 2@0r 7@1r". Each side starts with
// its MediaSource (A auto-select, B multi-purpose tray, U upper cassette,
// none when absent), an X for each ExecStream before its first page, then
// each page as number@origin, "r" when turned 270 degrees, "l" for 90.
// Origins are the stand-in's four SetPageOrigin slots; "-" for none.
class SideReader {
 public:
  explicit SideReader(const std::vector<uint8_t>& d) : d_(d) {}

  std::string Sides() {
    size_t header = Find(") HP-PCL XL");
    if (header == std::string::npos) return "no stream header";
    pos_ = Text(d_).find('\n', header) + 1;
    while (pos_ < d_.size() && d_[pos_] != 0x1B) Token();
    return out_;
  }

 private:
  size_t Find(const std::string& s) const { return Text(d_).find(s); }
  unsigned U16(size_t at) const { return d_[at] | (d_[at + 1] << 8); }
  static size_t Size(uint8_t type) {
    static const size_t sizes[] = {1, 2, 4, 2, 4, 4};
    return (type & 0x07) < 6 ? sizes[type & 0x07] : 1;
  }

  void Token() {
    uint8_t b = d_[pos_++];
    if (b >= 0xC0 && b <= 0xC5) {
      last_ = {pos_, b};
      pos_ += Size(b);
    } else if (b >= 0xC8 && b <= 0xCD) {
      uint8_t lt = d_[pos_++];
      size_t n = lt == 0xC0 ? d_[pos_] : U16(pos_);
      pos_ += lt == 0xC0 ? 1 : 2;
      array_.assign(d_.begin() + static_cast<long>(pos_), d_.begin() + static_cast<long>(pos_ + n * Size(b)));
      pos_ += n * Size(b);
    } else if (b >= 0xD0 && b <= 0xD5) {
      last_ = {pos_, b};
      pos_ += 2 * Size(b);
    } else if (b >= 0xE0 && b <= 0xE5) {
      pos_ += 4 * Size(b);
    } else if (b == 0xF8) {
      if (d_[pos_] == 0x26) media_ = d_[last_.first];
      if (d_[pos_] == 0x28) sheet_ = d_[last_.first];
      pos_ += 1;
    } else if (b == 0xFA) {
      pos_ += 4 + (d_[pos_] | (d_[pos_ + 1] << 8) | (d_[pos_ + 2] << 16) | (d_[pos_ + 3] << 24));
    } else if (b == 0xFB) {
      pos_ += 1 + d_[pos_];
    } else {
      Operator(b);
    }
  }

  void Operator(uint8_t op) {
    switch (op) {
      case 0x43:  // BeginPage
        if (!out_.empty()) out_ += " |";
        if (media_ >= 0) out_ += std::string(" ") + (media_ == 1 ? "A" : media_ == 3 ? "B" : media_ == 4 ? "U" : "?");
        media_ = -1;
        break;
      case 0x75: {  // SetPageOrigin
        // On a landscape sheet the halves are left and right; on a portrait
        // sheet top and bottom, and a turned portrait page starts at the right.
        static const std::map<std::pair<unsigned, unsigned>, int> landscape = {
            {{0, 0}, 0}, {{3508, 0}, 1}, {{0, 4960}, 2}, {{3508, 4960}, 3}};
        static const std::map<std::pair<unsigned, unsigned>, int> portrait = {
            {{4960, 0}, 0}, {{4960, 3508}, 1}, {{0, 0}, 2}, {{0, 3508}, 3}};
        const auto& slots = sheet_ == 1 ? landscape : portrait;
        auto it = slots.find({U16(last_.first), U16(last_.first + 2)});
        origin_ = it == slots.end() ? "?" : std::to_string(it->second);
        break;
      }
      case 0x76:  // SetPageRotation
        turn_ = U16(last_.first) == 90 ? "l" : U16(last_.first) == 270 ? "r" : "?";
        break;
      case 0x5E: out_ += " X"; break;
      case 0x47: {  // Comment
        std::string text(array_.begin(), array_.end());
        if (text.rfind("KVPAGE ", 0) == 0)
          out_ += " " + std::to_string(std::atoi(text.c_str() + 7)) + "@" + origin_ + turn_;
        origin_ = "-";
        turn_.clear();
        break;
      }
      default: break;
    }
  }

  const std::vector<uint8_t>& d_;
  size_t pos_ = 0;
  std::pair<size_t, uint8_t> last_{0, 0};
  std::vector<uint8_t> array_;
  int media_ = -1;
  int sheet_ = -1;  // the BeginPage Orientation of the side: 1 landscape
  std::string origin_ = "-", turn_, out_;
};

std::string Trimmed(std::string s) { return s.empty() || s[0] != ' ' ? s : s.substr(1); }

class BookletTest : public PrintTest {
 protected:
  std::string Sides(int document) {
    pxl::Report report = CheckDocument(document);
    EXPECT_TRUE(report.ok()) << pxl::FormatReport(report);
    return Trimmed(SideReader(DocumentBytes(document)).Sides());
  }
};

struct BookletCase {
  std::string name;
  std::vector<std::string> job;
  std::vector<std::string> documents;  // the sides of each document
};

void PrintTo(const BookletCase& c, std::ostream* os) { *os << c.name; }

class ManualBookletTest : public BookletTest, public ::testing::WithParamInterface<BookletCase> {};

TEST_P(ManualBookletTest, ImposesThePagesInTwoPasses) {
  std::vector<std::string> job = GetParam().job;
  job.insert(job.end(), {"BookletOn=1", "ManualDuplex=2"});
  spoolrun::JobResult result = Print(job);
  ASSERT_TRUE(result.completed) << result.failure;
  const auto& expected = GetParam().documents;
  ASSERT_EQ(Documents(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Sides(static_cast<int>(i)), expected[i]) << i;
  EXPECT_EQ(BoxCount(), expected.size() == 2 ? 1 : 0);
}

// Side i of 2s: binding 0 puts page i (even i) or T+1-i (odd i) first;
// binding 1 the other way round. With the stand-in's rotation selector 1 (its
// default) the sheet is landscape and only landscape pages turn, by 90
// degrees; with selector 2 it is portrait and portrait pages turn by 270.
INSTANTIATE_TEST_SUITE_P(
    Imposition, ManualBookletTest,
    ::testing::Values(
        BookletCase{"EightPages", {"pages=8"}, {"A 4@0 5@1 | 2@0 7@1", "B 8@0 1@1 | 6@0 3@1"}},
        BookletCase{
            "EightPagesBinding1", {"pages=8", "BookletBinding=1"}, {"A 5@0 4@1 | 7@0 2@1", "B 1@0 8@1 | 3@0 6@1"}},
        BookletCase{
            "EightPagesDescending", {"pages=8", "SecondPassOrder=1"}, {"A 4@0 5@1 | 2@0 7@1", "B 6@0 3@1 | 8@0 1@1"}},
        BookletCase{"EightPagesNoSecondPass", {"pages=8", "SecondPassOrder=2"}, {"A 4@0 5@1 | 2@0 7@1", ""}},
        // Positions 6, 7 and 8 are blank.
        BookletCase{"FivePages", {"pages=5"}, {"A 4@0 5@1 | 2@0", "B 1@1 | 3@1"}},
        BookletCase{"FivePagesBinding1", {"pages=5", "BookletBinding=1"}, {"A 5@0 4@1 | 2@1", "B 1@0 | 3@0"}},
        BookletCase{"SixPages", {"pages=6"}, {"A 4@0 5@1 | 2@0", "B 1@1 | 6@0 3@1"}},
        BookletCase{"TwoPages", {"pages=2"}, {"A 2@0", "B 1@1"}},
        // One page: no split, no message.
        BookletCase{"OnePage", {"pages=1"}, {"A 1@1"}},
        // A binding the driver does not offer binds as 0.
        BookletCase{"UnknownBinding", {"pages=2", "BookletBinding=5"}, {"A 2@0", "B 1@1"}},
        // Landscape pages take origins 2 and 3 and turn 90 degrees only with selector 1.
        BookletCase{"LandscapeSelector2", {"pages=2", "orientation=2", "booklet.selector=2"}, {"A 2@2", "B 1@3"}},
        BookletCase{"PortraitSelector2", {"pages=2", "booklet.selector=2"}, {"A 2@0r", "B 1@1r"}},
        BookletCase{"LandscapeDefault", {"pages=2", "orientation=2"}, {"A 2@2l", "B 1@3l"}},
        BookletCase{"LandscapeSelector1", {"pages=2", "orientation=2", "booklet.selector=1"}, {"A 2@2l", "B 1@3l"}},
        BookletCase{
            "PortraitSelector1", {"pages=4", "orientation=1,2", "booklet.selector=1"}, {"A 2@2l 3@3l", "B 4@2l 1@1"}}),
    [](const auto& info) { return info.param.name; });

struct DeviceCase {
  std::string name;
  std::vector<std::string> job;
  std::string ini;  // [Function] lines of the driver INI file
  std::string sides;
  int emptyWrites;
};

void PrintTo(const DeviceCase& c, std::ostream* os) { *os << c.name; }

class DeviceBookletTest : public BookletTest, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(DeviceBookletTest, SendsEverySideInOneDocument) {
  const DeviceCase& c = GetParam();
  if (!c.ini.empty()) WriteDriverFile("KVPCL6EN.INI", "[Function]\r\n" + c.ini + "\r\n");
  std::vector<std::string> job = c.job;
  job.insert(job.end(), {"BookletOn=1", "BookletKind=2"});
  spoolrun::JobResult result = Print(job);
  ASSERT_TRUE(result.completed) << result.failure;
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(Sides(0), c.sides);
  int empty = 0;
  auto writes = DocumentWrites(0);
  for (size_t i = 0; i < writes.size(); ++i)
    if (writes[i].empty()) {
      ++empty;
      // The empty write closes the last side of a pass: EndPage comes just before it.
      ASSERT_GT(i, 0u);
      EXPECT_EQ(writes[i - 1], std::vector<uint8_t>{0x44});
    }
  EXPECT_EQ(empty, c.emptyWrites);
  EXPECT_EQ(BoxCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Orders, DeviceBookletTest,
    ::testing::Values(
        DeviceCase{"FourPages", {"pages=4"}, "", "4@0 1@1 | 2@0 3@1", 1},
        DeviceCase{"FourPagesDescending", {"pages=4"}, "BookletOrder=1", "2@0 3@1 | 4@0 1@1", 0},
        DeviceCase{"EightPages", {"pages=8"}, "", "8@0 1@1 | 2@0 7@1 | 6@0 3@1 | 4@0 5@1", 1},
        // One page: side 2 and its empty write are left out.
        DeviceCase{"OnePage", {"pages=1"}, "", "1@1", 0},
        DeviceCase{"FirstSheetVariant",
                   {"pages=8", "FirstSheetVariant=1"},
                   "",
                   "U 8@0 1@1 | U 2@0 7@1 | 6@0 3@1 | 4@0 5@1",
                   1},
        DeviceCase{"TwoCollatedCopies", {"pages=2", "Collate=1", "dmCopies=2"}, "", "1@1 | 2@0 | 1@1 | 2@0", 2},
        DeviceCase{"DeviceCopies", {"pages=2", "Collate=1", "dmCopies=2", "DeviceCopies=1"}, "", "1@1 | 2@0", 1}),
    [](const auto& info) { return info.param.name; });

TEST_F(BookletTest, BorderDataIsNeverSent) {
  ASSERT_TRUE(Print({"pages=4", "BookletOn=1", "BookletKind=2"}).completed);
  std::string out = Text(DocumentBytes(0));
  EXPECT_EQ(out.find("\xBD\xBD\xBD"), std::string::npos);
}

// Settings that name no booklet kind cannot be honoured, but the pages still
// print: imposed by the job's own snippets, side after side.
TEST_F(BookletTest, BookletOfNeitherKindStillPrintsItsPages) {
  ASSERT_TRUE(Print({"pages=4", "BookletOn=1"}).completed);
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(Sides(0), "4@0 1@1 | 2@0 3@1");
}

class BookletWithoutEndMarkerTest : public BookletTest,
                                    public ::testing::WithParamInterface<std::vector<std::string>> {};

// Without the end marker the pages cannot be imposed and print as they came,
// each alone on a side: the last one ends where its page ended, and the
// job's trailer follows the last side instead of running inside it.
TEST_P(BookletWithoutEndMarkerTest, PrintsEveryPageAndKeepsTheTrailerAfterTheLastSide) {
  std::vector<std::string> job = GetParam();
  job.insert(job.end(), {"pages=5", "BookletOn=1", "fault.no_end_marker=1"});
  ASSERT_TRUE(Print(job).completed);
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(Sides(0), "1@0 | 2@0 | 3@0 | 4@0 | 5@0");
  std::vector<uint8_t> out = DocumentBytes(0);
  std::vector<uint8_t> trailer = printdriver::pclxl::CloseSession();
  ASSERT_GE(out.size(), trailer.size() + 1);
  EXPECT_TRUE(std::equal(trailer.begin(), trailer.end(), out.end() - static_cast<long>(trailer.size())));
  EXPECT_EQ(out[out.size() - trailer.size() - 1], 0x44) << "EndPage of the last side just before the trailer";
}

INSTANTIATE_TEST_SUITE_P(Kinds, BookletWithoutEndMarkerTest,
                         ::testing::Values(std::vector<std::string>{"BookletKind=2"},
                                           std::vector<std::string>{"ManualDuplex=2"}, std::vector<std::string>{}),
                         [](const auto& info) {
                           return std::string(info.index == 0   ? "Device"
                                              : info.index == 1 ? "ManualDuplex"
                                                                : "Neither");
                         });

// A booklet block the plug-in cannot hold fails the job: nothing is printed.
struct BadBlockCase {
  std::string name;
  std::vector<uint8_t> block;
};

void PrintTo(const BadBlockCase& c, std::ostream* os) { *os << c.name; }

class BadBookletBlockTest : public BookletTest, public ::testing::WithParamInterface<BadBlockCase> {};

TEST_P(BadBookletBlockTest, FailsTheJob) {
  printdriver::JobDescription job;
  std::string error;
  ASSERT_TRUE(printdriver::ParseDescription({"pages=4", "BookletOn=1", "BookletKind=2"}, job, error));
  auto records = printdriver::RenderJob(job);
  bool replaced = false;
  for (auto& r : records)
    if (r.bytes.size() >= 4 && r.bytes[0] == 0x1B && r.bytes[1] == 0xF0 && r.bytes[2] == 0x10 && r.bytes[3] == 0x00) {
      r.bytes = GetParam().block;
      replaced = true;
    }
  ASSERT_TRUE(replaced);
  spoolrun::JobResult result = PrintRecords(records);
  EXPECT_FALSE(result.completed);
  ASSERT_EQ(Documents(), 1);
  EXPECT_TRUE(DocumentBytes(0).empty());
}

std::vector<BadBlockCase> BadBlocks() {
  printdriver::pclxl::BookletForm form;
  form.device = true;
  std::vector<uint8_t> whole = printdriver::pclxl::BookletBlock(form);
  std::vector<BadBlockCase> cases;
  cases.push_back({"OnlyTheMarker", {0x1B, 0xF0, 0x10, 0x00}});
  cases.push_back({"SizePastTheWrite", {0x1B, 0xF0, 0x10, 0x00, 0x00, 0x09, 0x43}});
  cases.push_back({"WithoutRotationSelector", std::vector<uint8_t>(whole.begin(), whole.end() - 2)});
  cases.push_back({"SelectorCutShort", std::vector<uint8_t>(whole.begin(), whole.end() - 1)});
  form.oversizeItem = 3;
  cases.push_back({"SnippetLongerThanItsSlot", printdriver::pclxl::BookletBlock(form)});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Blocks, BadBookletBlockTest, ::testing::ValuesIn(BadBlocks()),
                         [](const auto& info) { return info.param.name; });

TEST_F(BookletTest, ManualDuplexPrefixItemTooShortForThePrefixesFailsTheJob) {
  ASSERT_FALSE(Print({"pages=2", "BookletOn=1", "ManualDuplex=2", "fault.oversize_snippet=0"}).completed);
  EXPECT_TRUE(DocumentBytes(0).empty());
}

TEST_F(BookletTest, RefusedBlockLeavesTheStoredSnippetsForTheNextJob) {
  ASSERT_FALSE(Print({"pages=2", "BookletOn=1", "BookletKind=2", "fault.oversize_snippet=5"}).completed);
  WhSpool_ClearRecorder();
  ASSERT_TRUE(Print({"pages=2", "BookletOn=1", "BookletKind=2"}).completed);
  EXPECT_EQ(Sides(0), "1@1 | 2@0");
}

}  // namespace
