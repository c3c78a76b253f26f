// Tabbed dialogs opened from the test's resources, with a callback that
// records the messages of page changes and steps that act for the user
// inside the dialog's modal loop.
#pragma once

#include <functional>
#include <list>
#include <ostream>
#include <string>
#include <vector>

#include "ds/ds_state.h"
#include "tab_internal.h"
#include "winhost_test.h"

struct TabCall {
  UINT page;
  UINT message;
  int changing;  // Tab_IsChangingPage while the message was handled
  bool operator==(const TabCall&) const = default;
};
inline void PrintTo(const TabCall& c, std::ostream* os) {
  *os << "{" << c.page << ", 0x" << std::hex << c.message << std::dec << ", " << c.changing << "}";
}

class TabDialogTest : public WinhostTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens the dialog with the recording callback; steps run inside it.
  INT_PTR Open(int resource, int initialPage, DWORD userData = 0);
  // Acts inside the modal loop, in order.
  void Step(std::function<void(HWND dialog)> step);
  void Key(UINT key, UINT modifiers = 0) { WhUi_PushKey(key, modifiers); }
  // Clicks the centre of tab slot `column` of the front row.
  void ClickTab(int column);
  // Notes the page shown now in `shown`.
  void NoteShown();
  void Close(int buttonId = kTabOkId) { WhUi_PushClick(buttonId); }

  // The page whose field (ten times its id) is in the dialog, or 0.
  static UINT ShownPage(HWND dialog);
  static TabbedDialogState* State(HWND dialog) { return Tab_StateOf(dialog); }
  // Beeps of the control (MessageBeep(-1)) and of the dialog manager (0).
  int Beeps(DWORD kind) const;
  std::vector<std::string> BoxTexts() const { return EventTexts(WH_EV_MSGBOX); }
  // The messages the callback saw, without the ones other than page changes.
  std::vector<TabCall> calls;
  std::vector<UINT> shown;
  // What the callback answers to the page-leave query and to WM_INITDIALOG.
  LRESULT leaveAnswer = 1;
  LRESULT initAnswer = 0;
  std::vector<LPARAM> initParams;
  // The WM_ENABLE the callback saw: page and WPARAM.
  std::vector<std::pair<UINT, WPARAM>> enables;
  // The pixels of a rectangle of the dialog's client area, for comparison.
  static std::vector<COLORREF> Pixels(HWND dialog, RECT r);

 private:
  static LRESULT CALLBACK Record(HWND dialog, UINT page, UINT message, WPARAM wParam, LPARAM lParam);
  static void WINAPI RunStep(HWND dialog, void* data);
  std::list<std::function<void(HWND)>> steps_;
};
