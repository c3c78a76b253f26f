// Every text of the scan window and its dialogs fits its control in the
// control's own font: each tab as the user clicks it, each dialog as it opens.
#include <string>
#include <vector>

#include "enhance.h"
#include "session_fixture.h"
#include "text_fit.h"
#include "ui_joblist.h"

namespace {

std::vector<std::string> g_faults;
std::string g_where;
// The window's own controls that hide what lies under them: the option
// popups and the picture buttons.
const std::vector<std::string> kOpaque = {"UI_POPUP_MENU", "UI_BMP_BUTTON"};
// Its labels and readouts draw their text centred in the small font.
std::vector<whtest::DrawnText> Drawn() {
  return {{"UI_TEXT", g_uiHandles.smallFont, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX}};
}

// Measures the dialog that is open, then closes it as its close box does.
void WINAPI MeasureAndClose(HWND dialog, void*) {
  for (const std::string& f : whtest::TextFitFaults(dialog, g_where, kOpaque, Drawn())) g_faults.push_back(f);
  PostMessageA(dialog, WM_CLOSE, 0, 0);
}

std::string Lines(const std::vector<std::string>& faults) {
  std::string s;
  for (const std::string& f : faults) s += "\n  " + f;
  return s;
}

class TextFitTest : public SessionTest {};

TEST_F(TextFitTest, EveryTextOfTheWindowAndItsDialogsFitsItsControl) {
  g_faults.clear();
  for (int tab = 0; tab < 4; ++tab) {
    ClickTab(tab);
    for (const std::string& f :
         whtest::TextFitFaults(main_, "scan window, tab " + std::to_string(tab), kOpaque, Drawn()))
      g_faults.push_back(f);
  }
  char name[64];
  ScanJob* job = g_settings.currentJob;
  ASSERT_NE(job, nullptr);
  const struct {
    const char* where;
    void (*open)(HWND main, ScanJob* job, char* name);
  } dialogs[] = {
      {"Enhancement, page 0", [](HWND, ScanJob*, char*) { Enh_ShowDialog(0); }},
      {"Enhancement, page 1", [](HWND, ScanJob*, char*) { Enh_ShowDialog(1); }},
      {"Histogram", [](HWND main, ScanJob*, char*) { Enh_OpenHistogramDialog(main); }},
      {"Rotate and flip", [](HWND, ScanJob*, char*) { Dlg_ShowRotateFlip(); }},
      {"Scale", [](HWND, ScanJob*, char*) { Dlg_ShowScale(); }},
      {"Monitor gamma", [](HWND, ScanJob*, char*) { Dlg_ShowMonitorGamma(); }},
      {"Preferences", [](HWND, ScanJob*, char*) { Dlg_ShowPreference(); }},
      {"Custom preview size", [](HWND, ScanJob*, char*) { Dlg_ShowCustomPreview(); }},
      {"Custom resolution", [](HWND, ScanJob*, char*) { Dlg_ShowCustomDpi(); }},
      {"Custom unit", [](HWND, ScanJob*, char*) { Dlg_ShowCustomUnit(); }},
      {"Scanner information", [](HWND, ScanJob*, char*) { Dlg_ShowScannerInfo(); }},
      {"Save setting", [](HWND, ScanJob*, char* n) { Dlg_ShowSaveSetting(2, n, 64); }},
      {"Save As", [](HWND main, ScanJob* j, char*) { JobList_SaveAsDialog(main, j); }},
  };
  for (const auto& d : dialogs) {
    g_where = d.where;
    WhUi_PushStep(MeasureAndClose, nullptr);
    d.open(main_, job, name);
    EXPECT_EQ(WhUi_PendingSteps(), 0) << d.where << " did not open";
    WhUi_ClearSteps();
    Pump();
  }
  EXPECT_TRUE(g_faults.empty()) << g_faults.size() << " texts do not fit:" << Lines(g_faults);
}

}  // namespace
