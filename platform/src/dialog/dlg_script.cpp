// The steps that act for the user in modal loops: clicks on controls by id
// or by text, typing, keys, and steps of the test's own.
#include <cctype>
#include <deque>

#include "dlg_internal.h"

namespace wh::user {
// MenuLoopRunning is defined in user_menu.cpp; a kKey step calls it to decide which route the key
// takes.
bool MenuLoopRunning();  // user_menu.cpp
}

namespace wh::dlg {
namespace {

// Each step is one queued action, and only the fields its kind uses are set: kCall uses fn and
// data, kClick uses id, kClickText and kType use text, and kKey uses vk and mods.
enum Kind { kCall, kClick, kClickText, kType, kKey };
struct Step {
  Kind kind = kCall;
  int id = 0;
  std::string text;
  UINT vk = 0, mods = 0;
  WH_UI_STEP fn = nullptr;
  void* data = nullptr;
};
// g_mutex guards g_steps. RunStep releases it before it runs a step, so a kCall callback can push
// or clear steps itself.
std::recursive_mutex g_mutex;
std::deque<Step> g_steps;
// t_held holds the modifiers of the key that Key is delivering on this thread, and is zero at any
// other time. WhUi_ModifierHeld reads it, so a handler sees the modifiers as held only while it
// runs inside that delivery.
thread_local UINT t_held = 0;

void Push(Step s) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_steps.push_back(std::move(s));
}

struct Search {
  int id;
  const std::string* text;
  HWND found;
};

// Match is the EnumChildWindows callback: returning TRUE goes on to the next window and FALSE
// stops at the first match. With text it compares the window text, mnemonic stripped and case
// ignored, and reads at most 255 characters of it; otherwise it compares the control id.
BOOL CALLBACK Match(HWND c, LPARAM lp) {
  auto* s = reinterpret_cast<Search*>(lp);
  if (s->text) {
    char buf[256];
    GetWindowTextA(c, buf, sizeof buf);
    if (!SameNameNoCase(StripMnemonic(buf, nullptr), *s->text)) return TRUE;
  } else if (GetDlgCtrlID(c) != s->id) {
    return TRUE;
  }
  s->found = c;
  return FALSE;
}

// A search by id first tries GetDlgItem, which sees only direct children, and then enumerates
// every descendant. A search by text always enumerates. It answers null when nothing matches.
HWND FindControl(HWND dialog, int id, const std::string* text) {
  if (!text)
    if (HWND c = GetDlgItem(dialog, id)) return c;
  Search s{id, text, nullptr};
  EnumChildWindows(dialog, Match, (LPARAM)&s);
  return s.found;
}

void Click(HWND dialog, HWND c, const std::string& what) {
  if (!c) {
    WhLog_Add(WH_EV_NOTE, ("no control to click: " + what).c_str(), "script", 0);
    return;
  }
  (void)dialog;
  // A hidden or disabled control is skipped without a log line, unlike a missing one. Otherwise
  // the button down and up are posted at the client centre, so a 75x23 button is clicked at (37,
  // 11) once the modal loop next reads its queue.
  if (!IsWindowEnabled(c) || !IsWindowVisible(c)) return;  // a click on it does nothing
  RECT r{};
  GetClientRect(c, &r);
  LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  PostMessageA(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(c, WM_LBUTTONUP, 0, at);
}

// The dialog sees each message first, for Tab, Enter, Esc and mnemonics; anything it does not take
// is translated and dispatched as an ordinary loop would.
void Deliver(HWND dialog, MSG m) {
  if (!IsDialogMessageA(dialog, &m)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

void Key(HWND dialog, UINT vk, UINT mods) {
  HWND focus = GetFocus();
  // The key goes to the focused window when it lies inside the dialog, and to the dialog
  // otherwise.
  HWND to = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
  bool alt = (mods & WH_UI_ALT) != 0;
  t_held = mods;
  // The repeat count is 1, and bit 29 is the context code set for Alt.
  LPARAM lp = alt ? (1L << 29) | 1 : 1;
  Deliver(dialog, MSG{to, alt ? (UINT)WM_SYSKEYDOWN : (UINT)WM_KEYDOWN, vk, lp, GetTickCount(), {0, 0}});
  // The character the key made comes while the modifiers are still held.
  MSG m;
  while (PeekMessageA(&m, nullptr, WM_CHAR, WM_SYSCHAR, PM_REMOVE)) Deliver(dialog, m);
  // The key-down may have closed the dialog or moved the focus, so the key-up goes to whichever
  // window has the focus now. It carries bits 30 and 31, the previous-state and transition flags.
  if (IsWindow(dialog)) {
    HWND now = GetFocus();
    if (now && IsWindow(now))
      Deliver(
          dialog,
          MSG{now, alt ? (UINT)WM_SYSKEYUP : (UINT)WM_KEYUP, vk, lp | (1L << 30) | (1L << 31), GetTickCount(), {0, 0}});
  }
  t_held = 0;
}

}  // namespace

bool StepsPending() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return !g_steps.empty();
}

// RunStep runs at most one step per call and answers false only when the queue was empty.
bool RunStep(HWND dialog) {
  Step s;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    if (g_steps.empty()) return false;
    s = std::move(g_steps.front());
    g_steps.pop_front();
  }
  switch (s.kind) {
    // fn is never null here, because WhUi_PushStep drops null callbacks.
    case kCall: s.fn(dialog, s.data); break;
    case kClick: Click(dialog, FindControl(dialog, s.id, nullptr), "id " + std::to_string(s.id)); break;
    case kClickText: Click(dialog, FindControl(dialog, 0, &s.text), s.text); break;
    case kType: {
      HWND focus = GetFocus();
      HWND to = focus && (focus == dialog || IsChild(dialog, focus)) ? focus : dialog;
      // Each byte is posted as a WM_CHAR with a repeat count of 1 and no key-down or key-up, so
      // only character handlers see typed text.
      for (unsigned char ch : s.text) PostMessageA(to, WM_CHAR, ch, 1);
      break;
    }
    case kKey:
      // An open menu takes the keys from the queue: the key is pressed there.
      if (wh::user::MenuLoopRunning())
        WhInput_Key(s.vk, s.mods);
      else
        Key(dialog, s.vk, s.mods);
      break;
  }
  return true;
}

}  // namespace wh::dlg

using namespace wh::dlg;

extern "C" {

// A null callback is ignored and nothing is queued.
WH_EXPORT void WINAPI WhUi_PushStep(WH_UI_STEP step, void* data) {
  if (!step) return;
  Step s;
  s.kind = kCall;
  s.fn = step;
  s.data = data;
  Push(s);
}

WH_EXPORT void WINAPI WhUi_PushClick(int id) {
  Step s;
  s.kind = kClick;
  s.id = id;
  Push(s);
}

WH_EXPORT void WINAPI WhUi_PushClickText(LPCSTR text) {
  Step s;
  s.kind = kClickText;
  s.text = text ? text : "";
  Push(s);
}

WH_EXPORT void WINAPI WhUi_PushType(LPCSTR text) {
  Step s;
  s.kind = kType;
  s.text = text ? text : "";
  Push(s);
}

WH_EXPORT void WINAPI WhUi_PushKey(UINT virtualKey, UINT modifiers) {
  Step s;
  s.kind = kKey;
  s.vk = virtualKey;
  s.mods = modifiers;
  Push(s);
}

// The count holds every step still queued, and the step now running is not part of it.
WH_EXPORT int WINAPI WhUi_PendingSteps(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return (int)g_steps.size();
}

WH_EXPORT void WINAPI WhUi_ClearSteps(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_steps.clear();
}

WH_EXPORT BOOL WINAPI WhUi_RunStep(HWND dialog) { return RunStep(dialog) ? TRUE : FALSE; }

// This answers TRUE only while a kKey step's messages are being handled on this same thread.
WH_EXPORT BOOL WINAPI WhUi_ModifierHeld(UINT modifier) { return (t_held & modifier) != 0; }

}  // extern "C"
