// The simulated flatbed scanner with document feeder and transparency
// adapter behind the BRONVIK entries. One instance per process; what must
// outlive a process (feeder sheets, counters, fault firings) is kept in
// <root>/sim/scanner.state, every call is logged to <root>/sim/scanner.log.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "config.h"
#include "imaging.h"
#include "bronvik.h"

namespace simscanner {

// Results of the entries: 0 success, anything else a failure.
enum Result : int32_t { kOk = 0, kFailed = 1, kBadArgument = 2, kBadHandle = 3, kBadSequence = 4 };

// Status words of the simulator's own refusals (they carry no message).
inline constexpr uint32_t kStatusBadBlock = 0x0100, kStatusSequence = 0x0200, kStatusUnknownCommand = 0x0300,
                          kStatusNotOpen = 0x0400;

class Scanner {
 public:
  int32_t Open(uint32_t* handleOut, uint32_t port, DevStatus* status);
  int32_t Close(uint32_t handle, DevStatus* status);
  int32_t Command(uint32_t handle, uint32_t code, void* in, void* out, DevStatus* status);
  int32_t Read(uint32_t handle, void* buffer, uint32_t length, uint32_t* bytesRead, DevStatus* status);
  int32_t Unused(const char* entry);

 private:
  struct Call;  // one entry call: its log line and its status block
  int32_t Finish(Call& call, int32_t result, uint32_t statusWord);
  bool Fires(const Fault& fault);
  void Delay(uint32_t code);

  int32_t Reserve(Call& call, void* out);
  int32_t Release(Call& call, const void* in);
  int32_t Wait(Call& call, const void* in);
  int32_t Descriptor(Call& call, void* out);
  int32_t ScanSize(Call& call, const void* in, void* out);
  int32_t SetWindow(Call& call, const void* in);
  int32_t Start(Call& call);
  int32_t End(Call& call, const void* in);
  int32_t Identify(Call& call, void* out);

  uint32_t SheetsLeft();  // the feeder, reloaded when its sim.ini value changed
  uint8_t ProbeBits();

  Config cfg_;
  uint32_t sequence_ = 0;
  uint32_t handle_ = 0, handlesIssued_ = 0;
  bool openTried_ = false;
  uint64_t firstOpenTry_ = 0, openedAt_ = 0;
  bool reserved_ = false;
  uint32_t token_ = 0;

  // The programmed window and the scan in progress.
  bool windowSet_ = false, started_ = false;
  WindowSpec window_;
  GammaTables gamma_;
  std::unique_ptr<FileSource> file_;
  uint32_t sheet_ = 0;                      // feeder sheet being scanned (1-based), 0 none
  bool emptyPass_ = false;                  // the feeder had no sheet at start
  uint64_t cursor_ = 0;                     // bytes of the pass delivered
  std::unique_ptr<LineRenderer> renderer_;  // the lines of the programmed window
  const uint8_t* line_ = nullptr;           // line lineIndex_ of the scan, from renderer_
  int64_t lineIndex_ = -1;
};

Scanner& Device();

}  // namespace simscanner
