// The dialog tests' fixture: the winhost fixture with the dialog classes
// registered, an empty step script, and a parent window that records the
// notices its controls send.
#pragma once

#include <string>
#include <vector>

#include "winhost_test.h"

class DialogTest : public WinhostTest {
 public:
  struct Note {
    UINT msg;
    int id;
    int code;  // HIWORD(wParam) of WM_COMMAND, NMHDR::code of WM_NOTIFY, LOWORD(wParam) of scrolls
    HWND from;
    int extra;  // the scroll position; the item state of WM_DRAWITEM
  };
  static std::vector<Note>& Notes();

 protected:
  void SetUp() override;
  void TearDown() override;

  // A top-level window whose procedure records WM_COMMAND, WM_NOTIFY,
  // WM_DRAWITEM, WM_CTLCOLOR*, WM_HSCROLL and WM_VSCROLL.
  HWND Parent();
  HWND Child(const char* cls, const char* text, DWORD style, int id, int width = 100, int height = 20);
  // The codes of the recorded notices of one message kind from one control id.
  static std::vector<int> Codes(UINT msg, int id);
  static HINSTANCE Res() { return GetModuleHandleA(nullptr); }
  // The sample dialog's controls, by id.
  static std::string Text(HWND h);
  // The program's loop for a modeless dialog: every message through
  // IsDialogMessage until the injected input is taken.
  static void RunDialogLoop(HWND dialog);

 private:
  HWND parent_ = nullptr;
};
