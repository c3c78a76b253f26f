/*
 * Resets the engine's global state before each test and frees what a test left after it. SetUp
 * runs the base first, clears settings, preferences, UI handles, device blocks and tone sets, sets
 * the store and session fields to known values, then attaches the data source. TearDown frees the
 * preview images and the jobs made through MakeJob before the base TearDown runs. The remaining
 * helpers write 16-bit device fields, fake a main window, count aside files and build application
 * identities.
 */
#include "engine_fixture.h"

#include <algorithm>

#include "cfg/uivalue_state.h"
#include "command_ids.h"
#include "window_hooks.h"
#include "dev/dev_scanner.h"
#include "img/tone_state.h"
#include "window_seam.h"

// Only the address of g_anchor is used, to find the module this code lives in.
static int g_anchor;

void EngineTest::SetUp() {
  WinhostTest::SetUp();
  g_settings = ScanSettings{};
  g_prefs = Preferences{};
  g_uiHandles = UIHandleBlock{};
  memset(g_scanner.deviceCaps, 0, sizeof g_scanner.deviceCaps);
  memset(g_scanner.deviceAreas, 0, sizeof g_scanner.deviceAreas);
  memset(g_toneSets, 0, sizeof g_toneSets);
  g_store.rotation = g_store.flipHorizontal = g_store.flipVertical = 0;
  g_applyRotation = 1;
  g_store.lastSource = SRC_REFLECTIVE;
  g_previewDibByMode[0] = g_previewDibByMode[1] = nullptr;
  g_session.appClass = kAppClassNone;
  g_pvwCreatingJob = 0;
  memset(&g_session.appIdentity, 0, sizeof g_session.appIdentity);
  g_takeDialogMessage = 0;
  Attach();
  // Hook calls are cleared after Attach, so a test sees only the calls it makes itself.
  g_hookCalls.clear();
}

void EngineTest::TearDown() {
  // The preview images a test left (the shown one may also be an image by
  // mode): freed once each, so that the next test of the program starts
  // with none and nothing leaks when the program runs whole.
  HGLOBAL previews[] = {g_previewDib, g_previewDibByMode[0], g_previewDibByMode[1]};
  for (int i = 0; i < 3; i++)
    if (previews[i] && std::find(previews, previews + i, previews[i]) == previews + i) GlobalFree(previews[i]);
  g_previewDib = g_previewDibByMode[0] = g_previewDibByMode[1] = nullptr;
  // The current job is cleared before the jobs are freed, so the settings never point at a freed
  // job.
  g_settings.currentJob = nullptr;
  for (ScanJob* job : jobs_) Job_Free(job);
  jobs_.clear();
  WinhostTest::TearDown();
}

void EngineTest::Attach() { DS_ProcessAttach(WhModule_FromAddress(&g_anchor)); }

ScanJob* EngineTest::MakeJob() {
  ScanJob* job = Job_Alloc();
  EXPECT_NE(job, nullptr);
  if (job) jobs_.push_back(job);
  return job;
}

ScanJob* EngineTest::MakeCurrentJob() {
  ScanJob* job = MakeJob();
  g_settings.currentJob = job;
  return job;
}

void EngineTest::SetCapsU16(int offset, int value) {
  // Values are written low byte first: 9600 (0x2580) becomes 0x80 then 0x25.
  g_scanner.deviceCaps[offset] = static_cast<uint8_t>(value);
  g_scanner.deviceCaps[offset + 1] = static_cast<uint8_t>(value >> 8);
}

void EngineTest::SetAreasU16(int offset, int value) {
  g_scanner.deviceAreas[offset] = static_cast<uint8_t>(value);
  g_scanner.deviceAreas[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// The handle only needs to be non-null; no window is created behind it.
void EngineTest::FakeMainWindow() { g_uiHandles.mainWnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(0x1234)); }

int EngineTest::AsideFiles(const std::string& winPath) {
  int count = 0;
  WIN32_FIND_DATAA found;
  // The pattern's "?" may match no character: the file itself is passed by.
  const size_t name = winPath.size() - winPath.find_last_of("\\:") - 1;
  HANDLE find = FindFirstFileA((winPath + "?*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return 0;
  do
    if (strlen(found.cFileName) > name) ++count;
  while (FindNextFileA(find, &found));
  FindClose(find);
  return count;
}

TW_IDENTITY EngineTest::AppIdentity(TW_UINT32 id, const char* productName) {
  TW_IDENTITY app{};
  app.Id = id;
  // Copying at most size minus one into the zeroed record keeps its last byte as the terminator.
  strncpy(app.ProductName, productName, sizeof app.ProductName - 1);
  return app;
}
