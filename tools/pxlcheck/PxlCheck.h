// A PCL XL checker: tokenises a print stream (UEL and PJL, the stream header,
// data values, attribute ids, embedded data, operators), checks the order of
// the operators and lists the pages it finds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pxl {

struct PageInfo {
  int mediaSource = -1;    // the MediaSource value of BeginPage; -1 when absent
  std::string comment;     // the CommentData of the page's first Comment outside PushGS/PopGS
  bool hasComment = false;
  // Comments drawn inside a saved graphics state (PushGS .. PopGS): content
  // a plug-in inserted into the page, such as a watermark.
  std::vector<std::string> insertedComments;
};

struct StreamInfo {
  std::string protocol;    // "2;0" from the stream header
  std::vector<PageInfo> pages;
};

struct Report {
  std::vector<StreamInfo> streams;
  std::string error;       // empty when the input passed every check
  size_t errorOffset = 0;

  bool ok() const { return error.empty(); }
  std::vector<PageInfo> AllPages() const;
  // The page comments in order, across streams.
  std::vector<std::string> Comments() const;
};

struct Options {
  // Skips the driver's private 1B F0 10 page markers where a tag may stand,
  // for output that passed a printer's plug-in unchanged.
  bool stripMarkers = false;
};

// Checks a whole print file: one or more streams, each opened by UEL, PJL
// and a stream header, and closed by EndSession and UEL.
Report Check(std::span<const uint8_t> data, const Options& options = {});

// One line per stream start after the first ("stream 2") and per page:
//   page 3 media-source=1 comment="KVPAGE 003"
// and a last line "error at offset N: ..." when the check failed.
std::string FormatReport(const Report& report);

}  // namespace pxl
