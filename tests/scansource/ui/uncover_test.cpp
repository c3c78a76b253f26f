// What a closing dialog uncovers: the scanning window's Save As dialog,
// opened by a click and closed by Esc, leaves on the screen the window that
// lay beneath it, as it was before the dialog opened.
#include <vector>

#include "session_fixture.h"
#include "window_seam.h"

namespace {

struct ScreenShot {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  std::vector<DWORD> pixels = std::vector<DWORD>((size_t)width * (size_t)height);
  ScreenShot() { WhScreen_Compose(pixels.data(), width, height); }
  DWORD At(int x, int y) const { return pixels[(size_t)y * (size_t)width + (size_t)x]; }
};

RECT g_dialogRect;

void WINAPI NoteAndEscape(HWND dialog, void*) {
  GetWindowRect(dialog, &g_dialogRect);
  WhInput_Key(VK_ESCAPE, 0);
}

TEST_F(SessionTest, AClosedDialogUncoversTheWindowBeneath) {
  HWND saveAs = g_uiHandles.buttons[kButtonSaveSetting].wnd;
  ASSERT_TRUE(saveAs && IsWindowVisible(saveAs));
  Pump();
  const ScreenShot before;
  g_dialogRect = RECT{};
  WhUi_PushStep(NoteAndEscape, nullptr);
  WhInput_Wait(1000);
  WhInput_ClickWindow(saveAs, 10, 10);
  Pump();
  ASSERT_EQ(WhUi_PendingSteps(), 0) << "the dialog opened";
  ASSERT_FALSE(IsRectEmpty(&g_dialogRect));
  const ScreenShot after;
  RECT button{};
  GetWindowRect(saveAs, &button);
  int differ = 0, all = 0;
  for (int y = g_dialogRect.top; y < g_dialogRect.bottom; ++y)
    for (int x = g_dialogRect.left; x < g_dialogRect.right; ++x) {
      if (x < 0 || y < 0 || x >= after.width || y >= after.height) continue;
      POINT p{x, y};
      if (PtInRect(&button, p)) continue;  // the button itself may show its focus
      ++all;
      differ += after.At(x, y) != before.At(x, y);
    }
  EXPECT_GT(all, 0);
  EXPECT_EQ(differ, 0) << "of " << all << " pixels where the dialog was";
}

}  // namespace
