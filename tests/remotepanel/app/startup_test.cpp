// Start-up: one copy, the port lock, port detection with its fallbacks, the
// "Not responding" choices and the feature level's pages.
#include <algorithm>

#include "machine_data.h"
#include "panel_app_test.h"

namespace {
// Tab texts in sheet order, expected by default; feature_level can cut them down, as in
// BasicLevelFirmwarePageOnly.
const std::vector<std::string> kAllPages = {"Settings", "Advanced", "Phonebook", "Information", "Firmware Update"};

// Cases are positional brace lists in this field order. A case that sets box or exit spells out
// every field before it, as PortBusy does: no dialog, no pages, no queries, 0 boxes, "Port is
// busy", 1 release, exit 1.
struct StartCase {
  const char* name;
  const char* os;
  std::vector<std::pair<const char*, const char*>> machine;  // [machine] options
  std::vector<const char*> tolvar;                           // [tolvar] lines
  bool noTolvar = false;
  // Each answer is queued for the "Not responding" box before the run and used in order; Retry
  // brings another detection round before Abort ends it.
  std::vector<int> answers;  // to "Not responding", in order
  // Expected:
  bool dialog = true;
  std::vector<std::string> pages = kAllPages;
  // Matched against the via of every 0xCD frame the machine logged, so a query sent twice on one
  // device appears twice.
  std::vector<std::string> queriesVia;  // the devices of the query frames, in order
  int notResponding = 0;
  const char* box = nullptr;  // another box's text
  size_t releases = 1;        // PortRelease calls at exit
  int exit = 0;               // the program's exit code: 1 when it could not start
};

std::ostream& operator<<(std::ostream& os, const StartCase& c) { return os << c.name; }

// The USB write pipe (Use builds it with PIPE00), the ECP device and the parallel port, as frames
// name them.
const char kUsb[] = "\\\\.\\KVUSB0\\PIPE00";
const char kEcp[] = "\\\\.\\Yorvel1";
const char kLpt[] = "LPT1";

// In the silent-machine cases, each detection round queries twice on USB and twice on the OS's
// fallback (ECP on xp, LPT1 on win98). So RetryRepeatsDetection sees eight queries and two boxes.
std::vector<StartCase> Cases() {
  return {
      {"XpUsb", "xp", {}, {}, false, {}, true, kAllPages, {kUsb}},
      {"Win98Usb", "win98", {}, {}, false, {}, true, kAllPages, {kUsb}},
      {"BasicLevelFirmwarePageOnly", "xp", {{"feature_level", "0"}}, {}, false, {}, true, {"Firmware Update"}, {kUsb}},
      {"Win2000PipeClosedQueriesEcpSilently", "2000", {{"usb_pipe", "closed"}}, {}, false, {}, true, kAllPages, {kEcp}},
      {"Nt4UsesEcp", "nt4", {}, {}, false, {}, true, kAllPages, {kEcp}},
      {"Win98PipeClosedUsesLpt1", "win98", {{"usb_pipe", "closed"}}, {}, false, {}, true, kAllPages, {kLpt}},
      {"NoLockLibraryStartsNormally", "xp", {}, {}, true, {}, true, kAllPages, {kUsb}},
      {"PortBusy", "xp", {}, {"mode = refuse"}, false, {}, false, {}, {}, 0, "Port is busy", 1, 1},
      // The library without its entry is let go at once: nothing to release at exit.
      {"LockWithoutAcquireEntryIsBusy",
       "xp",
       {},
       {"hide = PortAcquire"},
       false,
       {},
       false,
       {},
       {},
       0,
       "Port is busy",
       0,
       1},
      {"Win98SilentMachineAbort",
       "win98",
       {{"mute", "1"}},
       {},
       false,
       {IDABORT},
       false,
       {},
       {kUsb, kUsb, kLpt, kLpt},
       1,
       nullptr,
       1,
       1},
      // The Settings page's own read fails as well and says so once more.
      {"XpSilentMachineIgnoreShowsAllPages",
       "xp",
       {{"mute", "1"}, {"feature_level", "0"}},
       {},
       false,
       {IDIGNORE, IDOK},
       true,
       kAllPages,
       {kUsb, kUsb, kEcp, kEcp},
       2},
      {"RetryRepeatsDetection",
       "xp",
       {{"mute", "1"}},
       {},
       false,
       {IDRETRY, IDABORT},
       false,
       {},
       {kUsb, kUsb, kEcp, kEcp, kUsb, kUsb, kEcp, kEcp},
       2,
       nullptr,
       1,
       1},
  };
}

class StartupTest : public PanelAppTest, public ::testing::WithParamInterface<StartCase> {
 protected:
  const char* OsCode() const override { return GetParam().os; }
};

// Machine options, lock lines or the lock library's removal, and box answers are all set before
// RunApp.
TEST_P(StartupTest, Runs) {
  const StartCase& c = GetParam();
  for (auto& [key, value] : c.machine) Option(key, value);
  for (const char* line : c.tolvar) TolvarOption(line);
  if (c.noTolvar) RemoveTolvar();
  for (int answer : c.answers) Answer("Not responding", answer);

  bool dialogRan = false;
  std::vector<std::string> pages;
  // Queued only when the dialog is expected; if it never opens, the step never runs and dialogRan
  // stays false. Clicking Exit (1006) ends the loop, so RunApp answers 0.
  if (c.dialog)
    Step([&](HWND) {
      dialogRan = true;
      pages = TabTexts();
      ClickControl(AfxGetMainWnd()->m_hWnd, 1006);  // Exit
    });
  EXPECT_EQ(RunApp(), c.exit);

  EXPECT_EQ(dialogRan, c.dialog);
  if (c.dialog) {
    EXPECT_EQ(pages, c.pages);
  }
  std::vector<std::string> queries;
  for (const FrameSeen& f : FramesSeen())
    if (f.op == 0xCD) queries.push_back(f.via);
  EXPECT_EQ(queries, c.queriesVia);

  int notResponding = 0;
  for (const std::string& text : EventTexts(WH_EV_MSGBOX)) notResponding += text == "Not responding";
  EXPECT_EQ(notResponding, c.notResponding);
  for (int i = 0; i < BoxCount(); ++i) {
    WH_EVENT box = Box(i);
    EXPECT_STREQ(box.caption, "Remote Control Panel");
    EXPECT_TRUE(box.style & MB_ICONERROR);
    // A page's "Not responding" has only an OK button (0xF masks the button group, MB_OK is 0) and
    // is left out of the start-up checks.
    if ((box.style & 0xF) == MB_OK && std::string(box.text) == "Not responding") continue;  // a page's
    EXPECT_EQ(box.owner, 0u) << "start-up boxes have no owner";
    if (std::string(box.text) == "Not responding") {
      EXPECT_EQ(box.style & 0xF, (DWORD)MB_ABORTRETRYIGNORE);
    }
  }
  // The text is checked only where exactly one box appeared.
  if (c.box) {
    ASSERT_EQ(BoxCount(), 1);
    EXPECT_STREQ(Box(0).text, c.box);
  }
  // The lock is given back at exit, also after a refusal.
  if (!c.noTolvar) {
    // Each release line must carry client=8.
    std::vector<std::string> releases = TolvarLog("release");
    ASSERT_EQ(releases.size(), c.releases);
    for (const std::string& line : releases) EXPECT_NE(line.find("client=8"), std::string::npos);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupTest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

class SecondCopyTest : public PanelAppTest {};

TEST_F(SecondCopyTest, RestoresAMinimisedFirstCopyAndLeavesTheLockAlone) {
  // A window with the panel's caption stands for a running first copy; the second copy restores it
  // and exits 0 without touching the lock or the machine.
  HWND first =
      WhWindow_PlantForeign(NULL, "Remote Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_MINIMIZE, 4242);
  ASSERT_TRUE(first);
  ASSERT_TRUE(IsIconic(first));
  EXPECT_EQ(RunApp(), 0);
  EXPECT_FALSE(IsIconic(first));
  EXPECT_TRUE(TolvarLog("acquire").empty());
  EXPECT_TRUE(TolvarLog("release").empty());
  EXPECT_TRUE(FramesSeen().empty());
  EXPECT_EQ(BoxCount(), 0);
}

TEST_F(SecondCopyTest, BringsAShownFirstCopyForward) {
  HWND first = WhWindow_PlantForeign(NULL, "Remote Control Panel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 4242);
  HWND other = WhWindow_PlantForeign(NULL, "Another program", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 4343);
  // Another window takes the foreground first, so the check proves the second copy moved the first
  // one forward.
  SetForegroundWindow(other);
  EXPECT_EQ(RunApp(), 0);
  EXPECT_EQ(GetForegroundWindow(), first);
  EXPECT_TRUE(TolvarLog("acquire").empty());
}

TEST_F(SecondCopyTest, PortLockMessagesGoToTheDebugger) {
  // A single copy runs here: Exit is clicked at once, and both lock calls show in the debug
  // output.
  Step([](HWND) { ClickControl(AfxGetMainWnd()->m_hWnd, 1006); });
  EXPECT_EQ(RunApp(), 0);
  std::string debug = DebugText();
  EXPECT_NE(debug.find("RCP: Port Acquire - SUCCESS"), std::string::npos);
  EXPECT_NE(debug.find("RCP: Port Release - TRUE\n"), std::string::npos);
}
}  // namespace
