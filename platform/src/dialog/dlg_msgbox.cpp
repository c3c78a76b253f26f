// The message box as a dialog window: an icon, the text and the buttons of
// its type, the default button, the owner (or, task-modal, every window of
// the thread) disabled while it is up. Its answer is the one the script or
// the default gave, carried out as a click at the box's first idle point,
// or, when nothing decided it, whatever the script's steps click.
#include <algorithm>

#include "dlg_internal.h"

namespace wh::dlg {
namespace {

struct BoxButton {
  int id;
  const char* text;
};

std::vector<BoxButton> Buttons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
  }
  return {{IDOK, "OK"}};
}

struct BoxData {
  UINT type;
  std::vector<BoxButton> buttons;
  int answer;
  bool decided;
  bool acted = false;
};

bool Has(const BoxData* b, int id) {
  return std::any_of(b->buttons.begin(), b->buttons.end(), [id](const BoxButton& x) { return x.id == id; });
}

INT_PTR CALLBACK BoxProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  auto* b = reinterpret_cast<BoxData*>(GetWindowLongA(h, DWL_USER) ? GetPropA(h, "WhMsgBox") : nullptr);
  switch (msg) {
    case WM_INITDIALOG: {
      SetPropA(h, "WhMsgBox", (HANDLE)lp);
      SetWindowLongA(h, DWL_USER, 1);
      b = reinterpret_cast<BoxData*>(lp);
      int def = (int)((b->type & MB_DEFMASK) >> 8);
      if (def >= (int)b->buttons.size()) def = 0;
      HWND button = GetDlgItem(h, b->buttons[(size_t)def].id);
      SendMessageA(h, DM_SETDEFID, (WPARAM)b->buttons[(size_t)def].id, 0);
      SetFocus(button);
      return FALSE;  // the focus is set
    }
    case WM_COMMAND: {
      if (!b || HIWORD(wp) != BN_CLICKED) return FALSE;
      int id = LOWORD(wp);
      // Escape and the close box answer Cancel, or OK in a box that only has OK.
      if (id == IDCANCEL && !Has(b, IDCANCEL)) {
        if (b->buttons.size() == 1)
          id = IDOK;
        else
          return TRUE;
      }
      if (Has(b, id)) EndDialog(h, id);
      return TRUE;
    }
    case WM_NCDESTROY: RemovePropA(h, "WhMsgBox"); return FALSE;
  }
  return FALSE;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out(1);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n')
      out.emplace_back();
    else
      out.back() += c;
  }
  return out;
}

struct TaskDisable {
  std::vector<HWND> windows;
};
BOOL CALLBACK CollectEnabled(HWND h, LPARAM lp) {
  auto* t = reinterpret_cast<TaskDisable*>(lp);
  if (GetWindowThreadProcessId(h, nullptr) == GetCurrentThreadId() && IsWindowEnabled(h)) t->windows.push_back(h);
  return TRUE;
}

}  // namespace

int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type, int answer,
                   bool decided) {
  EnsureClasses();
  BoxData data{type, Buttons(type), answer, decided};
  DialogDesc d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  if (type & (MB_SYSTEMMODAL | MB_TOPMOST)) d.exStyle |= WS_EX_TOPMOST;
  d.hasFont = true;
  d.pointSize = 8;
  d.face = "MS Sans Serif";
  d.title = caption;
  // Layout in dialog units: the icon on the left, the text beside it, the buttons centred below.
  std::vector<std::string> lines = Lines(text);
  size_t longest = 0;
  for (auto& l : lines) longest = std::max(longest, l.size());
  UINT icon = type & MB_ICONMASK;
  int textX = icon ? 40 : 10;
  int textW = std::max(40, std::min(280, (int)longest * 4 + 4));
  int textH = std::max(8, (int)lines.size() * 8);
  int top = icon ? std::max(textH, 20) + 14 : textH + 14;
  int buttonsW = (int)data.buttons.size() * 50 + ((int)data.buttons.size() - 1) * 6;
  d.cx = std::max(textX + textW + 10, buttonsW + 20);
  d.cy = top + 14 + 8;
  if (icon) {
    ItemDesc i;
    i.cls = "Static";
    i.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    i.x = 10, i.y = 8, i.cx = 20, i.cy = 20;
    i.id = 20;
    const char* names[] = {"", "#32513", "#32514", "#32515", "#32516"};
    i.title = names[std::min<UINT>(icon >> 4, 4)];
    d.items.push_back(i);
  }
  ItemDesc t;
  t.cls = "Static";
  t.style = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX;
  t.x = textX, t.y = 8, t.cx = textW, t.cy = textH;
  t.id = 0xFFFF;
  t.title = text;
  d.items.push_back(t);
  int x = (d.cx - buttonsW) / 2;
  int def = (int)((type & MB_DEFMASK) >> 8);
  if (def >= (int)data.buttons.size()) def = 0;
  for (size_t k = 0; k < data.buttons.size(); ++k) {
    ItemDesc bt;
    bt.cls = "Button";
    bt.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | ((int)k == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) |
               (k == 0 ? WS_GROUP : 0);
    bt.x = x + (int)k * 56, bt.y = top, bt.cx = 50, bt.cy = 14;
    bt.id = (DWORD)data.buttons[k].id;
    bt.title = data.buttons[k].text;
    d.items.push_back(bt);
  }
  // Task-modal without an owner: every window of the thread waits.
  TaskDisable task;
  if (!owner && (type & MB_TASKMODAL)) {
    EnumWindows(CollectEnabled, (LPARAM)&task);
    for (HWND w : task.windows) EnableWindow(w, FALSE);
  }
  HWND top_owner = owner;
  while (top_owner && (GetWindowLongA(top_owner, GWL_STYLE) & WS_CHILD)) top_owner = GetParent(top_owner);
  HWND box = CreateFromDesc(nullptr, d, top_owner, BoxProc, (LPARAM)&data, true);
  int result = answer;
  if (box) {
    if (decided) {
      // The decided answer is given at the box's first idle point.
      struct Act {
        static bool Run(HWND dialog, void* p) {
          auto* b = static_cast<BoxData*>(p);
          if (b->acted) return false;
          b->acted = true;
          HWND button = GetDlgItem(dialog, b->answer);
          if (button && Has(b, b->answer)) SendMessageA(button, BM_CLICK, 0, 0);
          if (IsWindow(dialog)) EndDialog(dialog, b->answer);  // an answer no button of this box gives
          return true;
        }
      };
      INT_PTR r = RunModalWith(box, top_owner, Act::Run, &data);
      result = r == -1 ? answer : (int)r;
    } else {
      INT_PTR r = RunModal(box, top_owner);
      result = r == -1 ? answer : (int)r;
    }
  }
  for (HWND w : task.windows)
    if (IsWindow(w)) EnableWindow(w, TRUE);
  return result;
}

}  // namespace wh::dlg
