/*
 * Check runs a Checker over the input with one cursor, pos_, and stops at the first problem: Fail
 * throws a CheckError carrying the byte offset, and Check turns it into Report::error and
 * errorOffset, keeping the streams and pages collected so far. For a whole job, Run loops UEL,
 * then PJL up to ENTER LANGUAGE, then the stream header, then ReadOperators. ReadOperators returns
 * with pos_ on the next UEL, and Run steps over it for the next round. In body mode Run skips
 * straight to ReadOperators with one stream and one page already open. FormatReport then renders
 * the Report as text lines.
 */
#include "pxl_check.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <optional>
#include <set>
#include <stdexcept>

#include "pxl_tags.h"

namespace pxl {
namespace {

// kUelSize leaves out the terminating NUL of the literal, so it counts only the bytes that are
// compared.
constexpr char kUel[] = "\x1B%-12345X";
constexpr size_t kUelSize = sizeof(kUel) - 1;

// Carries the offset of the failing byte alongside the message, so Check can report both.
struct CheckError : std::runtime_error {
  CheckError(size_t at, const std::string& what) : std::runtime_error(what), offset(at) {}
  size_t offset;
};

// bytes is a view into the checked input, not a copy, so a Value is only usable while that input
// lives; Element, FirstElement and Text read through it.
struct Value {
  uint8_t type = 0;
  size_t count = 0;                // number of elements
  std::span<const uint8_t> bytes;  // the elements, count * element size bytes
};

class Checker {
 public:
  Checker(std::span<const uint8_t> data, const Options& options, Report& report)
      : data_(data), options_(options), report_(report) {}

  void Run() {
    if (options_.body) {
      report_.body = true;
      report_.streams.emplace_back();
      ReadOperators(true);
      return;
    }
    // The first UEL is tested here and skipped at the top of the loop. Every later round starts on
    // a UEL because ReadOperators returns only when pos_ stands on one, and throws otherwise.
    if (!StartsWithUel(pos_)) Fail(pos_, "the stream does not begin with UEL");
    while (true) {
      pos_ += kUelSize;
      if (!ReadPjl()) return;  // a UEL with nothing after it ends the file
      ReadStreamHeader();
      ReadOperators(false);
    }
  }

 private:
  [[noreturn]] void Fail(size_t at, const std::string& what) { throw CheckError(at, what); }

  // The caller keeps at <= size, so the unsigned subtraction cannot wrap; at the very end it gives
  // 0 and the test is false.
  bool StartsWithUel(size_t at) const {
    return data_.size() - at >= kUelSize && std::memcmp(data_.data() + at, kUel, kUelSize) == 0;
  }

  // PJL lines up to and including ENTER LANGUAGE; false at the end of the file.
  bool ReadPjl() {
    // Skips blank lines and any repeated UELs, requires each remaining line to start with "@PJL",
    // and keeps reading lines until one sets ENTER LANGUAGE.
    while (true) {
      while (pos_ < data_.size() && (data_[pos_] == '\r' || data_[pos_] == '\n')) ++pos_;
      if (pos_ == data_.size()) return false;
      if (StartsWithUel(pos_)) {
        pos_ += kUelSize;
        continue;
      }
      size_t lineStart = pos_;
      if (data_.size() - pos_ < 4 || std::memcmp(data_.data() + pos_, "@PJL", 4) != 0)
        Fail(pos_, "expected a PJL line after UEL");
      std::string line;
      while (pos_ < data_.size() && data_[pos_] != '\n') line += static_cast<char>(data_[pos_++]);
      // Each PJL line must end in a line feed; a line that runs to the end of the data is refused
      // at its start.
      if (pos_ == data_.size()) Fail(lineStart, "unterminated PJL line");
      ++pos_;
      // Drops spaces and CRs and upper-cases the rest, so "@PJL ENTER LANGUAGE = pclxl\r" becomes
      // "@PJLENTERLANGUAGE=PCLXL" and passes.
      std::string compact;
      for (char c : line)
        if (c != ' ' && c != '\r') compact += static_cast<char>(toupper(static_cast<unsigned char>(c)));
      if (compact.rfind("@PJLENTERLANGUAGE=", 0) == 0) {
        if (compact != "@PJLENTERLANGUAGE=PCLXL") Fail(lineStart, "PJL enters a language other than PCL XL");
        return true;
      }
    }
  }

  // The binding byte fixes littleEndian_ for every multi-byte number read later in this stream,
  // including array lengths, attribute ids and embedded-data lengths.
  void ReadStreamHeader() {
    size_t start = pos_;
    if (pos_ >= data_.size()) Fail(pos_, "missing stream header");
    uint8_t binding = data_[pos_];
    if (binding == 0x29)
      littleEndian_ = true;
    else if (binding == 0x28)
      littleEndian_ = false;
    else if (binding == 0x27)
      Fail(pos_, "ASCII binding is not supported");
    else
      Fail(pos_, "missing stream header binding");
    ++pos_;
    constexpr char kName[] = " HP-PCL XL;";
    constexpr size_t kNameSize = sizeof(kName) - 1;
    if (data_.size() - pos_ < kNameSize || std::memcmp(data_.data() + pos_, kName, kNameSize) != 0)
      Fail(start, "bad stream header");
    pos_ += kNameSize;
    std::string rest;
    while (pos_ < data_.size() && data_[pos_] != '\n') rest += static_cast<char>(data_[pos_++]);
    if (pos_ == data_.size()) Fail(start, "unterminated stream header");
    ++pos_;
    // rest is what follows the name, e.g. "2;0;comment" gives first=1 and second=3, so protocol is
    // "2;0". An empty class (first==0), a missing second ';' or an empty revision between them
    // fails.
    size_t first = rest.find(';');
    size_t second = first == std::string::npos ? std::string::npos : rest.find(';', first + 1);
    if (first == 0 || second == std::string::npos || second == first + 1)
      Fail(start, "stream header without protocol class");
    StreamInfo stream;
    stream.protocol = rest.substr(0, second);
    report_.streams.push_back(stream);
  }

  // Byte order follows the stream header: bytes 34 12 read as 0x1234 little-endian and 0x3412
  // big-endian. It does no bounds check, so callers call Need first.
  uint64_t ReadUnsigned(size_t at, size_t width) const {
    uint64_t v = 0;
    for (size_t i = 0; i < width; ++i) {
      uint64_t byte = data_[at + i];
      v |= littleEndian_ ? byte << (8 * i) : byte << (8 * (width - 1 - i));
    }
    return v;
  }

  // The first test keeps the subtraction from wrapping when at already lies past the end.
  void Need(size_t at, size_t bytes, const char* what) const {
    if (data_.size() < at || data_.size() - at < bytes) throw CheckError(at, std::string("truncated ") + what);
  }

  // Reads the type byte (the caller has already seen it), then either an array length, ubyte or
  // uint16 in stream byte order, or the fixed count of a scalar type, and takes count *
  // ElementSize bytes as the value's data.
  Value ReadValue() {
    size_t start = pos_;
    Value v;
    v.type = data_[pos_++];
    size_t elem = ElementSize(v.type);
    if (IsArrayType(v.type)) {
      Need(pos_, 1, "array length");
      uint8_t lengthType = data_[pos_++];
      if (lengthType != kUByte && lengthType != kUInt16) Fail(pos_ - 1, "array length is not ubyte or uint16");
      size_t width = lengthType == kUByte ? 1 : 2;
      Need(pos_, width, "array length");
      v.count = ReadUnsigned(pos_, width);
      pos_ += width;
    } else {
      v.count = FixedElementCount(v.type);
    }
    size_t bytes = v.count * elem;
    Need(pos_, bytes, "data value");
    v.bytes = data_.subspan(pos_, bytes);
    pos_ += bytes;
    (void)start;
    return v;
  }

  // Recovers the value's offset within data_ so it can reuse ReadUnsigned with the stream's byte
  // order; an empty array reads as 0.
  uint64_t FirstElement(const Value& v) const {
    if (v.count == 0) return 0;
    return ReadUnsigned(static_cast<size_t>(v.bytes.data() - data_.data()), ElementSize(v.type));
  }

  // Only values with one-byte elements become text; any wider type gives an empty string.
  static std::string Text(const Value& v) {
    std::string s;
    if (ElementSize(v.type) != 1) return s;
    for (uint8_t b : v.bytes) s += static_cast<char>(b);
    return s;
  }

  // Passes over a private marker of the device when asked to, and lists it
  // when asked to report them.
  bool SkipMarker() {
    if ((!options_.stripMarkers && !options_.reportMarkers) || data_.size() - pos_ < 4) return false;
    if (data_[pos_] != 0x1B || data_[pos_ + 1] != 0xF0 || data_[pos_ + 2] != 0x10) return false;
    const size_t at = pos_;
    const uint8_t kind = data_[pos_ + 3];
    pos_ += kind == 0xAA ? 5 : 4;
    if (pos_ > data_.size()) Fail(data_.size(), "truncated page marker");
    if (options_.reportMarkers) report_.markers.push_back({at, kind});
    return true;
  }

  // The page's user space as the page's media sees it: x' = a x + c y + e,
  // y' = b x + d y + f, in session units.
  struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;
    // Moves the origin by (x, y) measured in the current user space: after Scale(2, 2),
    // Translate(10, 0) adds 20 to e.
    void Translate(double x, double y) {
      e += a * x + c * y;
      f += b * x + d * y;
    }
    // A positive PageAngle turns the page counter-clockwise as it lies on
    // the media, whose y axis points down.
    void Rotate(double degrees) {
      // Post-multiplies the rotation. From identity, 90 degrees gives a=0, b=-1, c=1, d=0 (up to
      // rounding of cos), so user (1, 0) lands at media (0, -1), upward on the y-down media.
      double r = degrees * 3.14159265358979323846 / 180, cs = std::cos(r), sn = std::sin(r);
      double na = a * cs - c * sn, nb = b * cs - d * sn, nc = a * sn + c * cs, nd = b * sn + d * cs;
      a = na, b = nb, c = nc, d = nd;
    }
    void Scale(double sx, double sy) { a *= sx, b *= sx, c *= sy, d *= sy; }
    void Apply(double x, double y, double& ox, double& oy) const {
      ox = a * x + c * y + e;
      oy = b * x + d * y + f;
    }
  };
  // What PushGS saves and PopGS restores, as far as the checks need it.
  struct GraphicsState {
    Matrix ctm;
    bool clipSet = false;    // a clip path narrower than the page
    bool staleClip = false;  // that clip was set before the last SetPageDefaultCTM
    bool font = false;       // SetFont chose a font (BeginPage starts without one)
    bool ropSet = false;     // SetROP changed the raster operation
  };
  // Rounds the linear part to four significant digits and the translation to whole units, so
  // identity prints as "1 0 0 1 0 0".
  static std::string Placement(const Matrix& m) {
    char text[128];
    std::snprintf(text, sizeof text, "%.4g %.4g %.4g %.4g %.0f %.0f", m.a, m.b, m.c, m.d, m.e, m.f);
    return text;
  }

  // Reads element i in stream byte order. Real types reinterpret 32 bits as a float, signed types
  // sign-extend from 2 or 4 bytes, and others are unsigned. An index past count yields 0, so a
  // missing y coordinate reads as 0.
  double Element(const Value& v, size_t i) const {
    size_t size = ElementSize(v.type);
    if (i >= v.count) return 0;
    uint64_t raw = ReadUnsigned(static_cast<size_t>(v.bytes.data() - data_.data()) + i * size, size);
    if (IsRealType(v.type)) {
      uint32_t bits = static_cast<uint32_t>(raw);
      float f;
      std::memcpy(&f, &bits, sizeof f);
      return f;
    }
    if (IsSignedType(v.type)) return size == 2 ? static_cast<int16_t>(raw) : static_cast<int32_t>(raw);
    return static_cast<double>(raw);
  }

  // Works as a token state machine: a data value waits in value until an attribute id moves it
  // into attrs, and the next operator consumes attrs and then clears them. In body mode the
  // session, data source and one page are treated as already open, so page content passes the
  // order checks.
  void ReadOperators(bool body) {
    StreamInfo& stream = report_.streams.back();
    bool session = body, ended = false, dataSource = body, inPage = body, inStreamDef = false;
    bool afterOperator = false;
    int savedStates = 0;  // PushGS without its PopGS on the current page
    std::optional<Value> value;
    size_t valueAt = 0;
    std::vector<std::pair<uint16_t, Value>> attrs;
    size_t attrsAt = 0;
    std::set<uint16_t> attrIds;
    std::set<std::string> streams;
    std::string streamName;
    // Geometry: session units per inch, the page's media in those units
    // (0 when not known) and the graphics state.
    double unitsPerInch = 0, mediaWidth = 0, mediaHeight = 0;
    GraphicsState gs;
    std::vector<GraphicsState> saved;
    std::optional<size_t> ropAt;  // a body's first SetROP outside PushGS/PopGS
    if (body) stream.pages.emplace_back();

    while (true) {
      // Running out of data is always an error for a job, which must end at a UEL after
      // EndSession. For a body it is the normal end, provided nothing is left pending or leaking
      // into the host page.
      if (pos_ >= data_.size()) {
        if (!body) Fail(pos_, ended ? "missing UEL after EndSession" : "stream ends before EndSession");
        if (value) Fail(valueAt, "data value without an attribute id");
        if (!attrs.empty()) Fail(attrsAt, "attribute list without an operator");
        if (savedStates > 0) Fail(pos_, "PushGS without PopGS in a page body");
        // What a body changes outside PushGS/PopGS stays changed for the
        // rest of every page it goes into.
        if (gs.clipSet) Fail(pos_, "a clip set outside PushGS/PopGS leaks into the page the body goes into");
        if (ropAt) Fail(*ropAt, "SetROP outside PushGS/PopGS leaks into the page the body goes into");
        return;
      }
      uint8_t b = data_[pos_];
      // Markers are tried before whitespace and before the escape test, so they are taken only
      // where a tag may stand, never inside a value or embedded data.
      if (SkipMarker()) continue;
      if (IsWhiteSpace(b)) {
        ++pos_;
        continue;
      }
      // The only escape allowed is a UEL after EndSession; returning leaves pos_ on it for Run.
      if (b == 0x1B) {
        if (body) Fail(pos_, "escape inside a page body");
        if (!StartsWithUel(pos_)) Fail(pos_, "escape inside the PCL XL stream");
        if (!ended) Fail(pos_, "UEL before EndSession");
        return;  // the caller reads on after the UEL
      }
      if (ended) Fail(pos_, "data after EndSession");
      size_t at = pos_;
      // Only one value may wait for its attribute id; a second value in a row fails at the second
      // one.
      if (IsDataType(b)) {
        if (value) Fail(at, "data value without an attribute id");
        value = ReadValue();
        valueAt = at;
        afterOperator = false;
        continue;
      }
      // Pairs the waiting value with a 1- or 2-byte id. attrIds rejects an id repeated in one
      // list, and attrsAt keeps the offset of the list's first value for later errors.
      if (b == kAttrUByte || b == kAttrUInt16) {
        size_t width = b == kAttrUByte ? 1 : 2;
        Need(pos_ + 1, width, "attribute id");
        uint16_t id = static_cast<uint16_t>(ReadUnsigned(pos_ + 1, width));
        pos_ += 1 + width;
        if (!value) Fail(at, "attribute id without a value");
        if (!attrIds.insert(id).second) Fail(at, "attribute repeated in one attribute list");
        if (attrs.empty()) attrsAt = valueAt;
        attrs.emplace_back(id, *value);
        value.reset();
        afterOperator = false;
        continue;
      }
      // Embedded data must come straight after an operator and with the data source open. Its
      // bytes are skipped unread: a one-byte length of 5 consumes 1 + 1 + 5 bytes.
      if (b == kDataLength || b == kDataLengthByte) {
        size_t width = b == kDataLength ? 4 : 1;
        Need(pos_ + 1, width, "embedded data length");
        uint64_t length = ReadUnsigned(pos_ + 1, width);
        if (!afterOperator) Fail(at, "embedded data that does not follow an operator");
        if (!dataSource) Fail(at, "embedded data before OpenDataSource");
        pos_ += 1 + width;
        Need(pos_, length, "embedded data");
        pos_ += length;
        afterOperator = false;
        continue;
      }
      if (!IsOperator(b)) {
        char text[64];
        std::snprintf(text, sizeof text, "unknown tag 0x%02X", b);
        Fail(at, text);
      }
      // A value still waiting when an operator arrives never got its attribute id.
      if (value) Fail(valueAt, "data value without an attribute id");
      ++pos_;
      auto attr = [&](uint16_t id) -> const Value* {
        for (const auto& [aid, v] : attrs)
          if (aid == id) return &v;
        return nullptr;
      };
      std::string name = OperatorName(b);
      if (body && IsStructureOperator(b)) Fail(at, name + " inside a page body");
      if (!session && b != kBeginSession && b != kComment) Fail(at, name + " before BeginSession");
      if (!attrs.empty() && TakesNoAttributes(b)) Fail(attrsAt, name + " takes no attributes");
      // A point of the page's user space must land on the media.
      auto onMedia = [&](double x, double y, const std::string& what) {
        if (mediaWidth <= 0) return;
        double mx = 0, my = 0;
        gs.ctm.Apply(x, y, mx, my);
        constexpr double kSlack = 1;  // rounding of scaled coordinates
        if (mx < -kSlack || my < -kSlack || mx > mediaWidth + kSlack || my > mediaHeight + kSlack) {
          char text[160];
          std::snprintf(text, sizeof text, "%s drawn off the page at (%.0f, %.0f) on media of %.0f x %.0f",
                        what.c_str(), mx, my, mediaWidth, mediaHeight);
          Fail(at, text);
        }
      };
      // staleClip is set only when SetPageDefaultCTM meets a narrowed clip, and cleared by
      // SetClipToPage or SetClipReplace.
      if (IsPaintingOperator(b) && inPage && gs.staleClip)
        Fail(at, name + " with the clip of the previous page placement (SetPageDefaultCTM without SetClipToPage)");
      switch (b) {
        // unitsPerInch = UnitsPerMeasure / inches per measure. 600 with inches (Measure absent or
        // 0) gives 600, and 24 per millimetre gives 24 * 25.4 = 609.6. Without UnitsPerMeasure it
        // is 0, which leaves every page's media unknown.
        case kBeginSession: {
          if (session) Fail(at, "second BeginSession");
          session = true;
          const Value* units = attr(kAttrUnitsPerMeasure);
          const Value* measure = attr(kAttrMeasure);
          double perMeasure = units ? Element(*units, 0) : 0;
          double measureInches = 1;                                             // eInch
          if (measure && Element(*measure, 0) == 1) measureInches = 1 / 25.4;   // eMillimeter
          if (measure && Element(*measure, 0) == 2) measureInches = 1 / 254.0;  // eTenthsOfAMillimeter
          unitsPerInch = perMeasure / measureInches;
          break;
        }
        // Once ended is set, anything but whitespace or the closing UEL fails.
        case kEndSession:
          if (inPage) Fail(at, "EndSession inside a page");
          if (dataSource) Fail(at, "EndSession with the data source open");
          ended = true;
          break;
        case kOpenDataSource:
          if (dataSource) Fail(at, "OpenDataSource while the data source is open");
          dataSource = true;
          break;
        case kCloseDataSource:
          if (!dataSource) Fail(at, "CloseDataSource without OpenDataSource");
          if (inPage) Fail(at, "CloseDataSource inside a page");
          dataSource = false;
          break;
        // Each page starts with a fresh graphics state and an empty saved stack. The media size is
        // known only for a scalar MediaSize that MediaSizeInches accepts: 8.5 x 11 inches at 600
        // units gives 5100 x 6600, and an odd Orientation swaps it to 6600 x 5100.
        case kBeginPage: {
          if (inPage) Fail(at, "BeginPage inside a page");
          if (!dataSource) Fail(at, "BeginPage before OpenDataSource");
          inPage = true;
          savedStates = 0;
          gs = GraphicsState{};
          saved.clear();
          PageInfo page;
          if (const Value* source = attr(kAttrMediaSource)) page.mediaSource = static_cast<int>(FirstElement(*source));
          stream.pages.push_back(page);
          mediaWidth = mediaHeight = 0;
          const Value* size = attr(kAttrMediaSize);
          double w = 0, h = 0;
          if (size && !IsArrayType(size->type) && unitsPerInch > 0 &&
              MediaSizeInches(static_cast<unsigned>(Element(*size, 0)), w, h)) {
            const Value* orientation = attr(kAttrOrientation);
            bool landscape = orientation && (static_cast<int>(Element(*orientation, 0)) % 2 == 1);
            mediaWidth = (landscape ? h : w) * unitsPerInch;
            mediaHeight = (landscape ? w : h) * unitsPerInch;
          }
          break;
        }
        case kEndPage:
          if (!inPage) Fail(at, "EndPage without BeginPage");
          if (savedStates > 0) Fail(at, "EndPage with a graphics state still pushed");
          inPage = false;
          break;
        // Outside a page nothing is saved, and PopGS there is not checked either.
        case kPushGS:
          if (inPage) {
            ++savedStates;
            saved.push_back(gs);
          }
          break;
        case kPopGS:
          if (inPage && savedStates == 0) Fail(at, "PopGS without PushGS");
          if (inPage) {
            --savedStates;
            if (!saved.empty()) {
              gs = saved.back();
              saved.pop_back();
            }
          }
          break;
        // Comments outside a page are ignored. Inside, a Comment at depth 0 is recorded as a
        // drawing and becomes the page comment if it is the first, or a later comment otherwise.
        // One inside PushGS/PopGS goes only to insertedComments.
        case kComment:
          if (inPage) {
            PageInfo& page = stream.pages.back();
            const Value* text = attr(kAttrCommentData);
            if (text && savedStates == 0) page.drawings.push_back({false, Text(*text), Placement(gs.ctm)});
            if (text && savedStates > 0) {
              page.insertedComments.push_back(Text(*text));
            } else if (text && !page.hasComment) {
              page.comment = Text(*text);
              page.hasComment = true;
            } else if (text) {
              page.laterComments.push_back(Text(*text));
            }
          }
          break;
        // BeginStream records the name, and EndStream adds it to the defined set that ExecStream
        // checks and RemoveStream shrinks. Definitions cannot nest.
        case kBeginStream: {
          if (inStreamDef) Fail(at, "BeginStream inside a stream definition");
          const Value* n = attr(kAttrStreamName);
          if (!n) Fail(at, "BeginStream without StreamName");
          inStreamDef = true;
          streamName = Text(*n);
          break;
        }
        case kReadStream:
          if (!inStreamDef) Fail(at, "ReadStream outside a stream definition");
          break;
        case kEndStream:
          if (!inStreamDef) Fail(at, "EndStream without BeginStream");
          inStreamDef = false;
          streams.insert(streamName);
          break;
        case kExecStream: {
          const Value* n = attr(kAttrStreamName);
          if (!n) Fail(at, "ExecStream without StreamName");
          // A body cannot see the streams of the job it goes into.
          if (!body && !streams.count(Text(*n)))
            Fail(at, "ExecStream of a stream not defined before: \"" + Text(*n) + "\"");
          if (inPage) stream.pages.back().drawings.push_back({true, Text(*n), Placement(gs.ctm)});
          break;
        }
        case kRemoveStream:
          if (const Value* n = attr(kAttrStreamName)) streams.erase(Text(*n));
          break;
        // When the attribute is absent the CTM stays as it was.
        case kSetPageOrigin:
          if (const Value* origin = attr(kAttrPageOrigin)) gs.ctm.Translate(Element(*origin, 0), Element(*origin, 1));
          break;
        case kSetPageRotation:
          if (const Value* angle = attr(kAttrPageAngle)) gs.ctm.Rotate(Element(*angle, 0));
          break;
        case kSetPageScale:
          if (const Value* scale = attr(kAttrPageScale)) gs.ctm.Scale(Element(*scale, 0), Element(*scale, 1));
          break;
        // Resetting the CTM leaves a narrowed clip in place, now out of step with the new
        // placement.
        case kSetPageDefaultCTM:
          gs.ctm = Matrix{};
          if (gs.clipSet) gs.staleClip = true;
          break;
        case kSetClipToPage: gs.clipSet = gs.staleClip = false; break;
        case kSetClipReplace:
          gs.clipSet = true;
          gs.staleClip = false;
          break;
        case kSetClipIntersect:
        case kSetClipRectangle:
        case kSetPathToClip:
          // These narrow the clip there is, a stale one included.
          gs.clipSet = true;
          break;
        case kSetCursor:
          if (const Value* point = attr(kAttrPoint)) {
            if (inPage) onMedia(Element(*point, 0), Element(*point, 1), "a text position");
          }
          break;
        case kSetFont: gs.font = true; break;
        // A SetROP inside PushGS/PopGS is undone by PopGS; only the first one at depth 0 in a body
        // is recorded for the end-of-body check.
        case kSetROP:
          gs.ropSet = true;
          if (body && savedStates == 0 && !ropAt) ropAt = at;
          break;
        case kText: {
          if (!inPage) Fail(at, name + " outside a page");
          if (!gs.font) Fail(at, "Text with no current font (NoCurrentFont)");
          const Value* text = attr(kAttrTextData);
          if (text && text->count > 1 && !attr(kAttrXSpacingData))
            Fail(at, "Text of " + std::to_string(text->count) + " characters without XSpacingData");
          break;
        }
        // With a four-element BoundingBox all four corners are tested, since a rotated CTM can
        // carry any corner off the media.
        default:
          if (IsPaintingOperator(b) && !inPage) Fail(at, name + " outside a page");
          if (const Value* box = attr(kAttrBoundingBox); box && IsPaintingOperator(b) && box->count == 4) {
            double x1 = Element(*box, 0), y1 = Element(*box, 1), x2 = Element(*box, 2), y2 = Element(*box, 3);
            for (auto [x, y] : {std::pair{x1, y1}, {x2, y1}, {x1, y2}, {x2, y2}}) onMedia(x, y, name);
          }
          break;
      }
      // Every operator ends its attribute list, and afterOperator lets only the next token be
      // embedded data.
      attrs.clear();
      attrIds.clear();
      afterOperator = true;
    }
  }

  // data_, options_ and report_ refer to the caller's objects, which Check keeps alive for the
  // whole run.
  std::span<const uint8_t> data_;
  const Options& options_;
  Report& report_;
  size_t pos_ = 0;
  // Only a stream header changes it, so a body is always read as little-endian.
  bool littleEndian_ = true;
};

}  // namespace

std::vector<PageInfo> Report::AllPages() const {
  std::vector<PageInfo> pages;
  for (const auto& s : streams) pages.insert(pages.end(), s.pages.begin(), s.pages.end());
  return pages;
}

// Yields one entry per page in stream order, an empty string for a page without a comment.
std::vector<std::string> Report::Comments() const {
  std::vector<std::string> out;
  for (const auto& p : AllPages()) out.push_back(p.comment);
  return out;
}

Report Check(std::span<const uint8_t> data, const Options& options) {
  Report report;
  try {
    Checker(data, options, report).Run();
  } catch (const CheckError& e) {
    report.error = e.what();
    report.errorOffset = e.offset;
  }
  return report;
}

// Page numbers run on across streams; a body prints "body" in place of the number and media
// source.
std::string FormatReport(const Report& report) {
  std::string out;
  int pageNumber = 0;
  for (size_t s = 0; s < report.streams.size(); ++s) {
    if (s > 0) out += "stream " + std::to_string(s + 1) + "\n";
    for (const auto& page : report.streams[s].pages) {
      if (report.body) {
        out += "body";
      } else {
        out += "page " + std::to_string(++pageNumber) + " media-source=";
        out += page.mediaSource < 0 ? "-" : std::to_string(page.mediaSource);
      }
      out += " comment=";
      out += page.hasComment ? "\"" + page.comment + "\"" : "-";
      for (const auto& later : page.laterComments) out += " comment=\"" + later + "\"";
      for (const auto& inserted : page.insertedComments) out += " inserted=\"" + inserted + "\"";
      out += "\n";
    }
  }
  // Counts markers by kind in a fixed order, and any kind not listed is counted as other: kinds
  // AA, AA, FF and 42 print "2 page-start, 1 end, 1 other".
  if (!report.markers.empty()) {
    const std::pair<uint8_t, const char*> kinds[] = {{0xAA, "page-start"}, {0xFF, "end"}, {0x00, "booklet"}};
    std::string counts;
    size_t known = 0;
    for (const auto& [kind, name] : kinds) {
      size_t n = 0;
      for (const Marker& m : report.markers) n += m.kind == kind;
      known += n;
      if (n) counts += (counts.empty() ? "" : ", ") + std::to_string(n) + " " + name;
    }
    if (known < report.markers.size())
      counts += (counts.empty() ? "" : ", ") + std::to_string(report.markers.size() - known) + " other";
    out += "device markers (1B F0 10): " + counts + "\n";
  }
  // The error line comes last, after the pages gathered before the failure.
  if (!report.ok()) out += "error at offset " + std::to_string(report.errorOffset) + ": " + report.error + "\n";
  return out;
}

}  // namespace pxl
