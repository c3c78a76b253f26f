/*
 * Sets up the dialog tests and records what controls tell their parent. RecordingProc appends a
 * Note for each notice to one function-local static vector, so every fixture instance shares it;
 * SetUp clears it and the step script and registers the recording parent class. Parent creates
 * that window lazily, Child hangs controls off it, and Codes filters the record. RunDialogLoop
 * drives a modeless dialog until the injected input is used up, and TearDown fails a test that
 * leaves scripted steps untaken.
 */
#include "dialog_fixture.h"

// Declared ahead so RecordingProc, defined before it, can reach the shared vector.
std::vector<DialogTest::Note>& DialogTest_Notes();

namespace {
// Each notice kind fills Note differently: scroll messages look up the id from the control in
// lParam and keep the signed HIWORD as the position; WM_DRAWITEM answers TRUE and keeps the item
// state.
LRESULT CALLBACK RecordingProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto& notes = DialogTest_Notes();
  switch (msg) {
    case WM_COMMAND: notes.push_back({msg, LOWORD(wp), HIWORD(wp), (HWND)lp, 0}); return 0;
    case WM_NOTIFY: {
      auto* nm = reinterpret_cast<NMHDR*>(lp);
      notes.push_back({msg, (int)nm->idFrom, (int)nm->code, nm->hwndFrom, 0});
      return 0;
    }
    case WM_DRAWITEM: {
      auto* di = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
      notes.push_back({msg, (int)di->CtlID, (int)di->itemAction, di->hwndItem, (int)di->itemState});
      return TRUE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      notes.push_back({msg, GetDlgCtrlID((HWND)lp), LOWORD(wp), (HWND)lp, (int)(short)HIWORD(wp)});
      return 0;
  }
  // The WM_CTLCOLOR* messages form one contiguous range from MSGBOX to STATIC; they are recorded
  // and answered 0 instead of going to DefWindowProc.
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
    notes.push_back({msg, GetDlgCtrlID((HWND)lp), 0, (HWND)lp, 0});
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}
}  // namespace

void DialogTest::SetUp() {
  WinhostTest::SetUp();
  WhDialog_RegisterClasses();
  // The notes live in a static, so without these clears one test's steps and notices would show up
  // in the next.
  WhUi_ClearSteps();
  Notes().clear();
  WNDCLASSA wc{};
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = "DialogTestParent";
  // The return is ignored: in a later test the class is already registered.
  RegisterClassA(&wc);
}

void DialogTest::TearDown() {
  // A scripted step still queued means the test expected a dialog or box that never consumed it.
  EXPECT_EQ(WhUi_PendingSteps(), 0) << "steps the test left untaken";
  WhUi_ClearSteps();
  WinhostTest::TearDown();
}

void DialogTest::RunDialogLoop(HWND dialog) {
  // The guard caps the loop at 10000 messages so it ends even if messages keep coming; an empty
  // queue only continues while injected input is still pending.
  for (int guard = 0; guard < 10000; guard++) {
    MSG m;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (!WhInput_Pending()) break;
      continue;
    }
    // IsDialogMessage consumes navigation keys itself; anything it does not take, or anything
    // after the dialog is destroyed, is dispatched normally.
    if (!IsWindow(dialog) || !IsDialogMessageA(dialog, &m)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
  }
  // A last pump handles whatever the loop left, such as pending paints.
  WhUser_Pump();
}

HWND DialogTest::Parent() {
  // A test may destroy the parent, so a dead handle is replaced with a new window.
  if (!parent_ || !IsWindow(parent_))
    parent_ = CreateWindowExA(0, "DialogTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300,
                              nullptr, nullptr, nullptr, nullptr);
  return parent_;
}

// Every child sits at 10,10 in the parent; the id is passed through the HMENU argument.
HWND DialogTest::Child(const char* cls, const char* text, DWORD style, int id, int width, int height) {
  return CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, Parent(),
                         (HMENU)(UINT_PTR)id, nullptr, nullptr);
}

std::vector<DialogTest::Note>& DialogTest::Notes() { return DialogTest_Notes(); }

// Function-local static, so it lives for the whole run and is reset only by SetUp.
std::vector<DialogTest::Note>& DialogTest_Notes() {
  static std::vector<DialogTest::Note> notes;
  return notes;
}

std::vector<int> DialogTest::Codes(UINT msg, int id) {
  std::vector<int> out;
  for (auto& n : Notes())
    if (n.msg == msg && n.id == id) out.push_back(n.code);
  return out;
}

std::string DialogTest::Text(HWND h) {
  char buf[512];
  // Text longer than 511 characters is cut to fit the buffer.
  GetWindowTextA(h, buf, sizeof buf);
  return buf;
}
