/*
 * Runs tabbed dialogs from the test's resources and records what their page callback sees. SetUp
 * registers the tab classes against the module that holds the test's code, and TearDown
 * unregisters them. The static callback reaches the running fixture through a file-level pointer,
 * which is set in SetUp and cleared in TearDown. Steps and keys are queued before Open, and the
 * host then runs them in order inside the dialog's modal loop.
 */
#include "tab_fixture.h"

#include "ds/ds_state.h"
#include "window_seam.h"

namespace {

// Only the address of this variable matters: WhModule_FromAddress uses it to find the test's own
// module, which is where the resources live.
int g_anchor;
TabDialogTest* g_test;

}  // namespace

void TabDialogTest::SetUp() {
  WinhostTest::SetUp();
  g_instance = g_resInstance = WhModule_FromAddress(&g_anchor);
  g_test = this;
  ASSERT_EQ(Tab_Register(g_resInstance, 0, 0), 1);
}

void TabDialogTest::TearDown() {
  Tab_Unregister();
  g_test = nullptr;
  WinhostTest::TearDown();
}

// Page changes are recorded with Tab_IsChangingPage at that moment. The leave query and
// WM_INITDIALOG return the fixture's chosen answers. Every other message, including the recorded
// destroys and WM_ENABLE, goes on to Tab_DefPageProc.
LRESULT CALLBACK TabDialogTest::Record(HWND dialog, UINT page, UINT message, WPARAM wParam, LPARAM lParam) {
  TabDialogTest* t = g_test;
  switch (message) {
    case kTabLeaveQuery: t->calls.push_back({page, message, Tab_IsChangingPage(dialog)}); return t->leaveAnswer;
    case WM_INITDIALOG:
      t->calls.push_back({page, message, Tab_IsChangingPage(dialog)});
      t->initParams.push_back(lParam);
      return t->initAnswer;
    case WM_ENABLE: t->enables.emplace_back(page, wParam); break;
    case WM_DESTROY:
    case WM_NCDESTROY: t->calls.push_back({page, message, Tab_IsChangingPage(dialog)}); break;
    default: break;
  }
  return Tab_DefPageProc(dialog, message, wParam, lParam);
}

void WINAPI TabDialogTest::RunStep(HWND dialog, void* data) {
  (*static_cast<std::function<void(HWND)>*>(data))(dialog);
}

// Steps are kept in a std::list so that the pointer given to WhUi_PushStep stays valid while more
// steps are added; a vector could move its elements when it grows.
void TabDialogTest::Step(std::function<void(HWND)> step) {
  steps_.push_back(std::move(step));
  WhUi_PushStep(RunStep, &steps_.back());
}

void TabDialogTest::ClickTab(int column) {
  Step([column](HWND dialog) {
    // Row 0 is the front row, and the click lands at the slot's centre. For example, a slot
    // spanning 10..50 by 0..20 is clicked at 30,10.
    const RECT r = Tab_SlotRect(State(dialog), 0, column);
    WhInput_ClickWindow(dialog, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  });
}

void TabDialogTest::NoteShown() {
  Step([this](HWND dialog) { shown.push_back(ShownPage(dialog)); });
}

INT_PTR TabDialogTest::Open(int resource, int initialPage, DWORD userData) {
  TabbedDialogParams params{
      kTabbedDialogParamsSize, g_resInstance, MAKEINTRESOURCEA(resource), nullptr, initialPage, Record, userData};
  return Tab_DialogBox(&params);
}

// Each listed page id is tried in turn, looking for the field whose control id is ten times the
// page id; page 394, for example, has field 3940. The first page found is returned.
UINT TabDialogTest::ShownPage(HWND dialog) {
  for (UINT page : {392u, 394u, 510u, 511u, 512u, 513u, 514u, 515u})
    if (GetDlgItem(dialog, static_cast<int>(page * 10))) return page;
  return 0;
}

int TabDialogTest::Beeps(DWORD kind) const {
  int n = 0;
  for (int i = 0; i < Events(WH_EV_BEEP); ++i)
    if (Event(WH_EV_BEEP, i).arg == kind) ++n;
  return n;
}

std::vector<COLORREF> TabDialogTest::Pixels(HWND dialog, RECT r) {
  UpdateWindow(dialog);
  std::vector<COLORREF> pixels;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) pixels.push_back(WhWindow_GetPixel(dialog, x, y));
  return pixels;
}
