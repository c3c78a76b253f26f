// The driver's rendering part, stood in: turns a short job description into
// the sequence of spooler writes and page calls the real driver would make.
//
// Order of one job: the settings block; the header (PJL, stream header,
// BeginSession, OpenDataSource, the overlay stream and marker when printing
// with an overlay, the two side prefixes when the plug-in replays the pages
// with prefixes); per page the page call, the settings block again when the
// watermark is on and the page turns the orientation, the page-start marker, BeginPage,
// the watermark marker, ExecStream of the overlay, the body, text (between
// text-out markers in text-out capture mode), EndPage and the end-page call;
// then the end marker and the trailer.
#pragma once

#include <string>
#include <vector>

#include "job_file.h"
#include "settings_block.h"

namespace printdriver {

struct PageDescription {
  int orientation = 1;  // 1 portrait, 2 landscape
  std::string text;     // drawn on the page when not empty
};

struct JobDescription {
  std::string printerName = "PCL6 Printer";
  std::vector<PageDescription> pages;
  // Settings-block fields by name, applied in order.
  std::vector<std::pair<std::string, std::string>> settings;
  // Faults: leave the end marker out; write a first block of another size.
  bool noEndMarker = false;
  int firstWriteSize = 0;    // 0: the settings block as it is
  int oversizeSnippet = -1;  // a booklet block item (from 0) too long for its slot
  int rotationSelector = 1;  // the booklet block's rotation selector: 1 landscape sheet, 2 portrait sheet
};

// Parses "key=value" items: pages=N, orientation=1,2,… (per page, the last
// repeats), text.K=TEXT (page K, from 1), printer=NAME, fault.no_end_marker=1,
// fault.first_write_size=N, fault.oversize_snippet=N, booklet.selector=1|2, and any settings field (PageOrder=1,
// dmCopies=2 …). False with a message for an unknown key or a bad value.
bool ParseDescription(const std::vector<std::string>& items, JobDescription& out, std::string& error);

// A value as a message shows it: its first 40 characters, control and
// non-ASCII bytes as \xNN, and the length of a longer one.
std::string ShownValue(const std::string& text);

SettingsBlock MakeSettings(const JobDescription& job);
std::vector<JobRecord> RenderJob(const JobDescription& job);

}  // namespace printdriver
