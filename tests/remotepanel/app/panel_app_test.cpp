/*
 * Runs the application under a script and reads back what it did. Step keeps each body in a list
 * that lives until TearDown and queues a pointer to it with the UI layer. RunApp then sets a
 * command line and enters AfxWinMain with the CRcpApp object made in SetUp, and the queued steps
 * run inside that loop. SetUp also installs tolvar.dll into the system directory before the app
 * object exists. The readers turn the device log into frames and the recorded events into help
 * calls, and TolvarOption appends lines to the simulator's sim.ini.
 */
#include "panel_app_test.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "machine_data.h"

namespace {
// Each function sits behind a unique_ptr so its address stays fixed while the vector grows, since
// that raw address is what WhUi_PushStep holds until the step runs.
std::vector<std::unique_ptr<std::function<void(HWND)>>>& Bodies() {
  static std::vector<std::unique_ptr<std::function<void(HWND)>>> bodies;
  return bodies;
}
}  // namespace

void PanelAppTest::SetUp() {
  PanelDeviceTest::SetUp();
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  InstallFile(BuildOut() + "/tolvar.dll", std::string(system) + "\\tolvar.dll");
  app_ = new CRcpApp;
}

// The stored bodies are dropped only after the app object is gone, so no queued step outlives the
// test that made it.
void PanelAppTest::TearDown() {
  delete app_;
  app_ = nullptr;
  Bodies().clear();
  PanelDeviceTest::TearDown();
}

// The executable path is quoted because it contains spaces; any arguments follow after a single
// space.
int PanelAppTest::RunApp(const std::string& arguments) {
  std::string line = "\"C:\\Program Files\\Remote Control Panel\\remotepanel.exe\"";
  if (!arguments.empty()) line += " " + arguments;
  WhProcess_SetCommandLine(line.c_str());
  return AfxWinMain(app_);
}

// data is the address Step pushed, so the cast recovers the same std::function.
void WINAPI PanelAppTest::RunStep(HWND dialog, void* data) { (*static_cast<std::function<void(HWND)>*>(data))(dialog); }

void PanelAppTest::Step(std::function<void(HWND)> body) {
  Bodies().push_back(std::make_unique<std::function<void(HWND)>>(std::move(body)));
  WhUi_PushStep(RunStep, Bodies().back().get());
}

// Two steps: a click at the centre of the tab's item rectangle, then, if the Advanced page exists,
// a wait until its read is done, so the next step sees the page filled in.
void PanelAppTest::ClickTab(int index) {
  Step([index](HWND) {
    HWND tab = g_sheet.GetTabControl()->m_hWnd;
    RECT r{};
    SendMessageA(tab, TCM_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
    WhInput_ClickWindow(tab, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  });
  Step([](HWND) {
    if (g_advancedPage) AwaitRead(*g_advancedPage);
  });
}

// Each round moves the simulated clock 10 ms and pumps messages, so the page's timed wait and its
// reply both get the chance to arrive.
void PanelAppTest::AwaitRead(CAdvanced& page) {
  while (page.Refreshing()) {
    WhClock_Advance(10);
    WhUser_Pump();
  }
}

void PanelAppTest::ClickControl(HWND parent, int id) {
  HWND control = GetDlgItem(parent, id);
  RECT r{};
  GetClientRect(control, &r);
  WhInput_ClickWindow(control, r.right / 2, r.bottom / 2);
}

// The [tolvar] header is added only when it is found nowhere in the file, so an appended line
// lands after whatever section comes last.
void PanelAppTest::TolvarOption(const std::string& line) const {
  std::string path = RootDir() + "/sim.ini";
  std::ifstream in(path);
  std::stringstream all;
  all << in.rdbuf();
  std::string text = all.str();
  if (text.find("[tolvar]") == std::string::npos) text += "\n[tolvar]\n";
  text += line + "\n";
  std::ofstream(path) << text;
}

void PanelAppTest::RemoveTolvar() const {
  char system[MAX_PATH];
  GetSystemDirectoryA(system, sizeof system);
  std::remove(MapPath(std::string(system) + "\\tolvar.dll").c_str());
}

std::vector<std::string> PanelAppTest::TolvarLog(const std::string& part) const {
  std::ifstream in(RootDir() + "/sim/tolvar.log");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find(part) != std::string::npos) lines.push_back(line);
  return lines;
}

// A field's value runs from just after its key to the next space; op and block are read as hex,
// and a block of "-" becomes 0.
std::vector<FrameSeen> PanelAppTest::FramesSeen() const {
  std::vector<FrameSeen> frames;
  for (const std::string& line : LogLines("frame class=")) {
    FrameSeen f;
    auto field = [&](const char* key) {
      size_t at = line.find(key);
      if (at == std::string::npos) return std::string();
      at += strlen(key);
      return line.substr(at, line.find(' ', at) - at);
    };
    f.op = (int)strtol(field("op=").c_str(), nullptr, 16);
    std::string block = field("block=");
    f.block = block == "-" ? 0 : (int)strtol(block.c_str(), nullptr, 16);
    f.via = field("via=");
    frames.push_back(f);
  }
  return frames;
}

std::vector<std::string> PanelAppTest::TabTexts() {
  std::vector<std::string> texts;
  CTabCtrl* tab = g_sheet.GetTabControl();
  for (int i = 0; i < tab->GetItemCount(); ++i) {
    char text[64] = "";
    TCITEM item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    tab->GetItem(i, &item);
    texts.push_back(text);
  }
  return texts;
}

std::vector<std::pair<DWORD, std::string>> PanelAppTest::HelpCalls() const {
  std::vector<std::pair<DWORD, std::string>> calls;
  for (int i = 0; i < Events(WH_EV_HELP); ++i) {
    WH_EVENT e = Event(WH_EV_HELP, i);
    // A null caption is recorded as an empty string.
    calls.emplace_back(e.arg, e.caption ? e.caption : "");
  }
  return calls;
}
