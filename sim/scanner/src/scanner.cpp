/*
 * The simulated device behind the exported entries, one instance per process. Each entry raises
 * sequence_, reloads the configuration from sim.ini, sleeps for any configured delay, applies any
 * configured fault and ends in Finish, which writes the caller's status block and adds one line to
 * scanner.log. Data that outlasts the process, such as sheets taken, page counters, fault firings
 * and the token seed, lives in scanner.state. The open handle, reservation, window and read cursor
 * live in the object. The code requires an open handle for every command but identify, a window
 * before Start, Start before Read, and no new window while a scan is started.
 */
#include "scanner.h"

#include <cstring>

#include "sim_files.h"
#include "simscanner/test_image.h"
#include "winhost/host.h"

namespace simscanner {
namespace {

using simsupport::AppendLog;
using simsupport::BlockText;
using simsupport::Hex;
using simsupport::HexWord;
using simsupport::StateFile;

const char kLog[] = "scanner.log";
const char kState[] = "scanner.state";

std::string Num(uint64_t v) { return std::to_string(v); }

// Copies a block the caller handed over by token; nullptr when the token
// does not resolve.
const uint8_t* Resolve(uint32_t token) { return static_cast<const uint8_t*>(WhToken_ToPointer(token)); }

template <class T>
T Load(const void* p) {
  T v;
  // memcpy reads the caller's bytes at any alignment.
  memcpy(&v, p, sizeof v);
  return v;
}

// Writes the prefix of a built block into the caller's block, from offset 4
// (the caller's length stays), no further than the caller's length says.
template <class T>
void FillBlock(uint8_t* dst, const T& src) {
  const uint32_t length = Load<uint32_t>(dst);
  // A caller length of 16 against a 40-byte block writes bytes 4 to 15 only; a length of 4 or less
  // writes nothing.
  const size_t end = length < sizeof(T) ? length : sizeof(T);
  if (end > 4) memcpy(dst + 4, reinterpret_cast<const uint8_t*>(&src) + 4, end - 4);
}

void CopyText(char* dst, size_t size, const std::string& text) {
  memset(dst, 0, size);
  // Text is cut to size - 1 bytes and the rest zero-filled, so the field always ends in a zero.
  memcpy(dst, text.data(), text.size() < size ? text.size() : size - 1);
}

DeviceArea Area(uint16_t w, uint16_t h) {
  DeviceArea a{};
  a.width = w;
  a.height = h;
  return a;
}

}  // namespace

struct Scanner::Call {
  uint32_t code;
  DevStatus* status;
  std::string log;
};

int32_t Scanner::Finish(Call& call, int32_t result, uint32_t statusWord) {
  if (DevStatus* st = call.status) {
    // The caller owns the length and the transfer-ended word: only the status
    // word and the library's twelve bytes are written, and only as far as
    // the caller's length reaches.
    const uint32_t length = Load<uint32_t>(&st->length);
    // Shorter status blocks get fewer fields. A length other than sizeof(DevStatus) is still
    // served, and logged.
    if (length >= 8) memcpy(&st->status, &statusWord, 4);
    if (length >= 20) {
      // The three library words: the call's code, its sequence number and its result.
      const uint32_t own[3] = {call.code, sequence_, static_cast<uint32_t>(result)};
      memcpy(st->library, own, sizeof own);
    }
    if (length != sizeof(DevStatus)) call.log += " status_len=" + Num(length);
  } else {
    call.log += " no_status";
  }
  call.log += " result=" + Num(static_cast<uint32_t>(result)) + " status=" + HexWord(statusWord);
  // Every log line names the sim.ini keys or values that did not parse, as long as any remain.
  if (!cfg_.unknown.empty()) {
    call.log += " bad_keys=";
    for (size_t i = 0; i < cfg_.unknown.size(); ++i) call.log += (i ? "," : "") + cfg_.unknown[i];
  }
  AppendLog(kLog, call.log);
  return result;
}

bool Scanner::Fires(const Fault& fault) {
  if (!fault.set) return false;
  int fired = 0;
  {
    StateFile state(kState);
    // Firings are stored as "n|value", so a change of the key's value starts the count again. With
    // count 3 and stored "2|" plus the same value, the fault fires once more, stores 3 and then
    // stops. A count of -1 fires every time.
    const std::string key = "fired." + fault.key, stored = state.Get(key);
    const size_t bar = stored.find('|');
    if (bar != std::string::npos && stored.substr(bar + 1) == fault.raw) fired = atoi(stored.c_str());
    // A fault whose count is used up returns without writing state or logging.
    if (fault.count >= 0 && fired >= fault.count) return false;
    ++fired;
    state.Set(key, Num(static_cast<uint32_t>(fired)) + "|" + fault.raw);
  }
  AppendLog(kLog, "fault name=" + fault.key + " value=" + fault.raw + " n=" + Num(static_cast<uint32_t>(fired)));
  return true;
}

void Scanner::Delay(uint32_t code) {
  auto it = cfg_.delays.find(code);
  // The delay is per code, and 0 means none. Sleep runs inside the entries' lock, so other entries
  // wait too.
  if (it != cfg_.delays.end() && it->second) Sleep(it->second);
}

uint32_t Scanner::SheetsLeft() {
  if (!cfg_.feederPresent) return 0;
  StateFile state(kState);
  // A changed feeder_sheets value counts as a new load: the taken count starts again at 0.
  if (state.Get("feeder.loaded", "") != cfg_.feederSheets) {
    state.Set("feeder.loaded", cfg_.feederSheets);
    state.SetInt("feeder.taken", 0);
  }
  // A value atoll cannot read counts as 0 sheets.
  const long long left = atoll(cfg_.feederSheets.c_str()) - state.GetInt("feeder.taken");
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

uint8_t Scanner::ProbeBits() {
  // The adapter and paper bits are cleared from the configured extra bits, then set from the live
  // adapter and feeder state.
  uint8_t bits = cfg_.probeExtra & ~(QX_PROBE_ADAPTER_READY | QX_PROBE_FEEDER_PAPER);
  if (cfg_.adapter == Config::kReady) bits |= QX_PROBE_ADAPTER_READY;
  if (SheetsLeft() > 0) bits |= QX_PROBE_FEEDER_PAPER;
  return bits;
}

// ---- entries ---------------------------------------------------------------------

int32_t Scanner::Open(uint32_t* handleOut, uint32_t port, DevStatus* status) {
  ++sequence_;
  Call call{kEntryOpen, status, "open port=" + HexWord(port)};
  // The configuration is reloaded on every call, so a sim.ini change applies to the next call.
  cfg_ = LoadConfig();
  Delay(kEntryOpen);
  if (!status || !handleOut) return Finish(call, kBadArgument, kStatusBadBlock);
  const uint64_t now = WhClock_Now();
  // The first attempt's time is kept for the object's life and Close does not reset it. With
  // openFailMs 3000, attempts at 0, 1000 and 2500 ms fail busy and the one at 3000 ms gets
  // through.
  if (!openTried_) {
    openTried_ = true;
    firstOpenTry_ = now;
  }
  auto f = cfg_.failures.find(kEntryOpen);
  // A configured open fault is checked before the busy period and before the handle test.
  if (f != cfg_.failures.end() && Fires(f->second)) return Finish(call, kFailed, f->second.status);
  if (cfg_.openFailMs && now - firstOpenTry_ < cfg_.openFailMs) return Finish(call, kFailed, QX_STATUS_BUSY);
  if (handle_) return Finish(call, kBadSequence, kStatusSequence);  // one open at a time
  // Handles run 0x5101, 0x5102 and so on; the low byte wraps every 256 opens, and the value is
  // never 0.
  handle_ = 0x5100 + (++handlesIssued_ & 0xFF);
  *handleOut = handle_;
  openedAt_ = now;
  call.log += " h=" + HexWord(handle_);
  return Finish(call, kOk, 0);
}

int32_t Scanner::Close(uint32_t handle, DevStatus* status) {
  ++sequence_;
  Call call{kEntryClose, status, "close h=" + HexWord(handle)};
  cfg_ = LoadConfig();
  Delay(kEntryClose);
  if (!status) return Finish(call, kBadArgument, kStatusBadBlock);
  if (!handle_ || handle != handle_) return Finish(call, kBadHandle, kStatusNotOpen);
  auto f = cfg_.failures.find(kEntryClose);
  if (f != cfg_.failures.end() && Fires(f->second)) return Finish(call, kFailed, f->second.status);
  // Close drops the reservation, the window and any scan. The renderer is reset before file_
  // because it holds a pointer to that FileSource.
  handle_ = 0;
  reserved_ = windowSet_ = started_ = false;
  renderer_.reset();
  file_.reset();
  return Finish(call, kOk, 0);
}

int32_t Scanner::Unused(const char* entry) {
  // The unused entries only log and fail: no sequence number, configuration or status block.
  AppendLog(kLog, std::string("unused entry=") + entry);
  return kFailed;
}

int32_t Scanner::Command(uint32_t handle, uint32_t code, void* in, void* out, DevStatus* status) {
  ++sequence_;
  Call call{code, status, "cmd h=" + HexWord(handle) + " code=" + HexWord(code) + " name=" + CommandName(code)};
  cfg_ = LoadConfig();
  Delay(code);
  if (!status) return Finish(call, kBadArgument, kStatusBadBlock);
  // Identification works before the device is opened, with handle 0.
  if (code != QX_CMD_IDENTIFY && (!handle_ || handle != handle_)) return Finish(call, kBadHandle, kStatusNotOpen);
  auto f = cfg_.failures.find(code);
  // Faults for a command are checked only after the handle test passes.
  if (f != cfg_.failures.end() && Fires(f->second)) return Finish(call, kFailed, f->second.status);
  switch (code) {
    case QX_CMD_RESERVE: return Reserve(call, out);
    case QX_CMD_WAIT: return Wait(call, in);
    case QX_CMD_DESCRIPTOR: return Descriptor(call, out);
    case QX_CMD_SCAN_SIZE: return ScanSize(call, in, out);
    case QX_CMD_SET_WINDOW: return SetWindow(call, in);
    case QX_CMD_START: return Start(call);
    case QX_CMD_END: return End(call, in);
    case QX_CMD_RELEASE: return Release(call, in);
    case QX_CMD_IDENTIFY: return Identify(call, out);
    default: return Finish(call, kFailed, kStatusUnknownCommand);
  }
}

// ---- commands --------------------------------------------------------------------

int32_t Scanner::Reserve(Call& call, void* out) {
  if (!out) return Finish(call, kBadArgument, kStatusBadBlock);
  {
    StateFile state(kState);
    // The seed is kept in the state file, so tokens change across processes. The step is the
    // common C rand generator, wrapping modulo 2^32.
    uint32_t seed = static_cast<uint32_t>(state.GetInt("token.seed", 0x2545F491));
    seed = seed * 1103515245u + 12345u;
    state.SetInt("token.seed", seed);
    // The shift and the set low bit make every token odd, and so never 0.
    token_ = (seed >> 4) | 1u;
  }
  reserved_ = true;
  memcpy(out, &token_, 4);
  call.log += " token=" + HexWord(token_);
  return Finish(call, kOk, 0);
}

int32_t Scanner::Release(Call& call, const void* in) {
  if (!in) return Finish(call, kBadArgument, kStatusBadBlock);
  const uint32_t token = Load<uint32_t>(in);
  call.log += " in=" + HexWord(token);
  // A wrong token, or a release without a reservation, fails with status 0.
  if (!reserved_ || token != token_) return Finish(call, kFailed, 0);
  reserved_ = false;
  return Finish(call, kOk, 0);
}

int32_t Scanner::Wait(Call& call, const void* in) {
  if (!in) return Finish(call, kBadArgument, kStatusBadBlock);
  call.log += " in=" + Num(Load<uint32_t>(in));
  // Waits fail busy until warmupMs after the last successful open: with warmup 2000 and an open at
  // 10000, a wait at 11500 is busy and one at 12000 succeeds.
  if (cfg_.warmupMs && WhClock_Now() - openedAt_ < cfg_.warmupMs) return Finish(call, kFailed, QX_STATUS_BUSY);
  return Finish(call, kOk, 0);
}

int32_t Scanner::Descriptor(Call& call, void* out) {
  if (!out) return Finish(call, kBadArgument, kStatusBadBlock);
  const DeviceInfo root = Load<DeviceInfo>(out);
  if (root.length != sizeof(DeviceInfo)) return Finish(call, kBadArgument, kStatusBadBlock);
  const uint32_t tokens[5] = {root.inquiry, root.caps, root.areas, root.blockD, root.blockE};
  uint8_t* blocks[5];
  for (int i = 0; i < 5; ++i) {
    // A zero token means the caller does not want that block. A nonzero token that does not
    // resolve fails the whole call before any block is written.
    blocks[i] = tokens[i] ? const_cast<uint8_t*>(Resolve(tokens[i])) : nullptr;
    if (tokens[i] && !blocks[i]) return Finish(call, kBadArgument, kStatusBadBlock);
  }

  DeviceInquiry a{};
  a.length = sizeof a;
  CopyText(a.vendor, sizeof a.vendor, cfg_.vendor);
  CopyText(a.product, sizeof a.product, cfg_.product);
  CopyText(a.revision, sizeof a.revision, cfg_.revision);

  DeviceCaps b{};
  b.length = sizeof b;
  b.maxResolution = cfg_.maxDpi;
  b.reserved6 = 1;
  b.previewDpiCap = cfg_.previewDpiCap;
  b.opticalResolution = cfg_.opticalDpi;
  b.outputDepthFlags = cfg_.outputDepthFlags;
  b.lensCount = cfg_.lenses;
  b.probeBits = ProbeBits();
  b.lens1WidthLimit = cfg_.lens1Limit[0];
  b.lens1HeightLimit = cfg_.lens1Limit[1];
  b.areaWidth = cfg_.area.width;
  b.areaHeight = cfg_.area.height;
  b.lens2WidthLimit = cfg_.lens2Limit[0];
  b.lens2HeightLimit = cfg_.lens2Limit[1];
  b.lens2OriginX = cfg_.lens2Origin[0];
  b.lens2OriginY = cfg_.lens2Origin[1];
  b.lens2AreaWidth = cfg_.lens2Area.width;
  b.lens2AreaHeight = cfg_.lens2Area.height;
  b.colorBits = cfg_.colorBits;
  b.gammaFlags = cfg_.gammaFlags;
  b.inputDepthBits = cfg_.inputDepthBits;
  b.reserved45[2] = 1;  // +47
  b.optionBits = cfg_.optionBits;
  uint8_t* raw = reinterpret_cast<uint8_t*>(&b);
  // The raw overrides are applied last, so they win over the named fields above.
  for (const auto& [off, v] : cfg_.caps8) raw[off] = v;
  for (const auto& [off, v] : cfg_.caps16) memcpy(raw + off, &v, 2);

  DeviceAreas c{};
  c.length = sizeof c;
  c.other = c.otherHighLens = Area(cfg_.transparencyArea.width, cfg_.transparencyArea.height);
  c.feeder = c.feederHighLens = Area(cfg_.feederArea.width, cfg_.feederArea.height);

  DeviceBlockD d{};
  d.length = sizeof d;
  d.data[0] = 1;    // +4
  d.data[1] = 1;    // +5
  d.data[2] = 127;  // +6, u16
  d.data[5] = 3;    // +9

  DeviceBlockE e{};
  e.length = sizeof e;
  CopyText(e.version, sizeof e.version, cfg_.firmware);

  // Each block is written only as far as its own length field reaches.
  if (blocks[0]) FillBlock(blocks[0], a);
  if (blocks[1]) FillBlock(blocks[1], b);
  if (blocks[2]) FillBlock(blocks[2], c);
  if (blocks[3]) FillBlock(blocks[3], d);
  if (blocks[4]) FillBlock(blocks[4], e);
  // The caps hex is of block B after the overrides.
  call.log += " probe=" + HexWord(b.probeBits) + " sheets=" + Num(SheetsLeft()) + " caps=" + Hex(raw, sizeof b);
  return Finish(call, kOk, 0);
}

int32_t Scanner::ScanSize(Call& call, const void* in, void* out) {
  if (!in || !out) return Finish(call, kBadArgument, kStatusBadBlock);
  const ScanSizeRequest r = Load<ScanSizeRequest>(in);
  call.log += " in=" + Hex(reinterpret_cast<const uint8_t*>(&r), sizeof r);
  if (r.length != sizeof r) return Finish(call, kBadArgument, kStatusBadBlock);
  // The reply is what a window with these fields delivers per pass.
  ScanWindowBlock asWindow{};
  asWindow.colorMode = r.colorMode;
  asWindow.bitsPerSample = r.bitsPerSample;
  asWindow.xResolution = r.xResolution;
  asWindow.yResolution = r.yResolution;
  asWindow.left = r.left;
  asWindow.top = r.top;
  asWindow.right = r.right;
  asWindow.bottom = r.bottom;
  WindowSpec spec;
  std::string why;
  if (!MakeWindow(asWindow, cfg_.opticalDpi, spec, why)) {
    call.log += " refused=\"" + why + "\"";
    return Finish(call, kFailed, kStatusBadBlock);
  }
  ScanSizeReply reply{spec.pixels, r.bitsPerSample, spec.lineBytes, spec.lines};
  memcpy(out, &reply, sizeof reply);
  call.log +=
      " pixels=" + Num(reply.pixelsPerLine) + " bytes=" + Num(reply.bytesPerLine) + " lines=" + Num(reply.lines);
  return Finish(call, kOk, 0);
}

int32_t Scanner::SetWindow(Call& call, const void* in) {
  if (!in) return Finish(call, kBadArgument, kStatusBadBlock);
  const WindowRoot root = Load<WindowRoot>(in);
  call.log += " root=" + Hex(reinterpret_cast<const uint8_t*>(&root), sizeof root);
  auto refuse = [&](const std::string& why) {
    call.log += " refused=\"" + why + "\"";
    return Finish(call, kFailed, kStatusBadBlock);
  };
  // A scan in progress is refused before any block is read, with a sequence error.
  if (started_) {
    call.log += " refused=\"scan in progress\"";
    return Finish(call, kBadSequence, kStatusSequence);
  }
  if (root.length != sizeof root) return refuse("root length");
  const uint8_t* wp = Resolve(root.window);
  if (!wp) return refuse("no window block");
  const ScanWindowBlock w = Load<ScanWindowBlock>(wp);
  call.log += " window=" + Hex(wp, sizeof w);
  if (w.length != sizeof w) return refuse("window length");

  ScanOptionsBlock o{};
  ScanFileBlock fb{};
  bool haveFile = false;
  if (root.options) {
    const uint8_t* op = Resolve(root.options);
    if (!op) return refuse("options token");
    o = Load<ScanOptionsBlock>(op);
    call.log += " options=" + Hex(op, sizeof o);
    if (o.length != sizeof o) return refuse("options length");
    if (o.fileBlock) {
      const uint8_t* fp = Resolve(o.fileBlock);
      if (!fp) return refuse("file block token");
      fb = Load<ScanFileBlock>(fp);
      call.log += " fileblock=" + Hex(fp, sizeof fb);
      if (fb.length != sizeof fb) return refuse("file block length");
      haveFile = true;
    }
  }

  GammaTables gamma;
  if (root.gamma) {
    const uint8_t* gp = Resolve(root.gamma);
    if (!gp) return refuse("gamma token");
    GammaBlock gh = Load<GammaBlock>(gp);
    size_t need = 8;
    // need counts the tables only for a header within range. Otherwise it stays 8, and ReadGamma
    // then refuses the header.
    if (gh.tableCount <= 3 && gh.inputBits <= 12)
      need += size_t{gh.tableCount} * (size_t{1} << gh.inputBits) * (gh.outputBits > 8 ? 2 : 1);
    // The gamma block is a global block: never read past its end.
    size_t available = need;
    // GlobalSize bounds the read when the pointer belongs to a global block; otherwise the
    // computed need is used as is.
    if (HGLOBAL h = GlobalHandle(gp)) available = GlobalSize(h);
    std::string why;
    if (!ReadGamma(gp, available < need ? available : need, gamma, why)) return refuse(why);
    call.log += " gamma=" + BlockText(gp, need < available ? need : available, 64);
  }

  WindowSpec spec;
  std::string why;
  if (!MakeWindow(w, cfg_.opticalDpi, spec, why)) return refuse(why);
  std::unique_ptr<FileSource> file;
  // imageSource 1 scans from the file named in the options' file block, so that block must be
  // present.
  if (w.imageSource == 1) {
    if (!haveFile) return refuse("image from file without a file block");
    file = std::make_unique<FileSource>();
    if (!file->Open(static_cast<HFILE>(fb.file), why)) return refuse(why);
  }

  // Every refusal comes before this point, so a refused window leaves the previous window and
  // renderer in place.
  window_ = spec;
  gamma_ = std::move(gamma);
  file_ = std::move(file);
  // The window's lines, kept for every scan of this window.
  renderer_ = std::make_unique<LineRenderer>(window_, gamma_, file_.get());
  windowSet_ = true;
  char decoded[400];
  snprintf(decoded, sizeof decoded,
           " mode=%u channel=0x%x bits=%u dpi=%u,%u rect=%u,%u,%u,%u threshold=%u levels=%u,%u,%u,%u,%u,%u,%u,%u "
           "quality=%u src=%u imagesource=%u next=%u filter=%u amount=%u ruling=%u pw=%u file=%u "
           "gamma=%zu,%d,%d pixels=%u lines=%u bytes=%u",
           w.colorMode, w.channel, w.bitsPerSample, w.xResolution, w.yResolution, w.left, w.top, w.right, w.bottom,
           w.threshold, w.levels[0], w.levels[1], w.levels[2], w.levels[3], w.levels[4], w.levels[5], w.levels[6],
           w.levels[7], w.quality, w.source, w.imageSource, w.nextTop, o.filter, o.unsharpAmount, o.screenRuling,
           o.prescanWidth, haveFile ? fb.file : 0, gamma_.tables.size(), gamma_.inputBits, gamma_.outputBits,
           spec.pixels, spec.lines, spec.lineBytes);
  call.log += decoded;
  return Finish(call, kOk, 0);
}

int32_t Scanner::Start(Call& call) {
  if (!windowSet_ || started_) return Finish(call, kBadSequence, kStatusSequence);
  sheet_ = 0;
  emptyPass_ = false;
  // Feeder scans from a file take no sheets.
  if (window_.block.source == QX_SOURCE_FEEDER && !file_) {
    const uint32_t left = SheetsLeft();
    if (left == 0) {
      // With an empty feeder the scan still starts, but reads deliver 0 bytes and End counts no
      // page.
      emptyPass_ = true;
      call.log += " feeder=empty";
    } else {
      StateFile state(kState);
      // Sheets are numbered from 1, so taken 2 gives sheet 3. sheet_ 0 means no sheet and also
      // serves as the pattern shift in Line.
      sheet_ = static_cast<uint32_t>(state.GetInt("feeder.taken")) + 1;
      call.log += " sheet=" + Num(sheet_) + " left=" + Num(left);
    }
  }
  started_ = true;
  cursor_ = 0;
  lineIndex_ = -1;
  line_ = nullptr;
  return Finish(call, kOk, 0);
}

int32_t Scanner::End(Call& call, const void* in) {
  if (!in) return Finish(call, kBadArgument, kStatusBadBlock);
  const uint8_t endByte = Load<uint8_t>(in);
  call.log += " in=" + HexWord(endByte);
  if (started_) {
    call.log += " delivered=" + Num(cursor_);
    // A three-pass scan keeps its sheet (and counts as one page) until its
    // last, blue pass ends or the scan is abandoned.
    const ScanWindowBlock& w = window_.block;
    // For a three-pass scan, the red pass ending with byte 0 keeps the sheet; the blue pass, or
    // any pass ending with 0xFF, completes the page.
    const bool pageDone = w.colorMode != QX_MODE_COLOR_3PASS || w.channel == QX_CHANNEL_BLUE || endByte == 0xFF;
    if (pageDone && !emptyPass_) {
      StateFile state(kState);
      const char* counter = w.source == QX_SOURCE_FEEDER    ? "count.feeder"
                            : w.source == QX_SOURCE_FLATBED ? "count.flatbed"
                                                            : "count.transparency";
      // Scans from a file add no page count, and sheet_ is 0 for them.
      if (!file_) state.SetInt(counter, state.GetInt(counter) + 1);
      if (sheet_) {
        state.SetInt("feeder.taken", state.GetInt("feeder.taken") + 1);
        const long long left = atoll(cfg_.feederSheets.c_str()) - state.GetInt("feeder.taken");
        call.log += " sheet_taken left=" + Num(left > 0 ? static_cast<uint64_t>(left) : 0);
      }
    }
    // End without a started scan still succeeds, with nothing counted.
    started_ = false;
  }
  return Finish(call, kOk, 0);
}

int32_t Scanner::Identify(Call& call, void* out) {
  if (!out) return Finish(call, kBadArgument, kStatusBadBlock);
  IdentifyReply reply{};
  CopyText(reply.driver, sizeof reply.driver, cfg_.identifyDriver);
  CopyText(reply.interfaceName, sizeof reply.interfaceName, cfg_.identifyInterface);
  // The whole reply is copied, so the caller's block must hold at least sizeof(IdentifyReply)
  // bytes.
  memcpy(out, &reply, sizeof reply);
  call.log += " driver=" + cfg_.identifyDriver + " interface=" + cfg_.identifyInterface;
  return Finish(call, kOk, 0);
}

// ---- image data ------------------------------------------------------------------

int32_t Scanner::Read(uint32_t handle, void* buffer, uint32_t length, uint32_t* bytesRead, DevStatus* status) {
  ++sequence_;
  Call call{kEntryRead, status, "read h=" + HexWord(handle) + " len=" + Num(length)};
  cfg_ = LoadConfig();
  Delay(kEntryRead);
  // Zeroed first, so every failure below reports 0 bytes except the unreadable-file case.
  if (bytesRead) *bytesRead = 0;
  // A null buffer is accepted only with length 0.
  if (!status || !bytesRead || (!buffer && length)) return Finish(call, kBadArgument, kStatusBadBlock);
  if (!handle_ || handle != handle_) return Finish(call, kBadHandle, kStatusNotOpen);
  auto f = cfg_.failures.find(kEntryRead);
  if (f != cfg_.failures.end() && Fires(f->second)) return Finish(call, kFailed, f->second.status);
  if (!started_) return Finish(call, kBadSequence, kStatusSequence);
  if (emptyPass_) {
    call.log += " got=0 feeder=empty";
    return Finish(call, kOk, 0);
  }

  const uint64_t lineBytes = window_.lineBytes, total = lineBytes * window_.lines;
  // n is what remains of the window, cut to the caller's length. Once all bytes are delivered,
  // reads succeed with 0.
  uint64_t n = total - cursor_;
  if (n > length) n = length;
  auto reaches = [&](const Fault& fault) {
    const uint64_t at = uint64_t{fault.line} * lineBytes;
    // A line fault reaches this read when its line's first byte falls inside [cursor_, cursor_ +
    // n).
    return fault.set && fault.line < window_.lines && cursor_ <= at && at < cursor_ + n;
  };
  if (reaches(cfg_.readFail) && Fires(cfg_.readFail)) return Finish(call, kFailed, cfg_.readFail.status);
  if (reaches(cfg_.readShort) && Fires(cfg_.readShort)) n = uint64_t{cfg_.readShort.line} * lineBytes - cursor_;

  uint8_t* dst = static_cast<uint8_t*>(buffer);
  // Copies across line boundaries, asking the renderer for each line once as the cursor enters it.
  for (uint64_t done = 0; done < n;) {
    const uint64_t index = cursor_ / lineBytes, offset = cursor_ % lineBytes;
    // lineIndex_ is -1 after Start, which forces the first render. line_ is valid only until the
    // next Line call.
    if (lineIndex_ != static_cast<int64_t>(index)) {
      line_ = renderer_->Line(static_cast<uint32_t>(index), sheet_);
      if (!line_) {
        call.log += " got=" + Num(done) + " refused=\"file unreadable\"";
        *bytesRead = static_cast<uint32_t>(done);
        return Finish(call, kFailed, kStatusBadBlock);
      }
      lineIndex_ = static_cast<int64_t>(index);
    }
    uint64_t take = lineBytes - offset;
    if (take > n - done) take = n - done;
    memcpy(dst + done, line_ + offset, take);
    done += take;
    cursor_ += take;
  }
  *bytesRead = static_cast<uint32_t>(n);
  call.log += " got=" + Num(n) + " at=" + Num(cursor_ - n);
  return Finish(call, kOk, 0);
}

Scanner& Device() {
  // A function-local static: one device per process, built on the first entry call.
  static Scanner device;
  return device;
}

}  // namespace simscanner
