// The replay plans on their own: each plan is worked out from a tiny page
// table and the settings, and written down as what goes to the printer, in
// order, so that a page order can be checked without printing a job.
//
// The notation: H the header, h the header without its two side prefixes
// (which the plan then reads), T the trailer, all the whole spool file, a
// number the page of that number, A and B the side prefixes, | the end of a
// spooler document and the request to put the sheets back, I the
// instruction page, 0 an empty write. A booklet side opens with [ (or { for
// the first sheet's variant) and closes with ]; + is the reset of the page
// transformation after the page in a side's first position.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "job_features.h"
#include "replay_plan.h"

namespace {

constexpr DWORD kHeaderBytes = 100;
constexpr DWORD kPageBytes = 10;
constexpr DWORD kTrailerBytes = 5;

// A spool file of `pages` pages as the capture records it: a header, the
// pages one after the other and a trailer, with the end of the last page
// recorded (unless `endRecorded` is false: no end marker came).
std::unique_ptr<FileInfo> Table(INT pages, bool endRecorded = true) {
  auto info = std::make_unique<FileInfo>();
  std::memset(info.get(), 0, sizeof(FileInfo));
  info->iTotalPage = pages;
  for (INT k = 0; k <= pages; ++k) info->dwPage[k] = kHeaderBytes + static_cast<DWORD>(k) * kPageBytes;
  if (!endRecorded) info->dwPage[pages] = 0;
  info->dwCount = kHeaderBytes + static_cast<DWORD>(pages) * kPageBytes + kTrailerBytes;
  return info;
}

std::string Describe(const ReplayPlan& plan, const FileInfo& info) {
  std::string out;
  auto put = [&](const std::string& token) {
    if (!out.empty()) out += ' ';
    out += token;
  };
  const INT n = info.iTotalPage;
  ForEachStep(plan, [&](const ReplayStep& step) {
    switch (step.kind) {
      case ReplayStep::kRange: {
        const DWORD from = step.offset, to = step.offset + step.length;
        std::string token = std::to_string(from) + "-" + std::to_string(to);
        if (from == 0 && to == info.dwCount)
          token = "all";
        else if (from == 0 && to == info.dwPage[0])
          token = "H";
        else if (from == 0 && to + 8 == info.dwPage[0])
          token = "h";
        else if (from == info.dwPage[n] && to == info.dwCount)
          token = "T";
        for (INT k = 1; k <= n; ++k)
          if (from == info.dwPage[k - 1] && to == info.dwPage[k]) token = std::to_string(k);
        put(token);
        break;
      }
      case ReplayStep::kPrefixA: put("A"); break;
      case ReplayStep::kPrefixB: put("B"); break;
      case ReplayStep::kBytes:
        for (DWORD i = 0; i < step.length; ++i) {
          BYTE b = plan.pool[step.offset + i];
          put(b == 0x74 ? "+" : std::string(1, static_cast<char>(b)));
        }
        break;
      case ReplayStep::kEmptyWrite: put("0"); break;
      case ReplayStep::kSplit: put("|"); break;
      case ReplayStep::kInstructionPage: put("I"); break;
    }
  });
  return out;
}

// The booklet snippets as one visible byte each; the slots a side does not
// show (origins, scale, clip mode, rotations) stay empty.
void SetSnippets() {
  std::memset(booklet_info.slot, 0, sizeof booklet_info.slot);
  auto set = [](int slot, char c) {
    booklet_info.slot[slot].length = 1;
    booklet_info.slot[slot].data[0] = static_cast<BYTE>(c);
  };
  set(kBeginPage, '[');
  set(kAltBeginPage, '{');
  set(kEndPage, ']');
  booklet_info.RotationSelector = 0;
}

using Planner = std::function<ReplayPlan(const FileInfo&, const ReplaySettings&)>;

struct PlanCase {
  const char* name;
  Planner plan;
  INT pages;
  std::function<void(ReplaySettings&)> settings;
  std::string expected;
  bool endRecorded = true;
};

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

ReplaySettings Settings(const PlanCase& c) {
  ReplaySettings s;
  if (c.settings) c.settings(s);
  return s;
}

class ReplayPlanTest : public ::testing::TestWithParam<PlanCase> {
 protected:
  void SetUp() override { SetSnippets(); }
  void TearDown() override { std::memset(&booklet_info, 0, sizeof booklet_info); }
};

TEST_P(ReplayPlanTest, SendsThePagesInOrder) {
  const PlanCase& c = GetParam();
  std::unique_ptr<FileInfo> info = Table(c.pages, c.endRecorded);
  ReplayPlan plan = c.plan(*info, Settings(c));
  const std::string described = Describe(plan, *info);
  EXPECT_EQ(described, c.expected);
  // A plan reads the side prefixes exactly when it leaves them out of the header.
  EXPECT_EQ(plan.readsPrefixes, (" " + described + " ").find(" h ") != std::string::npos);
}

auto Reverse = [](ReplaySettings& s) { s.pageOrder = 1; };
auto Odd = [](ReplaySettings& s) { s.pageOrder = 2; };
auto Even = [](ReplaySettings& s) { s.pageOrder = 3; };
auto Copies = [](SHORT copies) {
  return [copies](ReplaySettings& s) {
    s.collate = 1;
    s.copies = copies;
  };
};
template <class... F>
std::function<void(ReplaySettings&)> All(F... parts) {
  return [=](ReplaySettings& s) { (parts(s), ...); };
}

INSTANTIATE_TEST_SUITE_P(
    PageOrder, ReplayPlanTest,
    ::testing::Values(PlanCase{"ReverseNoPage", PlanReverseCollate, 0, Reverse, "h T"},
                      // Without an end marker a job of no page cannot tell its prefixes: the file goes whole.
                      PlanCase{"ReverseNoPageNoEnd", PlanReverseCollate, 0, Reverse, "all", false},
                      PlanCase{"ReverseOnePage", PlanReverseCollate, 1, Reverse, "h A 1 T"},
                      PlanCase{"ReverseThree", PlanReverseCollate, 3, Reverse, "h B 3 2 1 T"},
                      PlanCase{"OddFive", PlanReverseCollate, 5, Odd, "h B 1 3 5 T"},
                      PlanCase{"OddTwo", PlanReverseCollate, 2, Odd, "h A 1 T"},
                      PlanCase{"EvenFour", PlanReverseCollate, 4, Even, "h B 2 4 T"},
                      // One page has no even page: it prints alone.
                      PlanCase{"EvenOnePage", PlanReverseCollate, 1, Even, "h A 1 T"},
                      PlanCase{"UnknownOrderPrintsAsCame", PlanReverseCollate, 3,
                               [](ReplaySettings& s) { s.pageOrder = 4; }, "h B 1 2 3 T"},
                      PlanCase{"ReverseFirstSheetVariantBookletRow", PlanReverseCollate, 4,
                               All(Reverse,
                                   [](ReplaySettings& s) {
                                     s.firstSheetVariant = 1;
                                     s.bookletKind = 1;
                                   }),
                               "h A 4 A 3 B 2 1 T"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Copies, ReplayPlanTest,
    ::testing::Values(
        PlanCase{"CollatedTwoOfThree", PlanCollate, 3, Copies(2), "H 1 2 3 1 2 3 T"},
        PlanCase{"CollatedThreeOfOne", PlanCollate, 1, Copies(3), "H 1 1 1 T"},
        PlanCase{"CollatedNoPage", PlanCollate, 0, Copies(2), "all"},
        // Each pass starts the prefixes afresh.
        PlanCase{"ReverseCollatedTwoOfThree", PlanReverseCollate, 3, All(Reverse, Copies(2)), "h B 3 2 1 B 3 2 1 T"},
        PlanCase{"ReverseCollatedTwoOfOne", PlanReverseCollate, 1, All(Reverse, Copies(2)), "h A 1 A 1 T"},
        // Copies the device makes: one pass.
        PlanCase{"ReverseDeviceCopies", PlanReverseCollate, 3,
                 All(Reverse, Copies(3), [](ReplaySettings& s) { s.deviceCopies = 1; }), "h B 3 2 1 T"}),
    [](const auto& info) { return std::string(info.param.name); });

auto Descending = [](ReplaySettings& s) { s.secondPassOrder = 1; };

INSTANTIATE_TEST_SUITE_P(
    ManualDuplex, ReplayPlanTest,
    ::testing::Values(PlanCase{"NoPage", PlanManualDuplex, 0, nullptr, "h T"},
                      // One page has no back: no second pass.
                      PlanCase{"OnePage", PlanManualDuplex, 1, nullptr, "h A 1 T"},
                      PlanCase{"FourPages", PlanManualDuplex, 4, nullptr, "h A 4 2 T | h B 1 3 T"},
                      // The last sheet of an odd count has a blank back.
                      PlanCase{"FivePages", PlanManualDuplex, 5, nullptr, "h A 4 2 T | h B 1 3 5 T"},
                      PlanCase{"FivePagesDescending", PlanManualDuplex, 5, Descending, "h A 4 2 T | h B 5 3 1 T"},
                      PlanCase{"NoSecondPassOrder", PlanManualDuplex, 4,
                               [](ReplaySettings& s) { s.secondPassOrder = 2; }, "h A 4 2 T | h T"},
                      PlanCase{"InstructionPage", PlanManualDuplex, 2, [](ReplaySettings& s) { s.instructionPage = 1; },
                               "h I A 2 T | h B 1 T"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    ManualBooklet, ReplayPlanTest,
    ::testing::Values(PlanCase{"NoPage", PlanBooklet, 0, nullptr, "all"},
                      PlanCase{"OnePage", PlanBooklet, 1, nullptr, "H A [ 1 ] T"},
                      PlanCase{"EightPages", PlanBooklet, 8, nullptr,
                               "H A [ 4 + 5 ] [ 2 + 7 ] T | H B [ 8 + 1 ] [ 6 + 3 ] T"},
                      PlanCase{"EightPagesDescending", PlanBooklet, 8, Descending,
                               "H A [ 4 + 5 ] [ 2 + 7 ] T | H B [ 6 + 3 ] [ 8 + 1 ] T"},
                      PlanCase{"EightPagesBinding1", PlanBooklet, 8, [](ReplaySettings& s) { s.bookletBinding = 1; },
                               "H A [ 5 + 4 ] [ 7 + 2 ] T | H B [ 1 + 8 ] [ 3 + 6 ] T"},
                      // Positions 6 to 8 are blank.
                      PlanCase{"FivePages", PlanBooklet, 5, nullptr, "H A [ 4 + 5 ] [ 2 + ] T | H B [ 1 ] [ 3 ] T"},
                      PlanCase{"InstructionPage", PlanBooklet, 2, [](ReplaySettings& s) { s.instructionPage = 1; },
                               "H I A [ 2 + ] T | H B [ 1 ] T"}),
    [](const auto& info) { return std::string(info.param.name); });

auto Descend = [](ReplaySettings& s) { s.bookletOrder = 1; };

INSTANTIATE_TEST_SUITE_P(
    DeviceBooklet, ReplayPlanTest,
    ::testing::Values(PlanCase{"NoPage", PlanDeviceBooklet, 0, nullptr, "all"},
                      // One page: the second side and its empty write are left out.
                      PlanCase{"OnePage", PlanDeviceBooklet, 1, nullptr, "H [ 1 ] T"},
                      PlanCase{"FourPages", PlanDeviceBooklet, 4, nullptr, "H [ 4 + 1 ] [ 2 + 3 ] 0 T"},
                      PlanCase{"FourPagesDescending", PlanDeviceBooklet, 4, Descend, "H [ 2 + 3 ] [ 4 + 1 ] T"},
                      PlanCase{"ThreePages", PlanDeviceBooklet, 3, nullptr, "H [ 1 ] [ 2 + 3 ] 0 T"},
                      PlanCase{"EightPagesFirstSheetVariant", PlanDeviceBooklet, 8,
                               [](ReplaySettings& s) {
                                 s.bookletKind = 2;
                                 s.firstSheetVariant = 1;
                               },
                               "H { 8 + 1 ] { 2 + 7 ] [ 6 + 3 ] [ 4 + 5 ] 0 T"},
                      PlanCase{"TwoCollatedCopies", PlanDeviceBooklet, 2, Copies(2),
                               "H [ 1 ] [ 2 + ] 0 [ 1 ] [ 2 + ] 0 T"},
                      PlanCase{"DeviceCopies", PlanDeviceBooklet, 2,
                               All(Copies(2), [](ReplaySettings& s) { s.deviceCopies = 1; }), "H [ 1 ] [ 2 + ] 0 T"}),
    [](const auto& info) { return std::string(info.param.name); });

auto Interleave = [](SHORT mode) { return [mode](ReplaySettings& s) { s.ohpInterleave = mode; }; };

INSTANTIATE_TEST_SUITE_P(
    Transparencies, ReplayPlanTest,
    ::testing::Values(
        PlanCase{"RepeatPage", PlanOhp, 3, Interleave(1), "h A 1 B 1 A 2 B 2 A 3 B 3 T"},
        PlanCase{"RepeatPageBFirst", PlanOhp, 2, All(Interleave(1), [](ReplaySettings& s) { s.bSheetFirst = 1; }),
                 "h B 1 A 1 B 2 A 2 T"},
        PlanCase{"LastPage", PlanOhp, 3, Interleave(2), "h A 3 B 1 A 3 B 2 T"},
        PlanCase{"LastPageBackwards", PlanOhp, 3, All(Interleave(2), [](ReplaySettings& s) { s.backwards = true; }),
                 "h A 3 B 2 A 3 B 1 T"},
        // The last page of a one-page job has no page to go between.
        PlanCase{"LastPageOfOnePage", PlanOhp, 1, Interleave(2), "h T"},
        PlanCase{"RepeatPageTwoCollatedCopies", PlanOhp, 1, All(Interleave(1), Copies(2)), "h A 1 B 1 A 1 B 1 T"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// However many copies the library makes, a plan holds the pages once.
TEST(ReplayPlanSizeTest, CopiesRepeatOnePass) {
  std::unique_ptr<FileInfo> info = Table(kMaxPages);
  ReplaySettings s;
  s.collate = 1;
  s.copies = 32767;
  s.pageOrder = 1;
  for (const ReplayPlan& plan : {PlanCollate(*info, s), PlanReverseCollate(*info, s)}) {
    EXPECT_LE(plan.steps.size(), static_cast<size_t>(kMaxPages) + 3);
    size_t played = 0, pages = 0;
    ForEachStep(plan, [&](const ReplayStep& step) {
      ++played;
      pages += step.kind == ReplayStep::kRange && step.length == kPageBytes;
    });
    EXPECT_EQ(pages, static_cast<size_t>(kMaxPages) * 32767);
    EXPECT_GT(played, pages);
  }
}

}  // namespace
