// The panel program in a test: a machine root with the simulated machine,
// the USB libraries and the port-lock library, the panel's resources
// linked into the test, and the application run with a script of steps
// that act inside its dialogs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "advanced.h"
#include "panel_device_test.h"
#include "rcp_app.h"
#include "rcp_dlg.h"

// One frame the machine took: opcode and block (block 0 for none) and the
// device it came through.
struct FrameSeen {
  int op = 0;
  int block = 0;
  std::string via;
};

class PanelAppTest : public PanelDeviceTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs the program's start-up and main dialog with those arguments on its
  // command line; answers the exit code.
  int RunApp(const std::string& arguments = "");
  // A step run inside the innermost modal loop once it goes idle.
  static void Step(std::function<void(HWND)> body);
  // Clicks the tab at index of the main dialog's sheet, and waits as the
  // user does until a page that reads the machine has filled in.
  static void ClickTab(int index);
  // Lets the Advanced page's read run on its timers until the page shows the reply.
  static void AwaitRead(CAdvanced& page);
  // Clicks a control of the dialog (or of the active page) by id.
  static void ClickControl(HWND parent, int id);

  // Lines of [tolvar] in sim.ini (mode = refuse, ...).
  void TolvarOption(const std::string& line) const;
  void RemoveTolvar() const;
  std::vector<std::string> TolvarLog(const std::string& part) const;

  // The frames the machine took, read from its log.
  std::vector<FrameSeen> FramesSeen() const;
  // The texts of the sheet's tabs as they stood when SnapshotTabs ran.
  static std::vector<std::string> TabTexts();
  // Help calls: (command, data as text) in order.
  std::vector<std::pair<DWORD, std::string>> HelpCalls() const;

  CRcpApp* app_ = nullptr;

 private:
  static void WINAPI RunStep(HWND dialog, void* data);
};
