// Replays as plans: what goes to the printer, in order, worked out from the
// page table and the settings alone, then played from the spool file.
#pragma once

#include "local_alloc.h"
#include "spl_job.h"

struct ReplayStep {
  enum Kind {
    kRange,  // a byte range of the spool file
    kPrefixA,
    kPrefixB,
    kBytes,            // bytes of the plan's own pool (snippets, operators)
    kEmptyWrite,       // a WritePrinter call of 0 bytes
    kSplit,            // end the spooler document, ask for the sheets, start the next
    kInstructionPage,  // the driver's ready-made instruction file
  } kind;
  DWORD offset;  // kRange: in the spool file; kBytes: in the pool
  DWORD length;
};

struct ReplayPlan {
  // The header's last 8 bytes are the side prefixes: read them into the job.
  bool readsPrefixes = false;
  KvVector<ReplayStep> steps;
  KvVector<BYTE> pool;
  // Steps [passFrom, passTo) are played `passes` times: the copies the
  // library makes repeat one pass, so that a plan holds a job's pages once
  // whatever the number of copies.
  size_t passFrom = 0, passTo = 0;
  int passes = 1;
};

// Calls `play` with every step of the plan in the order it is played.
template <class Play>
void ForEachStep(const ReplayPlan& plan, Play play) {
  for (size_t i = 0; i < plan.passFrom; ++i) play(plan.steps[i]);
  for (int pass = 0; pass < plan.passes; ++pass)
    for (size_t i = plan.passFrom; i < plan.passTo; ++i) play(plan.steps[i]);
  for (size_t i = plan.passTo; i < plan.steps.size(); ++i) play(plan.steps[i]);
}

class PlanBuilder {
 public:
  explicit PlanBuilder(const FileInfo& info) : info_(info) {}

  void Range(DWORD from, DWORD to) {
    if (to > from) plan_.steps.push_back({ReplayStep::kRange, from, to - from});
  }
  void Header() { Range(0, info_.dwPage[0]); }
  // The header without the two side prefixes, which it reads instead.
  void HeaderWithoutPrefixes() {
    plan_.readsPrefixes = true;
    Range(0, info_.dwPage[0] - 8);
  }
  void Page(INT k) { Range(info_.dwPage[k - 1], info_.dwPage[k]); }
  void Trailer() { Range(info_.dwPage[info_.iTotalPage], info_.dwCount); }
  void PrefixA() { Add(ReplayStep::kPrefixA); }
  void PrefixB() { Add(ReplayStep::kPrefixB); }
  void Bytes(const BYTE* data, DWORD length) {
    if (length == 0) return;
    plan_.steps.push_back({ReplayStep::kBytes, static_cast<DWORD>(plan_.pool.size()), length});
    plan_.pool.insert(plan_.pool.end(), data, data + length);
  }
  void EmptyWrite() { Add(ReplayStep::kEmptyWrite); }
  void Split() { Add(ReplayStep::kSplit); }
  void InstructionPage() { Add(ReplayStep::kInstructionPage); }
  // The steps added between the two calls make one pass, played `times`
  // times (none for 0 or less).
  void BeginPass() { plan_.passFrom = plan_.steps.size(); }
  void EndPass(int times) {
    plan_.passTo = plan_.steps.size();
    plan_.passes = times > 0 ? times : 0;
  }
  ReplayPlan Take() { return std::move(plan_); }

 private:
  void Add(ReplayStep::Kind kind) { plan_.steps.push_back({kind, 0, 0}); }
  const FileInfo& info_;
  ReplayPlan plan_;
};

// The settings a replay reads.
struct ReplaySettings {
  WORD pageOrder = 0;
  WORD collate = 0;
  WORD deviceCopies = 0;
  SHORT copies = 1;
  WORD firstSheetVariant = 0;
  WORD bookletKind = 0;
  SHORT ohpInterleave = 0;
  WORD bSheetFirst = 0;
  bool backwards = false;  // JF_PAGEORDER set for the transparency interleave
  SHORT instructionPage = 0;
  WORD secondPassOrder = 0;
  WORD bookletBinding = 0;
  WORD overlayMode = 0;
  WORD bookletOrder = 0;  // from the driver INI file, not the settings block
};
ReplaySettings ReplaySettingsOf(const PrivateDevMode& dm, DWORD dwFlags);

// No page recorded, or (with `prefixes`) a header too short to hold the side
// prefixes: the plan that sends the spool file as header and trailer only.
bool Degenerate(const FileInfo& info, bool prefixes, ReplayPlan& out);

// The table must cover the spool file (PageTableCoversFile).
ReplayPlan PlanReverseCollate(const FileInfo& info, const ReplaySettings& s);
ReplayPlan PlanCollate(const FileInfo& info, const ReplaySettings& s);
ReplayPlan PlanOhp(const FileInfo& info, const ReplaySettings& s);
ReplayPlan PlanManualDuplex(const FileInfo& info, const ReplaySettings& s);
// The booklet plans read the snippets and the orientation table of booklet_info.
ReplayPlan PlanBooklet(const FileInfo& info, const ReplaySettings& s);
// Adds side `side` of a booklet of `total` page positions.
void SendBookletPageData(PlanBuilder& b, const FileInfo& info, const ReplaySettings& s, INT side, INT total);
ReplayPlan PlanDeviceBooklet(const FileInfo& info, const ReplaySettings& s);

// Plays a plan to the printer in PRINT_BUF_SIZE pieces through one buffer;
// FALSE when the buffer cannot be had.
BOOL PlayPlan(SplJobData* pData, HANDLE hPrinter, const ReplayPlan& plan);

// The replays at end of document.
BOOL DoReverseCollatePrn(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
BOOL DoCollatePrinting(SplJobData* pData, HANDLE hPrinter);
void DoOhpPrinting(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags);
// The spool file exists and its page table covers it.
bool SpoolFileReadable(SplJobData* pData);

// ---- a replay that cannot be done ----
// When the page table does not cover the spool file (no end marker, a failed
// file write), the job is not dropped: the captured pages print once, in the
// order they came, and a message says so.
constexpr char kAsCapturedMessage[] =
    "The pages could not be printed in the order the job asks for: they are printed as they came.";
// The pages of a spool file of `fileSize` bytes that the table can still
// tell: those whose start lies in the file in order; none when the file is
// not as long as the table says (its offsets are then of no use). When no
// end marker recorded the last page's end, the page ends where the job's
// last end-of-page call found the file (`lastPageEnd`, 0 for none after the
// last page's start), so that the trailer stays apart from it; without that
// either, the page runs to the end of the file.
FileInfo CapturedPages(const FileInfo& info, DWORD fileSize, DWORD lastPageEnd = 0);
// The whole file once; with `prefixes` the header's side prefixes are read
// and the first side's prefix opens the first page.
ReplayPlan PlanAsCaptured(const FileInfo& pages, bool prefixes);
// Booklet pages carry no page of their own: each goes alone on a side.
ReplayPlan PlanBookletAsCaptured(const FileInfo& pages, const ReplaySettings& s);
// Plays the captured pages as they came and shows the message; FALSE
// without a spool file or a buffer.
BOOL PlayAsCaptured(SplJobData* pData, HANDLE hPrinter, bool prefixes);
