// The data source's setting files: the input is read as a user's settings
// file (*.twn, loaded over the job list and appended to it, with its tone
// curves), as preset slot 1 (kvnew01.ini) and as the working file
// (kvds32.ini, the preferences), the way the scan window reads them. The
// settings then loaded are saved, read back and saved again: the two saved
// files must be the same but for the jobs' file names.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <iterator>
#include <string>

#include "cfg_settings.h"
#include "dev_blocks.h"
#include "cfg/uivalue_state.h"
#include "ds/ds_state.h"
#include "fuzz_root.h"
#include "joblist.h"
#include "records.h"
#include "uivalue.h"
#include "winhost/host.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

namespace {

constexpr char kUserFile[] = "C:\\WINDOWS\\FUZZ.TWN";
constexpr char kFirstCopy[] = "C:\\WINDOWS\\COPY1.TWN";
constexpr char kSecondCopy[] = "C:\\WINDOWS\\COPY2.TWN";
constexpr int kRoundTripJobs = 8;

void PutU16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The version question is answered Yes, so an older file is converted and read.
int WINAPI AnswerYes(HWND, const char*, const char*, UINT, int, BOOL) { return IDYES; }

// The saved file without the jobs' file names, which a load moves on to the
// next free name.
std::string Contents(const char* winPath) {
  std::ifstream in(FuzzRoot_MapPath(winPath), std::ios::binary);
  std::string out, line;
  while (std::getline(in, line))
    if (line.rfind("JJNm", 0) != 0) out += line + "\n";
  return out;
}

// The data source attached once, with a one-lens 1200 dpi flatbed of
// 10200 x 14040 pixels; every input starts from one job with its defaults.
void Prepare() {
  static bool attached = false;
  static int anchor;
  if (!attached) {
    DS_ProcessAttach(WhModule_FromAddress(&anchor));
    PutU16(g_scanner.deviceCaps + 4, 2400);
    PutU16(g_scanner.deviceCaps + 10, 1200);
    g_scanner.deviceCaps[14] = 1;
    PutU16(g_scanner.deviceCaps + 24, 10200);
    PutU16(g_scanner.deviceCaps + 26, 14040);
    g_scanner.deviceCaps[40] = 0x0A;
    attached = true;
  }
  g_settings.currentJob = nullptr;
  Job_FreeAll(1);
  g_store.settingsFileName[0] = 0;
  g_lastSettingsCurrent = 0;
  if (!Job_New(1)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  WhMsgBox_SetHandler(AnswerYes);
  Prepare();

  FuzzRoot_WriteFile(kUserFile, data, size);
  (void)Cfg_LoadFile(kUserFile, 0, &g_settings);
  FuzzRoot_WriteFile(kUserFile, data, size);
  (void)Cfg_LoadFile(kUserFile, 1, &g_settings);
  FuzzRoot_WriteFile(kUserFile, data, size);
  (void)Cfg_CurveKnots(kUserFile, 1, 0);

  FuzzRoot_WriteFile("C:\\WINDOWS\\kvnew01.ini", data, size);
  Cfg_LoadPreset(&g_settings, 1);
  FuzzRoot_WriteFile("C:\\WINDOWS\\" CFG_WORKING_FILE, data, size);
  Cfg_LoadPreferences();

  // A save writes its file once, but a load looks each key up in its whole
  // section, so it takes time by the square of the jobs: the round trip is
  // left to small job lists.
  int jobs = 0;
  for (ScanJob* job = g_jobList; job; job = job->next) ++jobs;
  if (jobs <= kRoundTripJobs && Cfg_SaveFile(kFirstCopy, 1, &g_settings) == 1) {
    Prepare();
    if (Cfg_LoadFile(kFirstCopy, 0, &g_settings) != 1 || Cfg_SaveFile(kSecondCopy, 1, &g_settings) != 1) {
      fprintf(stderr, "settings: a saved file cannot be read and saved again\n");
      abort();
    }
    const std::string first = Contents(kFirstCopy), second = Contents(kSecondCopy);
    if (first != second) {
      size_t at = 0;
      while (at < first.size() && at < second.size() && first[at] == second[at]) ++at;
      const size_t line = first.rfind('\n', at) == std::string::npos ? 0 : first.rfind('\n', at) + 1;
      fprintf(stderr, "settings: a saved file reads back as other settings: \"%s\" then \"%s\"\n",
              first.substr(line, first.find('\n', at) - line).c_str(),
              second.substr(line, second.find('\n', at) - line).c_str());
      abort();
    }
  }
  g_settings.currentJob = nullptr;
  Job_FreeAll(1);
  WhMsgBox_SetHandler(nullptr);
  return 0;
}
