// Every text of the panel fits its control in the control's own font: each
// page as the user clicks its tab, the phone book's entry and group dial
// dialogs and the about box as they open.
#include <filesystem>
#include <string>
#include <vector>

#include "panel_app_test.h"
#include "phonebook.h"
#include "phonebook_res.h"
#include "resource.h"
#include "text_fit.h"

namespace {

class TextFitTest : public PanelAppTest {
 protected:
  static HWND Main() { return AfxGetMainWnd()->m_hWnd; }
  static void Measure(HWND window, const std::string& where) {
    for (const std::string& f : whtest::TextFitFaults(window, where)) Faults().push_back(f);
  }
  // Measures the dialog that opened, then cancels it; a dialog that did not
  // open is a fault of its own (the step then runs in the main dialog).
  static void MeasureDialog(const std::string& where) {
    Step([where](HWND dialog) {
      if (dialog == Main()) {
        Faults().push_back(where + ": did not open");
        return;
      }
      Measure(dialog, where);
      PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
    });
  }
  static std::vector<std::string>& Faults() {
    static std::vector<std::string> faults;
    return faults;
  }
};

TEST_F(TextFitTest, EveryPageAndDialogOfThePanelFits) {
  Faults().clear();
  std::error_code error;
  std::filesystem::create_directories(PANEL_SHOT_DIR, error);
  const char* pages[] = {"Settings", "Advanced", "Phonebook", "Information", "Firmware"};
  for (int page = 0; page < 5; ++page) {
    ClickTab(page);
    Step([page, &pages](HWND) {
      Measure(Main(), std::string("panel, page ") + pages[page]);
      // Each page as it looks, kept in the tests' output folder.
      std::string shot = std::string(PANEL_SHOT_DIR) + "/panel_page_" + std::to_string(page) + ".png";
      WhWindow_Screenshot(Main(), shot.c_str());
    });
    if (page == 2) {
      // The first slot of the list, then its editor and the group dial dialog.
      Step([](HWND) {
        HWND list = GetDlgItem(g_phonebookPage->m_hWnd, IDC_PB_LIST);
        WhInput_ClickWindow(list, 20, 26);
      });
      Step([](HWND) { ClickControl(g_phonebookPage->m_hWnd, IDC_PB_EDIT); });
      MeasureDialog("phone-book entry");
      Step([](HWND) { ClickControl(g_phonebookPage->m_hWnd, IDC_PB_GROUP_DIAL); });
      MeasureDialog("group dial");
    }
  }
  Step([](HWND) { PostMessageA(Main(), WM_COMMAND, ID_HELP_ABOUT, 0); });
  MeasureDialog("about box");
  Step([](HWND) { PostMessageA(Main(), WM_COMMAND, ID_FILE_EXIT, 0); });
  EXPECT_EQ(RunApp(), 0);
  std::string lines;
  for (const std::string& f : Faults()) lines += "\n  " + f;
  EXPECT_TRUE(Faults().empty()) << Faults().size() << " texts do not fit:" << lines;
}

}  // namespace
