// The scanning window on the source's own loop: a Linux TWAIN client has no
// DAT_EVENT loop, so the source runs its window on a thread of its own and
// takes the window's keys and clicks there. The client drives the built
// source through the stand-in manager; the person's keys and clicks arrive
// through the layer's injected input, made at the loop's idle points (the
// script steps run on the window's thread), and the notices come back
// through the client's callback.
#include <atomic>

#include "manager_fixture.h"

using namespace twaindsm_test;

namespace {

// The window's Scan button (a system push button of the main window).
constexpr int kScanButton = 9002;

std::atomic<int> g_prescansSeen[2];

int Scans() { return SimScanner_Counter("flatbed"); }

BOOL CALLBACK FindContainer(HWND child, LPARAM found) {
  char name[64] = "";
  GetClassNameA(child, name, sizeof name);
  if (strcmp(name, "UI_DUMMY_PREV") != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  return FALSE;
}

HWND PreviewContainer(HWND mainWnd) {
  HWND found = nullptr;
  EnumChildWindows(mainWnd, FindContainer, reinterpret_cast<LPARAM>(&found));
  return found;
}

void WINAPI AltPOnTheContainer(HWND mainWnd, void*) {
  SetFocus(PreviewContainer(mainWnd));
  WhInput_Key('P', WH_MOD_ALT);
}
void WINAPI AltPOnTheMainWindow(HWND mainWnd, void*) {
  SetFocus(mainWnd);
  WhInput_Key('P', WH_MOD_ALT);
}
// Runs at the next idle point, once the key's messages are all handled.
void WINAPI CountPrescans(HWND, void* slot) { g_prescansSeen[*static_cast<int*>(slot)] = Scans(); }
void WINAPI ClickScan(HWND mainWnd, void*) { WhInput_ClickWindow(GetDlgItem(mainWnd, kScanButton), 10, 10); }

class OwnLoopTest : public ManagerTest {};

// Alt+P prescans once whether the focus is on the preview container or on
// the main window, and a click on Scan scans and announces the image.
TEST_F(OwnLoopTest, AltPPrescansOnceAndAClickOnScanScans) {
  Open();
  const int before = Scans();
  static int slots[2] = {0, 1};
  g_prescansSeen[0] = g_prescansSeen[1] = -1;
  WhUi_PushStep(AltPOnTheContainer, nullptr);
  WhUi_PushStep(CountPrescans, &slots[0]);
  WhUi_PushStep(AltPOnTheMainWindow, nullptr);
  WhUi_PushStep(CountPrescans, &slots[1]);
  WhUi_PushStep(ClickScan, nullptr);
  EnableWithWindow(MSG_XFERREADY);
  EXPECT_EQ(WhUi_PendingSteps(), 0);
  EXPECT_EQ(g_prescansSeen[0], before + 1) << "Alt+P on the container prescans once";
  EXPECT_EQ(g_prescansSeen[1], before + 2) << "Alt+P on the main window prescans once";
  const Image image = Memory();
  EXPECT_GT(image.width, 0);
  EXPECT_GT(image.height, 0);
  EXPECT_EQ(Scans(), before + 3) << "the click on Scan scans once";
  EndAndDisable();
  EXPECT_EQ(Notices(), std::vector<TW_UINT16>{MSG_XFERREADY}) << "one notice, for the one scan";
}

}  // namespace
