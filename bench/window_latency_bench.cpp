// Benchmark: what a person waits for in the scanning window on the layer's
// headless screen, driven as the window's tests drive it (the session and
// Enhancement fixtures: the source enabled with its interface, injected
// clicks, steps inside the dialog's modal loop) on the virtual clock:
//
// - enable: open and DAT_USERINTERFACE/MSG_ENABLEDS with the interface, the
//   messages pumped, until the window and its children are painted;
// - a popup: a click on the scan mode or resolution popup until its menu is
//   open and painted;
// - prescan: a click on Preview until the preview shows the new image;
// - levels drag: a highlight marker dragged on the Enhancement dialog's
//   Levels page until its samples are repainted.
//
// Each against the simulated device's time inside it: the time inside the
// scanner's reads (its read meter, real time) and the virtual time that passed
// (the device's delays, and the timers that the window waits for by design:
// the dialog repaints its samples 500 ms after the last change). The window's
// own time is the wall time less the reads; the goal is at most 100 ms. The
// figures are the median and the slowest of five runs.
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "command_ids.h"
#include "enh_fixture.h"

namespace {

// One operation's runs.
struct Row {
  explicit Row(std::string name) : what(std::move(name)) {}
  std::string what;
  std::vector<double> wall, device, virt;
  bool painted = true;
};
std::vector<Row> g_rows;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}
double Most(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }

double DeviceMs() {
  SIMSCANNER_READ_METER meter{};
  return SimScanner_ReadMeter(&meter) ? static_cast<double>(meter.nanoseconds) / 1e6 : 0;
}

// The wall clock, the device's reads and the virtual clock from one point on.
class Watch {
 public:
  Watch() : wall_(std::chrono::steady_clock::now()), virt_(WhClock_Now()) { SimScanner_ResetReadMeter(); }
  // Adds the time since the start to `row`; `waited` virtual milliseconds
  // were the benchmark's own (the pause before an injected click).
  void Stop(Row& row, double waited = 0) const {
    row.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count());
    row.device.push_back(DeviceMs());
    row.virt.push_back(static_cast<double>(WhClock_Now() - virt_) - waited);
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  ULONGLONG virt_;
};

// Paints whatever of the window and its children is still waiting to be
// painted, so that a measurement ends with the screen as the person sees it.
void PaintNow(HWND window) { RedrawWindow(window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN); }

constexpr int kRuns = 5;
constexpr DWORD kClickPause = 1000;  // the virtual pause before each injected click

class WindowLatency : public EnhTest {
 protected:
  void Click(HWND window, int x, int y) {
    WhInput_Wait(kClickPause);
    WhInput_ClickWindow(window, x, y);
  }
};

// The window as the application first shows it: a closed source opened and
// enabled with its interface, until painted; closed again after each run.
TEST_F(WindowLatency, Enable) {
  Row row("enable with the interface");
  ASSERT_EQ(Disable(), TWRC_SUCCESS);
  ASSERT_EQ(Close(), TWRC_SUCCESS);
  Pump();
  for (int run = 0; run < kRuns; ++run) {
    Watch watch;
    ASSERT_EQ(Open(), TWRC_SUCCESS) << Cc();
    ASSERT_EQ(Enable(1), TWRC_SUCCESS) << Cc();
    Pump();
    ASSERT_NE(g_uiHandles.mainWnd, nullptr);
    PaintNow(g_uiHandles.mainWnd);
    watch.Stop(row);
    row.painted = row.painted && IsWindowVisible(g_uiHandles.mainWnd);
    ASSERT_EQ(Disable(), TWRC_SUCCESS);
    ASSERT_EQ(Close(), TWRC_SUCCESS);
    Pump();
  }
  g_rows.push_back(row);
  ASSERT_EQ(Open(), TWRC_SUCCESS);  // the fixture closes it
}

// The popup's menu is painted as it opens; the loop's first idle moment
// takes the time and closes it as Esc would.
bool g_menuSeen;
std::chrono::steady_clock::time_point g_menuPainted;

BOOL WINAPI OnMenuIdle() {
  if (g_menuSeen || !WhMenu_OpenWindow()) return FALSE;
  g_menuSeen = true;
  g_menuPainted = std::chrono::steady_clock::now();
  WhMenu_ChooseNext(0);
  return TRUE;
}

TEST_F(WindowLatency, Popups) {
  struct Popup {
    const char* what;
    int kind;
  };
  for (const Popup p : {Popup{"scan mode popup", 1}, Popup{"resolution popup", 2}}) {
    Row row(std::string("a click on the ") + p.what);
    HWND popup = g_uiHandles.menuButtons[3 + p.kind].wnd;
    ASSERT_NE(popup, nullptr);
    WhUser_AddIdleHandler(OnMenuIdle);
    for (int run = 0; run < kRuns; ++run) {
      g_menuSeen = false;
      Click(popup, 10, 10);
      const auto start = std::chrono::steady_clock::now();
      const ULONGLONG virtStart = WhClock_Now();
      SimScanner_ResetReadMeter();
      Pump();
      row.painted = row.painted && g_menuSeen;
      const auto end = g_menuSeen ? g_menuPainted : std::chrono::steady_clock::now();
      row.wall.push_back(std::chrono::duration<double, std::milli>(end - start).count());
      row.device.push_back(DeviceMs());
      row.virt.push_back(static_cast<double>(WhClock_Now() - virtStart) - kClickPause);
    }
    WhUser_RemoveIdleHandler(OnMenuIdle);
    g_rows.push_back(row);
  }
}

TEST_F(WindowLatency, Prescan) {
  Row row("prescan until the preview is painted");
  HWND preview = g_uiHandles.preview;
  ASSERT_NE(preview, nullptr);
  for (int run = 0; run < kRuns; ++run) {
    Click(g_uiHandles.buttons[0].wnd, 10, 10);
    Watch watch;
    Pump();
    PaintNow(preview);
    watch.Stop(row, kClickPause);
    row.painted = row.painted && g_previewDib != nullptr;
  }
  g_rows.push_back(row);
}

// Inside the dialog's modal loop: each run drags the highlight marker, lets
// the virtual clock run to the repaint timer and paints; the samples must
// have changed.
TEST_F(WindowLatency, LevelsDrag) {
  Prescan();
  ASSERT_NE(g_previewDib, nullptr);
  Row row("levels drag until the samples are repainted");
  std::vector<COLORREF> before;
  std::chrono::steady_clock::time_point start;
  ULONGLONG virtStart = 0;
  Step([](HWND dialog) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kEnhMaster, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, kEnhMaster)));
  });
  for (int run = 0; run < kRuns; ++run) {
    const int from = run % 2 ? 150 : 255, to = run % 2 ? 255 : 150;
    Step([&, from, to](HWND dialog) {
      before = Pixels(dialog, g_enhSamples[1].image);
      start = std::chrono::steady_clock::now();
      virtStart = WhClock_Now();
      SimScanner_ResetReadMeter();
      DragMarker(dialog, 427, from, to);
    });
    // The samples repaint on the dialog's timer, half a second after the
    // last change; the next step runs once it has fired.
    Step([](HWND) { WhClock_Advance(500); });
    Step([&](HWND dialog) {
      PaintNow(dialog);
      row.wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      row.device.push_back(DeviceMs());
      row.virt.push_back(static_cast<double>(WhClock_Now() - virtStart));
      row.painted = row.painted && Pixels(dialog, g_enhSamples[1].image) != before;
    });
  }
  WhUi_PushClick(kEnhCancel);
  OpenAdvanced();
  ASSERT_EQ(row.wall.size(), static_cast<size_t>(kRuns));
  g_rows.push_back(row);
}

}  // namespace

int main(int argc, char** argv) {
  // The fixtures install the built scanner from the build's output folder.
  setenv("WH_BUILD_OUT", WH_BUILD_OUT_DIR, 0);
  WhDisplay_Ask(FALSE);
  ::testing::InitGoogleTest(&argc, argv);
  const int failed = RUN_ALL_TESTS();
  std::printf("\n%-46s %8s %8s %8s %8s %8s\n", "ms (median and slowest of 5)", "wall", "slowest", "device", "virtual",
              "own");
  std::string over;
  for (const Row& r : g_rows) {
    std::vector<double> own;
    for (size_t i = 0; i < r.wall.size(); ++i) own.push_back(r.wall[i] - r.device[i]);
    std::printf("%-46s %8.1f %8.1f %8.1f %8.0f %8.1f%s\n", r.what.c_str(), Median(r.wall), Most(r.wall),
                Median(r.device), Median(r.virt), Median(own), r.painted ? "" : "  (not painted)");
    if (Most(own) > 100) over += (over.empty() ? "" : ", ") + r.what;
  }
  std::printf(
      "columns: wall = the operation until painted; device = inside the scanner's reads; virtual = the\n"
      "virtual time that passed (the device's delays and the window's own timers); own = wall - device\n");
  if (over.empty())
    std::printf("\nthe window's own time at most 100 ms in every run of every operation: met\n");
  else
    std::printf("\nthe window's own time above 100 ms in a run: %s\n", over.c_str());
  return failed;
}
