/*
 * Turns a job description into the spooler records the driver would make. ParseDescription reads
 * key=value items into a JobDescription, checking each settings field against a probe
 * SettingsBlock. MakeSettings builds the job's settings block from that description. RenderJob
 * reads its switches back out of that block and emits, in order, the writes and page calls of the
 * header, each page and the trailer. ShownValue formats the values that the error messages quote.
 */
#include "job_stream.h"

#include <cstdio>
#include <cstdlib>

#include "pcl_xl.h"

namespace printdriver {
namespace {

// The view is left empty, so Bytes() returns `bytes`.
JobRecord Write(std::vector<uint8_t> bytes) { return JobRecord{JobRecord::kWrite, std::move(bytes)}; }
JobRecord Call(JobRecord::Kind kind) { return JobRecord{kind, {}}; }

// Each marker goes out as a record of its own; RenderJob appends the page's orientation byte to a
// copy of kPageStart.
const std::vector<uint8_t> kPageStart = {0x1B, 0xF0, 0x10, 0xAA};
const std::vector<uint8_t> kEndMarker = {0x1B, 0xF0, 0x10, 0xFF};
const std::vector<uint8_t> kTextOutStart = {0x1B, 0xFB, 0x0B, 0xFA};
const std::vector<uint8_t> kTextOutEnd = {0x1B, 0xFB, 0x0B, 0xFB};

std::vector<uint8_t> Ascii(const char* s) { return std::vector<uint8_t>(s, s + std::char_traits<char>::length(s)); }

// The characters a text field holds, its terminator left out.
size_t TextCapacity(const SettingsField& f) { return f.type == SettingsField::kWide ? f.width / 2 - 1 : f.width - 1; }

// Base 0 accepts prefixes, so "0x10" gives 16 and "010" gives 8. The result is true only for a
// non-empty string consumed to its end, so "12a" and "" are refused.
bool ParseInt(const std::string& s, long& v) {
  char* end = nullptr;
  v = std::strtol(s.c_str(), &end, 0);
  return !s.empty() && *end == 0;
}

}  // namespace

std::string ShownValue(const std::string& text) {
  constexpr size_t kShown = 40;
  std::string out;
  for (size_t i = 0; i < text.size() && i < kShown; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c >= 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += static_cast<char>(c);
    }
  }
  // The count is of the whole text, so a 50-character value ends "... (50 characters)". Escaped
  // bytes make the shown part longer than 40 characters.
  if (text.size() > kShown) out += "... (" + std::to_string(text.size()) + " characters)";
  return out;
}

// Pages, orientations and texts are gathered first and applied after the loop, so their order
// among the items does not matter. Settings fields are kept in the order given.
bool ParseDescription(const std::vector<std::string>& items, JobDescription& out, std::string& error) {
  long pages = -1;
  std::vector<int> orientations;
  std::vector<std::pair<long, std::string>> texts;
  for (const auto& item : items) {
    size_t eq = item.find('=');
    // A missing '=' or an empty key ("=5") is refused.
    if (eq == std::string::npos || eq == 0) {
      error = "expected key=value: " + ShownValue(item);
      return false;
    }
    std::string key = item.substr(0, eq), value = item.substr(eq + 1);
    long n = 0;
    if (key == "pages") {
      if (!ParseInt(value, n) || n < 0 || n > 100000) {
        error = "bad page count: " + ShownValue(value);
        return false;
      }
      pages = n;
    } else if (key == "orientation") {
      size_t start = 0;
      // The `<=` bound lets a trailing comma yield an empty part, which ParseInt refuses, so
      // "1,2," and an empty value both fail.
      while (start <= value.size()) {
        size_t comma = value.find(',', start);
        std::string part = value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ParseInt(part, n) || (n != 1 && n != 2)) {
          error = "bad orientation: " + ShownValue(value);
          return false;
        }
        orientations.push_back(static_cast<int>(n));
        if (comma == std::string::npos) break;
        start = comma + 1;
      }
    } else if (key.rfind("text.", 0) == 0) {
      // Only "text.0" and non-numbers are refused here; a page past the count is caught after the
      // loop.
      if (!ParseInt(key.substr(5), n) || n < 1) {
        error = "bad page number: " + ShownValue(key);
        return false;
      }
      texts.emplace_back(n, value);
    } else if (key == "printer") {
      out.printerName = value;
    } else if (key == "fault.no_end_marker") {
      // Any value but "0" turns the fault on, an empty one included.
      out.noEndMarker = value != "0";
    } else if (key == "fault.first_write_size") {
      if (!ParseInt(value, n) || n < 0) {
        error = "bad size: " + ShownValue(value);
        return false;
      }
      out.firstWriteSize = static_cast<int>(n);
    } else if (key == "fault.oversize_snippet" || key == "booklet.selector") {
      if (!ParseInt(value, n) || n < 0 || n > 255) {
        error = "bad value for " + key + ": " + ShownValue(value);
        return false;
      }
      (key == "booklet.selector" ? out.rotationSelector : out.oversizeSnippet) = static_cast<int>(n);
    } else if (const SettingsField* field = FindSettingsField(key)) {
      const bool text = field->type == SettingsField::kWide || field->type == SettingsField::kAnsi;
      // The length is checked first so that the message can give the limit. For example, a wide
      // field of width 64 holds 64 / 2 - 1 = 31 characters.
      if (text && value.size() > TextCapacity(*field)) {
        error = key + " holds at most " + std::to_string(TextCapacity(*field)) + " characters, not " +
                std::to_string(value.size());
        return false;
      }
      // The probe is built for the printer named so far, so a printer item must come before the
      // fields it should affect.
      SettingsBlock probe(out.printerName);
      if (!probe.Set(key, value)) {
        error = "bad value for " + key + ": " + ShownValue(value);
        return false;
      }
      out.settings.emplace_back(key, value);
    } else {
      error = "unknown key: " + ShownValue(key);
      return false;
    }
  }
  // With no pages item, `pages` stays -1 and out.pages keeps what it already held.
  if (pages >= 0) out.pages.resize(static_cast<size_t>(pages));
  // Pages past the list take its last orientation. For example, orientation=1,2 with 4 pages gives
  // 1, 2, 2, 2.
  for (size_t i = 0; i < out.pages.size() && !orientations.empty(); ++i)
    out.pages[i].orientation = orientations[std::min(i, orientations.size() - 1)];
  for (const auto& [page, text] : texts) {
    // Because page is at least 1 here, page - 1 is a valid index. A later text for the same page
    // replaces an earlier one.
    if (static_cast<size_t>(page) > out.pages.size()) {
      error = "text for a page past the last: " + std::to_string(page);
      return false;
    }
    out.pages[static_cast<size_t>(page - 1)].text = text;
  }
  return true;
}

SettingsBlock MakeSettings(const JobDescription& job) {
  SettingsBlock block(job.printerName);
  // The first page's orientation is set before the listed fields, so an explicit dmOrientation
  // item overrides it.
  if (!job.pages.empty()) block.SetNumber("dmOrientation", job.pages.front().orientation);
  for (const auto& [key, value] : job.settings) block.Set(key, value);
  return block;
}

std::vector<JobRecord> RenderJob(const JobDescription& job) {
  using namespace pclxl;
  SettingsBlock settings = MakeSettings(job);
  auto n = [&](const char* name) { return settings.Number(name); };
  const bool nested = n("NestedJob") != 0;
  const bool booklet = n("BookletOn") != 0;
  // Text-out capture (TextOutMode other than 2) turns off the overlay, the watermark marker and
  // the page markers.
  const bool textOut = n("TextOutCapture") != 0 && n("TextOutMode") != 2;
  const bool ohp = n("OhpMedia") == 3 && n("OhpInterleave") > 0;
  const bool overlay = n("OverlayMode") == 1 && !textOut;
  const bool watermark = n("WatermarkOn") != 0 && !textOut;
  const bool markers = !textOut;
  const bool creatingOverlay = n("OverlayMode") == 2;
  // The replays that strip the header's last 8 bytes as side prefixes.
  const bool prefixes = !nested && !booklet && (n("ManualDuplex") != 0 || ohp || n("PageOrder") != 0);
  const long copies = n("dmCopies");
  // Copies the device makes: uncollated ones by PageCopies on every page,
  // collated ones by the job's quantity; the plug-in makes collated copies
  // itself when DeviceCopies is 0.
  const bool collate = n("Collate") == 1;
  // Collate=0 with dmCopies=3 gives pageCopies 3 and jobCopies 1. Collate=1 with DeviceCopies=1
  // gives jobCopies 3, sent as PJL QTY. Collate=1 with DeviceCopies=0 gives 1 for both.
  const int pageCopies = !collate && copies > 1 ? static_cast<int>(copies) : 1;
  const int jobCopies = collate && n("DeviceCopies") != 0 && copies > 1 ? static_cast<int>(copies) : 1;

  std::vector<JobRecord> out;
  std::vector<uint8_t> block = settings.bytes();
  // Resizing cuts the block short or pads it with zeros to the requested size.
  if (job.firstWriteSize > 0) block.resize(static_cast<size_t>(job.firstWriteSize), 0);
  out.push_back(Write(block));
  out.push_back(Write(PjlEnter(jobCopies)));
  out.push_back(Write(StreamHeader()));
  // BeginSession and OpenDataSource go out together as a single write.
  std::vector<uint8_t> session = BeginSession();
  std::vector<uint8_t> source = OpenDataSource();
  session.insert(session.end(), source.begin(), source.end());
  out.push_back(Write(session));
  if (overlay) {
    out.push_back(Write(BeginOverlayStream()));
    out.push_back(Write(Ascii("TimeToInsertOverlay")));
    out.push_back(Write(EndStream()));
  }
  if (booklet) {
    BookletForm form;
    form.device = n("BookletKind") == 2;
    form.manualDuplex = !form.device && n("ManualDuplex") == 2;
    form.overlay = overlay;
    form.rotationSelector = job.rotationSelector;
    form.oversizeItem = job.oversizeSnippet;
    out.push_back(Write(BookletBlock(form)));
  }
  if (prefixes) {
    std::vector<uint8_t> both = PrefixA();
    std::vector<uint8_t> b = PrefixB();
    both.insert(both.end(), b.begin(), b.end());
    out.push_back(Write(both));
  }
  int pageNumber = 0;
  // Holds the orientation of the last settings block sent, so a new block goes out only when a
  // page differs from that. For example, pages 1, 2, 2, 1 resend the block at pages 2 and 4.
  long orientation = n("dmOrientation");
  for (const auto& page : job.pages) {
    ++pageNumber;
    out.push_back(Call(JobRecord::kStartPage));
    if (n("WatermarkOn") != 0 && !nested && page.orientation != orientation) {
      // The settings block again, with the page's orientation, so that the
      // plug-in can render the watermark for it.
      SettingsBlock turned = settings;
      turned.SetNumber("dmOrientation", page.orientation);
      out.push_back(Write(turned.bytes()));
      orientation = page.orientation;
    }
    // Only page 1 becomes the overlay. It skips the markers, BeginPage and the EndPage write, and
    // ends with the page call alone.
    if (creatingOverlay && pageNumber == 1) {
      // The page that becomes the overlay: a body ExecStream can run.
      if (watermark) out.push_back(Write(Ascii("TimeToInsertWatermark")));
      out.push_back(Write(OverlayBody()));
      out.push_back(Call(JobRecord::kEndPage));
      continue;
    }
    if (markers) {
      std::vector<uint8_t> start = kPageStart;
      start.push_back(static_cast<uint8_t>(page.orientation));
      out.push_back(Write(start));
    }
    // In booklet mode the BeginPage and EndPage writes are left out, since the booklet block
    // carries the BeginPage snippet and EndPage as items.
    if (!booklet) out.push_back(Write(BeginPage(page.orientation)));
    if (watermark) out.push_back(Write(Ascii("TimeToInsertWatermark")));
    if (overlay && !booklet) out.push_back(Write(ExecOverlayStream()));
    out.push_back(Write(PageBody(pageNumber)));
    if (!page.text.empty()) {
      if (textOut) out.push_back(Write(kTextOutStart));
      out.push_back(Write(TextRun(page.text)));
      if (textOut) out.push_back(Write(kTextOutEnd));
    }
    std::vector<uint8_t> endPage = EndPage(pageCopies);
    if (textOut) {
      // The captured text goes out at the end-page call, before EndPage.
      out.push_back(Call(JobRecord::kEndPage));
      if (!booklet) out.push_back(Write(endPage));
    } else {
      if (!booklet) out.push_back(Write(endPage));
      out.push_back(Call(JobRecord::kEndPage));
    }
  }
  // The end marker is written only when page markers are, that is, outside text-out capture,
  // unless the fault leaves it out.
  if (markers && !job.noEndMarker) out.push_back(Write(kEndMarker));
  out.push_back(Write(CloseSession()));
  return out;
}

}  // namespace printdriver
