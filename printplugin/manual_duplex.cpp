// Manual duplex: the even pages from the last one down, then the job's
// spooler document is ended, the user is asked to put the printed sheets back
// into the multi-purpose tray, and a second document prints the odd pages.
#include "driver_env.h"
#include "job_features.h"
#include "local_alloc.h"
#include "replay_plan.h"

ReplayPlan PlanManualDuplex(const FileInfo& info, const ReplaySettings& s) {
  ReplayPlan plan;
  if (Degenerate(info, true, plan)) return plan;
  const INT n = info.iTotalPage;
  PlanBuilder b(info);
  b.HeaderWithoutPrefixes();
  if (s.instructionPage > 0) b.InstructionPage();
  if (n == 1) {
    // One page has no back to print: no second pass, no message.
    b.PrefixA();
    b.Page(1);
    b.Trailer();
    return b.Take();
  }
  // With an odd page count the last sheet has no back: the first pass prints
  // the even pages only and the second pass every odd page, the last included.
  const INT lastEven = n - n % 2;
  const INT lastOdd = n % 2 ? n : n - 1;
  b.PrefixA();
  for (INT k = lastEven; k >= 2; k -= 2) b.Page(k);
  b.Trailer();
  b.Split();
  b.HeaderWithoutPrefixes();
  if (s.secondPassOrder == 0) {
    b.PrefixB();
    for (INT k = 1; k <= lastOdd; k += 2) b.Page(k);
  } else if (s.secondPassOrder == 1) {
    b.PrefixB();
    for (INT k = lastOdd; k >= 1; k -= 2) b.Page(k);
  }
  b.Trailer();
  return b.Take();
}

void DoManualDuplex(SplJobData* pData, HANDLE hPrinter, DWORD dwFlags) {
  if (!SpoolFileReadable(pData)) {
    PlayAsCaptured(pData, hPrinter, true);
    return;
  }
  PlayPlan(pData, hPrinter, PlanManualDuplex(pData->file_info, ReplaySettingsOf(GlobalDevMode, dwFlags)));
}

namespace {

// The document name of the job, "Untitled" when it has none or cannot be read.
KvWString JobDocumentName(HANDLE hPrinter, DWORD jobId) {
  DWORD needed = 0;
  GetJobW(hPrinter, jobId, 1, nullptr, 0, &needed);
  KvWString name;
  if (needed >= sizeof(JOB_INFO_1W)) {
    LocalBlock block(static_cast<LPBYTE>(LocalAlloc(LPTR, needed)));
    const auto* info = reinterpret_cast<const JOB_INFO_1W*>(block.get());
    if (info && GetJobW(hPrinter, jobId, 1, block.get(), needed, &needed) && info->pDocument) name = info->pDocument;
  }
  if (name.empty()) name = u"Untitled";
  // A longer name is cut to what the kept name holds.
  if (name.size() > MAX_PATH - 1) name.resize(MAX_PATH - 1);
  return name;
}

}  // namespace

BOOL NotifySpooler(HANDLE hPrinter, int mode, DWORD jobId) {
  if (mode == 1) {
    KvWString name = JobDocumentName(hPrinter, jobId);
    std::char_traits<char16_t>::copy(g_cMDJobName, name.c_str(), name.size() + 1);
    return EndDocPrinter(hPrinter);
  }
  if (mode == 0) {
    WCHAR datatype[] = u"RAW";
    DOC_INFO_1W doc{g_cMDJobName, nullptr, datatype};
    return StartDocPrinterW(hPrinter, 1, reinterpret_cast<LPBYTE>(&doc)) != 0;
  }
  return FALSE;
}

void ShowManualDuplexMsg(int unused, HANDLE hPrinter) {
  WCHAR ini[MAX_PATH] = {};
  GetMultiLangINIFile(hPrinter, ini);
  WCHAR text[257], caption[257];
  ReadDriverIniString(ini, u"DUPLEX", u"MD_Message", u"Re-insert the sheets into Multi-purpose tray", text, 257);
  ReadDriverIniString(ini, u"DUPLEX", u"MD_CAPTION", u"Manual Duplex", caption, 257);
  MessageBoxW(nullptr, text, caption, MB_OK | MB_ICONWARNING | MB_SYSTEMMODAL | MB_SETFOREGROUND);
}

void PrintInstructionPage(HANDLE hPrinter) {
  LocalBlock block(static_cast<LPBYTE>(LocalAlloc(LMEM_FIXED, PRINT_BUF_SIZE)));
  if (!block) return;
  LPBYTE buffer = block.get();
  WCHAR ini[MAX_PATH] = {};
  GetMultiLangINIFile(hPrinter, ini);
  WCHAR file[261] = {};
  SHORT orientation = GlobalDevMode.dmOrientation();
  if (orientation == 1) ReadDriverIniString(ini, u"DUPLEX", u"INSTRUCT_PORT", u"", file, 261);
  if (orientation == 2) ReadDriverIniString(ini, u"DUPLEX", u"INSTRUCT_LAND", u"", file, 261);
  // The value names the file with its leading backslash.
  KvWString path = SpoolDriverPath(u"");
  path.pop_back();
  path += file;
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (HasFile(h)) {
    DWORD size = GetFileSize(h, nullptr);
    if (size != INVALID_FILE_SIZE) {
      for (DWORD left = size; left > 0;) {
        DWORD piece = left > PRINT_BUF_SIZE ? PRINT_BUF_SIZE : left;
        DWORD read = 0, written = 0;
        ReadFile(h, buffer, piece, &read, nullptr);
        // A file that ends early ends the page.
        if (read == 0) break;
        WritePrinter(hPrinter, buffer, read, &written);
        left -= read;
      }
    }
    CloseHandle(h);
  }
}
