// The texts of the boxes setup shows fit their controls in the box's font.
#include <string>
#include <vector>

#include "installer_fixture.h"
#include "text_fit.h"

namespace {

std::vector<std::string> g_faults;

// Measures the box, then answers it as the user does.
void WINAPI MeasureBox(HWND box, void*) {
  for (const std::string& f : whtest::TextFitFaults(box, "setup's box")) g_faults.push_back(f);
  PostMessageA(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// On a full disk setup says so in a box of its language file's text.
TEST_F(InstallerTest, TheFullDiskBoxFitsItsText) {
  g_faults.clear();
  WhFault_SetDiskFree(4);
  WhUi_PushStep(MeasureBox, nullptr);
  EXPECT_EQ(RunSetup(), 1);
  WhFault_ClearAll();
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(WhUi_PendingSteps(), 0) << "the box was not measured";
  WhUi_ClearSteps();
  std::string lines;
  for (const std::string& f : g_faults) lines += "\n  " + f;
  EXPECT_TRUE(g_faults.empty()) << g_faults.size() << " texts do not fit:" << lines;
}

}  // namespace
