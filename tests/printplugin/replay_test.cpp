// The page-order, collation and transparency replays, end to end: a job from
// the driver stand-in goes through the spooler and the plug-in, and what
// reaches the printer must be well-formed PCL XL with the pages, and the side
// prefixes before them, in the expected order.
#include "print_fixture.h"

namespace {

struct ReplayCase {
  std::string name;
  std::vector<std::string> job;
  std::string pages;  // "A3 B2 1": prefix A or B (or none) and page number
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

class ReplayTest : public PrintTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(ReplayTest, PrintsPagesInOrder) {
  const ReplayCase& c = GetParam();
  spoolrun::JobResult result = Print(c.job);
  ASSERT_TRUE(result.completed) << result.failure;
  ASSERT_EQ(Documents(), 1);
  EXPECT_EQ(PrintedPages(0), c.pages);
  EXPECT_EQ(BoxCount(), 0);
}

std::vector<ReplayCase> PageOrderCases() {
  // Expected orders for n = 1 to 6, one pass, prefix-table row 0.
  const char* reverse[] = {"A1", "B2 1", "B3 2 1", "B4 3 2 1", "B5 4 3 2 1", "B6 5 4 3 2 1"};
  const char* odd[] = {"A1", "A1", "B1 3", "B1 3", "B1 3 5", "B1 3 5"};
  const char* even[] = {"A1", "A2", "A2", "B2 4", "B2 4", "B2 4 6"};
  const char** orders[] = {reverse, odd, even};
  const char* orderNames[] = {"Reverse", "Odd", "Even"};
  std::vector<ReplayCase> cases;
  for (int order = 0; order < 3; ++order) {
    for (int n = 1; n <= 6; ++n) {
      std::string pages = "pages=" + std::to_string(n);
      std::string po = "PageOrder=" + std::to_string(order + 1);
      std::string name = orderNames[order] + std::to_string(n);
      std::string once = orders[order][n - 1];
      cases.push_back({name, {pages, po}, once});
      // Two collated copies made here: each pass starts the prefixes afresh.
      cases.push_back({name + "TwoCollatedCopies", {pages, po, "Collate=1", "dmCopies=2"}, once + " " + once});
      // Copies made by the device: one pass.
      cases.push_back({name + "DeviceCopies", {pages, po, "Collate=1", "dmCopies=3", "DeviceCopies=1"}, once});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(PageOrder, ReplayTest, ::testing::ValuesIn(PageOrderCases()),
                         [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    PrefixRows, ReplayTest,
    ::testing::Values(
        ReplayCase{"Row0", {"pages=4", "PageOrder=1"}, "B4 3 2 1"},
        ReplayCase{"Row1", {"pages=4", "PageOrder=1", "BookletKind=1"}, "B4 B3 2 1"},
        ReplayCase{"Row1DeviceBookletKind", {"pages=4", "PageOrder=1", "BookletKind=2"}, "B4 B3 2 1"},
        ReplayCase{"Row2", {"pages=4", "PageOrder=1", "FirstSheetVariant=1"}, "A4 B3 2 1"},
        ReplayCase{"Row2ThreePages", {"pages=3", "PageOrder=1", "FirstSheetVariant=1"}, "A3 B2 1"},
        ReplayCase{"Row3", {"pages=4", "PageOrder=1", "FirstSheetVariant=1", "BookletKind=1"}, "A4 A3 B2 1"},
        ReplayCase{"Row3TwoPages", {"pages=2", "PageOrder=1", "FirstSheetVariant=1", "BookletKind=1"}, "A2 A1"},
        ReplayCase{"Row3OddPages", {"pages=6", "PageOrder=2", "FirstSheetVariant=1", "BookletKind=2"}, "A1 A3 B5"},
        // A page order the driver does not offer prints the pages as they came.
        ReplayCase{"UnknownPageOrder", {"pages=3", "PageOrder=4"}, "B1 2 3"},
        ReplayCase{"Row3ThreeCollatedCopies",
                   {"pages=3", "PageOrder=1", "FirstSheetVariant=1", "BookletKind=1", "Collate=1", "dmCopies=3"},
                   "A3 A2 B1 A3 A2 B1 A3 A2 B1"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Collation, ReplayTest,
    ::testing::Values(ReplayCase{"TwoCopiesOfThree", {"pages=3", "Collate=1", "dmCopies=2"}, "1 2 3 1 2 3"},
                      ReplayCase{"ThreeCopiesOfOne", {"pages=1", "Collate=1", "dmCopies=3"}, "1 1 1"},
                      ReplayCase{"FourCopiesOfTwo", {"pages=2", "Collate=1", "dmCopies=4"}, "1 2 1 2 1 2 1 2"}),
    [](const auto& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    Transparencies, ReplayTest,
    ::testing::Values(
        ReplayCase{"RepeatPage", {"pages=3", "OhpMedia=3", "OhpInterleave=1"}, "A1 B1 A2 B2 A3 B3"},
        ReplayCase{
            "RepeatPageBFirst", {"pages=3", "OhpMedia=3", "OhpInterleave=1", "BSheetFirst=1"}, "B1 A1 B2 A2 B3 A3"},
        ReplayCase{"LastPageBFirst", {"pages=3", "OhpMedia=3", "OhpInterleave=2", "BSheetFirst=1"}, "B1 A3 B2 A3"},
        ReplayCase{"LastPage", {"pages=3", "OhpMedia=3", "OhpInterleave=2"}, "A3 B1 A3 B2"},
        ReplayCase{"LastPageThree", {"pages=3", "OhpMedia=3", "OhpInterleave=3"}, "A3 B1 A3 B2"},
        ReplayCase{"LastPageBackwards", {"pages=3", "OhpMedia=3", "OhpInterleave=2", "PageOrder=1"}, "A3 B2 A3 B1"},
        // The interleave plays backwards whatever the page order says: odd-only does not apply.
        ReplayCase{"RepeatPageBackwardsOddOrder",
                   {"pages=3", "OhpMedia=3", "OhpInterleave=1", "PageOrder=2"},
                   "A3 B3 A2 B2 A1 B1"},
        // Interleave values past 3 repeat the page, as 1 does.
        ReplayCase{"UnknownInterleave", {"pages=2", "OhpMedia=3", "OhpInterleave=7"}, "A1 B1 A2 B2"},
        ReplayCase{"LastPageOfOnePage", {"pages=1", "OhpMedia=3", "OhpInterleave=2"}, ""},
        ReplayCase{"RepeatOnePage", {"pages=1", "OhpMedia=3", "OhpInterleave=1"}, "A1 B1"},
        ReplayCase{"TwoCollatedCopies",
                   {"pages=2", "OhpMedia=3", "OhpInterleave=1", "Collate=1", "dmCopies=2"},
                   "A1 B1 A2 B2 A1 B1 A2 B2"},
        ReplayCase{"ThreeCollatedCopiesLastPage",
                   {"pages=3", "OhpMedia=3", "OhpInterleave=2", "Collate=1", "dmCopies=3", "BSheetFirst=1"},
                   "B1 A3 B2 A3 B1 A3 B2 A3 B1 A3 B2 A3"},
        ReplayCase{"DeviceCopies",
                   {"pages=2", "OhpMedia=3", "OhpInterleave=1", "Collate=1", "dmCopies=2", "DeviceCopies=1"},
                   "A1 B1 A2 B2"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
