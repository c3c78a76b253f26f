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
  int mediaSource = -1;  // the MediaSource value of BeginPage; -1 when absent
  std::string comment;   // the CommentData of the page's first Comment outside PushGS/PopGS
  bool hasComment = false;
  // The page's later Comments outside PushGS/PopGS: on a booklet side, the
  // second page placed on it.
  std::vector<std::string> laterComments;
  // Comments drawn inside a saved graphics state (PushGS .. PopGS): content
  // a plug-in inserted into the page, such as a watermark.
  std::vector<std::string> insertedComments;
  // What the page draws, in order: each Comment outside PushGS/PopGS and
  // each ExecStream, with the page placement (the CTM from the page origin,
  // rotation and scale: "a b c d e f") it is drawn in. On a booklet side
  // every placed page and the overlay drawn with it share a placement.
  struct Drawing {
    bool stream;  // ExecStream (name: the stream's), else a Comment (name: its text)
    std::string name;
    std::string placement;
  };
  std::vector<Drawing> drawings;
};

struct StreamInfo {
  std::string protocol;  // "2;0" from the stream header
  std::vector<PageInfo> pages;
};

// One of the device's private markers (1B F0 10, a kind byte, and for a
// page start the orientation byte), which the print plug-in passes to the
// printer on its direct path and the device takes.
struct Marker {
  size_t offset = 0;
  uint8_t kind = 0;  // 0xAA page start, 0xFF end of the last page, 0x00 booklet block, any other
};

struct Report {
  bool body = false;  // the input was checked as a page body (Options::body)
  // The device's markers met where a tag may stand (Options::reportMarkers).
  std::vector<Marker> markers;
  std::vector<StreamInfo> streams;
  std::string error;  // empty when the input passed every check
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
  // Takes those markers as the device does and lists them in the report
  // (Report::markers) instead of refusing them as escapes.
  bool reportMarkers = false;
  // The input is a page body, as an overlay or watermark file holds it: the
  // operators of one page's content and nothing else (no UEL, PJL or stream
  // header; nothing that opens or ends a session, data source, page or
  // stream definition; every PushGS with its PopGS; no value or attribute
  // list left without its operator at the end).
  bool body = false;
};

// Checks a whole print file: one or more streams, each opened by UEL, PJL
// and a stream header, and closed by EndSession and UEL. Beyond the syntax
// and the order of the operators it refuses what a real interpreter would
// reject or draw off the page: attributes given to an operator that takes
// none, a Rectangle, Ellipse, RoundRectangle, Chord or Pie or a text
// position outside the page's media once the page origin, rotation and
// scale are applied (for the media sizes it knows), Text of more than one
// character without XSpacingData (its glyphs would all land on one spot),
// painting after SetPageDefaultCTM with a clip set for the previous
// page placement and not reset by SetClipToPage or SetClipReplace, and Text
// with no font chosen on its page (NoCurrentFont). A page body must also
// leave the state it found: no clip narrowed and no SetROP outside
// PushGS/PopGS, which would stay in force for the page it goes into.
Report Check(std::span<const uint8_t> data, const Options& options = {});

// One line per stream start after the first ("stream 2") and per page:
//   page 3 media-source=1 comment="KVPAGE 003" comment="KVPAGE 006"
// (for a body, one line "body comment=..."), one line for the device's
// markers when there were any:
//   device markers (1B F0 10): 3 page-start, 1 end
// and a last line "error at offset N: ..." when the check failed.
std::string FormatReport(const Report& report);

}  // namespace pxl
