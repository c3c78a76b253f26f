// FELDROS.DLL: `FileFormat` begins an image file (op 1), places strips on it
// (op 2) and writes the file through the caller's handle (op 3).
//
// Configured by the [feldros] section of the root's sim.ini:
//   op1_fail = 1     op 1 fails
//   op2_fail = k     the k-th strip of every file fails
//   op3_fail = 1     op 3 fails (nothing is written)
// Every call is logged to <root>/sim/feldros.log.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "image.h"
#include "sim_files.h"
#include "feldros.h"
#include "winhost/token.h"

namespace {

// The file under the sim folder that every call appends to.
const char kLog[] = "feldros.log";

// One file between op 1 and op 3. strips counts the strips placed on it, but only while op2_fail
// is set.
struct Open {
  feldros::Image image;
  uint32_t strips = 0;
};
// FileFormat holds this lock for its whole call, so g_open and the log change one call at a time.
std::mutex g_mutex;
// Keyed by the caller's file handle. A second op 1 on the same handle replaces the earlier image.
std::map<HFILE, std::unique_ptr<Open>> g_open;

// Reads sim.ini again on each call, so a change takes effect on the next op. A missing or
// unparsable key gives 0, which turns the fault off.
long long Key(const char* name) {
  auto keys = simsupport::ReadSimSection("feldros");
  long long v = 0;
  auto it = keys.find(name);
  if (it != keys.end() && !simsupport::ParseNumber(it->second, v)) v = 0;
  return v;
}

// Each return path logs its line with the result; a fault path also logs a fault line first.
int32_t Done(const std::string& line, int32_t result) {
  simsupport::AppendLog(kLog, line + " result=" + std::to_string(result));
  return result;
}

// The RGBQUADs of a global block, at most `count` and no further than the block reaches.
std::vector<feldros::Rgb> ReadPalette(uint32_t token, uint32_t count) {
  std::vector<feldros::Rgb> palette;
  // Each entry is four bytes, B, G and R followed by one unused byte, and is turned into R, G, B.
  // When GlobalHandle finds the block, its size limits the count as well: a 512-byte block gives
  // at most 128 entries.
  const uint8_t* p = static_cast<const uint8_t*>(WhToken_ToPointer(token));
  if (!p || count == 0) return palette;
  if (count > 256) count = 256;
  if (HGLOBAL h = GlobalHandle(p)) {
    const SIZE_T fits = GlobalSize(h) / 4;
    if (fits < count) count = static_cast<uint32_t>(fits);
  }
  for (uint32_t i = 0; i < count; ++i) palette.push_back({p[4 * i + 2], p[4 * i + 1], p[4 * i]});
  return palette;
}

int32_t Begin(HFILE file, const void* params) {
  if (!params) return Done("begin no_record", 1);
  FeldrosBegin r;
  // Copying the record out means params needs no particular alignment.
  memcpy(&r, params, sizeof r);
  char line[256];
  snprintf(line, sizeof line, "begin file=%d type=%u w=%u h=%u pt=%d bpp=%u bps=%u dpi=%u,%u q=%u pal=%u orient=%u",
           file, r.fileType, r.width, r.length, r.pixelType, r.bitsPerPixel, r.bitsPerSample, r.xResolution,
           r.yResolution, r.jpegQuality, r.paletteCount, r.orientation);
  if (Key("op1_fail")) {
    simsupport::AppendLog(kLog, "fault name=op1_fail");
    return Done(line, 1);
  }
  auto open = std::make_unique<Open>();
  std::string why;
  // A refused image is not registered, so its strips and its op 3 are refused as not begun.
  if (!open->image.Begin(r, ReadPalette(r.palette, r.paletteCount), why))
    return Done(std::string(line) + " refused=\"" + why + "\"", 1);
  g_open[file] = std::move(open);
  return Done(line, 0);
}

int32_t Strip(HFILE file, const void* params) {
  if (!params) return Done("strip no_record", 1);
  FeldrosStrip s;
  memcpy(&s, params, sizeof s);
  char line[200];
  snprintf(line, sizeof line, "strip file=%d x=%u y=%u bytes=%u bpr=%u orient=%u", file, s.xOffset, s.yOffset,
           s.bytesWritten, s.bytesPerRow, s.orientation);
  auto it = g_open.find(file);
  if (it == g_open.end()) return Done(std::string(line) + " refused=\"not begun\"", 1);
  Open& open = *it->second;
  const long long failAt = Key("op2_fail");
  // Counting starts at 1 for each file. With op2_fail = 3, the third strip fails and later strips
  // are placed.
  if (failAt > 0 && ++open.strips == failAt) {
    simsupport::AppendLog(kLog, "fault name=op2_fail");
    return Done(line, 1);
  }
  if (s.bytesPerRow == 0) return Done(std::string(line) + " refused=\"no row size\"", 1);
  // Partial rows are ignored: 1000 bytes at 300 per row are 3 rows. A strip shorter than one row
  // succeeds without placing anything.
  const uint32_t rows = s.bytesWritten / s.bytesPerRow;
  if (rows == 0) return Done(line, 0);
  const uint8_t* data = static_cast<const uint8_t*>(WhToken_ToPointer(s.data));
  if (!data) return Done(std::string(line) + " refused=\"no data\"", 1);
  std::string why;
  if (!open.image.Place(s.xOffset, s.yOffset, data, rows, s.bytesPerRow, why))
    return Done(std::string(line) + " refused=\"" + why + "\"", 1);
  return Done(line, 0);
}

int32_t Finish(HFILE file) {
  std::string line = "finish file=" + std::to_string(file);
  auto it = g_open.find(file);
  if (it == g_open.end()) return Done(line + " refused=\"not begun\"", 1);
  // The entry is removed before any check, so op 3 ends the file even when it fails.
  std::unique_ptr<Open> open = std::move(it->second);
  g_open.erase(it);
  if (Key("op3_fail")) {
    simsupport::AppendLog(kLog, "fault name=op3_fail");
    return Done(line, 1);
  }
  std::vector<uint8_t> bytes;
  std::string why;
  if (!open->image.Encode(bytes, why)) return Done(line + " refused=\"" + why + "\"", 1);
  // _llseek returns the new offset, so any value other than 0 means the write cannot start at the
  // file's beginning.
  if (_llseek(file, 0, 0) != 0) return Done(line + " refused=\"seek\"", 1);
  for (size_t done = 0; done < bytes.size();) {
    // Writes in chunks of at most 1 MiB. A short write fails the call after part of the file has
    // already been written.
    const size_t chunk = bytes.size() - done < (1u << 20) ? bytes.size() - done : (1u << 20);
    const UINT put = _lwrite(file, reinterpret_cast<const char*>(bytes.data() + done), static_cast<UINT>(chunk));
    if (put != chunk) return Done(line + " refused=\"write\"", 1);
    done += chunk;
  }
  return Done(line + " bytes=" + std::to_string(bytes.size()), 0);
}

}  // namespace

WH_BEGIN_C

WH_EXPORT int32_t WINAPI FileFormat(uint32_t op, HFILE file, void* params) {
  std::lock_guard<std::mutex> lock(g_mutex);
  try {
    switch (op) {
      case FELDROS_OP_BEGIN: return Begin(file, params);
      case FELDROS_OP_STRIP: return Strip(file, params);
      case FELDROS_OP_FINISH: return Finish(file);
      default: return Done("op=" + std::to_string(op), 1);
    }
  } catch (...) {  // no exception leaves the entry: an allocation that fails is a failed call
    // Dropping the handle's image means later strips on it are refused as not begun.
    g_open.erase(file);
    return 1;
  }
}

WH_END_C
