#include "ui.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <fstream>

#include "cli.h"
#include "winhost/commctrl.h"
#include "winhost/host.h"
#include "winhost/win32.h"

namespace {

bool ParseNumber(const std::string& text, unsigned* value) {
  char* end = nullptr;
  const unsigned long n = strtoul(text.c_str(), &end, 0);
  if (text.empty() || *end || n > 0xFFFFFFFFul) return false;
  *value = static_cast<unsigned>(n);
  return true;
}

bool ParseKey(std::string text, UiAction* a) {
  static const struct {
    const char* prefix;
    unsigned mod;
  } kMods[] = {{"ctrl+", WH_MOD_CONTROL}, {"alt+", WH_MOD_ALT}, {"shift+", WH_MOD_SHIFT}};
  for (bool more = true; more;) {
    more = false;
    for (const auto& m : kMods) {
      const size_t n = strlen(m.prefix);
      if (text.size() > n && strncasecmp(text.c_str(), m.prefix, n) == 0) {
        a->modifiers |= m.mod;
        text = text.substr(n);
        more = true;
      }
    }
  }
  static const struct {
    const char* name;
    unsigned vk;
  } kKeys[] = {{"enter", VK_RETURN},  {"return", VK_RETURN}, {"esc", VK_ESCAPE},    {"escape", VK_ESCAPE},
               {"tab", VK_TAB},       {"space", VK_SPACE},   {"back", VK_BACK},     {"backspace", VK_BACK},
               {"delete", VK_DELETE}, {"del", VK_DELETE},    {"insert", VK_INSERT}, {"ins", VK_INSERT},
               {"home", VK_HOME},     {"end", VK_END},       {"pgup", VK_PRIOR},    {"pageup", VK_PRIOR},
               {"pgdn", VK_NEXT},     {"pagedown", VK_NEXT}, {"left", VK_LEFT},     {"right", VK_RIGHT},
               {"up", VK_UP},         {"down", VK_DOWN}};
  for (const auto& k : kKeys) {
    if (strcasecmp(text.c_str(), k.name) == 0) return a->number = k.vk, true;
  }
  if (text.size() == 1 && isalnum(static_cast<unsigned char>(text[0]))) {
    a->number = static_cast<unsigned>(toupper(static_cast<unsigned char>(text[0])));
    return true;
  }
  unsigned f = 0;
  if (text.size() >= 2 && (text[0] == 'F' || text[0] == 'f') && ParseNumber(text.substr(1), &f) && f >= 1 && f <= 12) {
    a->number = VK_F1 + f - 1;
    return true;
  }
  return false;
}

// Names for the scanning window's controls that show no caption of their
// own (a control with a caption is found by it: "Scan", "Preview", ...). A
// name here means its control alone, though a label or a slider beside it
// carries the same word as its caption.
const struct {
  const char* name;
  int id;
} kControlNames[] = {{"Highlight", 4170},       {"Brightness", 4170},   {"Shadow", 4171},      {"Gamma", 4172},
                     {"HighlightSlider", 4160}, {"ShadowSlider", 4161}, {"GammaSlider", 4162}, {"Preview area", 4300}};

// A caption as a person reads it: without the '&' of its access key and a
// trailing "...".
std::string Readable(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '&' && p[1] != '&') continue;
    out += *p;
  }
  while (!out.empty() && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  return out;
}

// The visible control with this id, or this caption or class, in any
// top-level window of the process.
struct Search {
  int id;
  const char* caption;    // or nullptr
  const char* className;  // or nullptr
  HWND found;
};

BOOL CALLBACK FindChild(HWND w, LPARAM p) {
  Search* s = reinterpret_cast<Search*>(p);
  if (!IsWindowVisible(w)) return TRUE;
  bool match;
  if (s->className) {
    char name[64] = "";
    GetClassNameA(w, name, sizeof name);
    match = strcasecmp(name, s->className) == 0;
  } else if (s->caption) {
    char text[256] = "";
    GetWindowTextA(w, text, sizeof text);
    match = text[0] && strcasecmp(Readable(text).c_str(), s->caption) == 0;
  } else {
    match = GetDlgCtrlID(w) == s->id;
  }
  if (match) {
    s->found = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK FindInTop(HWND w, LPARAM p) {
  if (IsWindowVisible(w)) EnumChildWindows(w, FindChild, p);
  return reinterpret_cast<Search*>(p)->found == nullptr;
}

HWND FindControl(Search s) {
  EnumWindows(FindInTop, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

HWND ControlById(int id) { return FindControl({id, nullptr, nullptr, nullptr}); }

// A control by a name of kControlNames, else by its caption.
HWND ControlByName(const std::string& name) {
  for (const auto& n : kControlNames)
    if (strcasecmp(n.name, name.c_str()) == 0) return ControlById(n.id);
  return FindControl({0, name.c_str(), nullptr, nullptr});
}

// Chooses the tab of the visible tab control whose caption is `name`, or
// the tab at index `index` (from 0) when `name` is empty; "" when it did,
// else why not.
std::string ClickTab(const std::string& name, unsigned index) {
  HWND tabs = FindControl({0, nullptr, WC_TABCONTROLA, nullptr});
  if (!tabs) return "no visible tab control";
  const int count = static_cast<int>(SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  int chosen = name.empty() && index < static_cast<unsigned>(count) ? static_cast<int>(index) : -1;
  std::string captions;
  for (int i = 0; i < count && !name.empty(); ++i) {
    char text[128] = "";
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    if (strcasecmp(Readable(text).c_str(), name.c_str()) == 0) chosen = i;
    captions += std::string(i ? ", " : "") + Readable(text);
  }
  if (chosen < 0) {
    return name.empty() ? "no tab " + std::to_string(index) + " (there are " + std::to_string(count) + ", from 0)"
                        : "no tab " + name + " (there are " + captions + ")";
  }
  // A click on the tab, as a person chooses it.
  RECT r{};
  if (!SendMessageA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(chosen), reinterpret_cast<LPARAM>(&r)))
    return "tab " + std::to_string(chosen) + " has no place on the tab strip";
  WhInput_ClickWindow(tabs, (r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return "";
}

HWND ActiveTop() {
  HWND w = GetActiveWindow();
  if (!w) w = GetForegroundWindow();
  return w;
}

// The script in progress (the layer's idle handlers are plain functions).
struct ScriptState {
  const std::vector<UiAction>* actions = nullptr;
  size_t next = 0;
  ULONGLONG doneAt = 0;  // when the last action ran
  std::string error;
} g_script;

// One action a call, while the queue is idle and the input of the actions
// before has all been taken: an action that looks for a control (click,
// tab) finds the window as the clicks and keys before it left it. When none
// is left, ten seconds of waiting end the loop, unless the window is on the
// display, where the person at it carries on for as long as they like.
BOOL WINAPI RunNextAction() {
  ScriptState& s = g_script;
  if (!s.actions) return FALSE;
  if (WhInput_Pending()) return FALSE;
  if (s.next >= s.actions->size()) {
    if (WhDisplay_IsOn()) return FALSE;
    if (s.doneAt == 0) s.doneAt = WhClock_Now() ? WhClock_Now() : 1;
    if (WhClock_Now() - s.doneAt < 10000) return FALSE;
    if (s.error.empty()) s.error = "the script has run out and the interface still waits for its user";
    PostQuitMessage(1);
    return TRUE;
  }
  const UiAction& a = (*s.actions)[s.next++];
  switch (a.kind) {
    case UiAction::kClick: {
      HWND c = a.text.empty() ? ControlById(static_cast<int>(a.number)) : ControlByName(a.text);
      if (!c) {
        s.error = "script line " + std::to_string(a.line) + ": no visible control " +
                  (a.text.empty() ? std::to_string(a.number) : cli::Printable(a.text));
        PostQuitMessage(1);
        return TRUE;
      }
      RECT r{};
      GetClientRect(c, &r);
      WhInput_ClickWindow(c, (r.right - r.left) / 2, (r.bottom - r.top) / 2);
      break;
    }
    case UiAction::kTab: {
      const std::string why = ClickTab(a.text, a.number);
      if (!why.empty()) {
        s.error = "script line " + std::to_string(a.line) + ": " + cli::Printable(why);
        PostQuitMessage(1);
        return TRUE;
      }
      break;
    }
    case UiAction::kMenu: {
      HWND w = ActiveTop();
      HMENU menu = w ? GetMenu(w) : nullptr;
      const UINT state = menu ? GetMenuState(menu, a.number, MF_BYCOMMAND) : static_cast<UINT>(-1);
      if (state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED))) {
        // Not on the active window's menu bar: the next popup menu chooses it.
        WhMenu_ChooseNext(a.number);
      } else {
        PostMessageA(w, WM_COMMAND, a.number, 0);
      }
      break;
    }
    case UiAction::kType: WhInput_Type(a.text.c_str()); break;
    case UiAction::kKey: WhInput_Key(a.number, a.modifiers); break;
    case UiAction::kWait: WhInput_Wait(a.number); break;
    case UiAction::kClose: {
      HWND w = ActiveTop();
      if (w) PostMessageA(w, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    }
  }
  return TRUE;
}

void WINAPI OnStall(const char* what) {
  if (g_script.error.empty()) g_script.error = what;
}

}  // namespace

bool LoadUiScript(const std::string& path, std::vector<UiAction>* actions, std::string* error) {
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the script " + path;
    return false;
  }
  int no = 0;
  for (std::string line; std::getline(in, line);) {
    ++no;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') continue;
    const size_t space = line.find_first_of(" \t", start);
    const std::string verb = line.substr(start, space == std::string::npos ? std::string::npos : space - start);
    // What follows the verb, without the blanks around it ("click " has none).
    std::string rest;
    if (space != std::string::npos) {
      const size_t from = line.find_first_not_of(" \t", space);
      if (from != std::string::npos) rest = line.substr(from, line.find_last_not_of(" \t") + 1 - from);
    }
    UiAction a{};
    a.line = no;
    bool ok = true;
    if (verb == "click" || verb == "tab") {
      // A number is a control id (a tab's index); anything else a name (a tab's caption).
      a.kind = verb == "click" ? UiAction::kClick : UiAction::kTab;
      ok = !rest.empty();
      if (ok && !ParseNumber(rest, &a.number)) a.text = rest;
    } else if (verb == "menu") {
      a.kind = UiAction::kMenu;
      ok = ParseNumber(rest, &a.number);
    } else if (verb == "type") {
      a.kind = UiAction::kType;
      a.text = rest;
      ok = !rest.empty();
    } else if (verb == "key") {
      a.kind = UiAction::kKey;
      ok = ParseKey(rest, &a);
    } else if (verb == "wait") {
      a.kind = UiAction::kWait;
      ok = ParseNumber(rest, &a.number);
    } else if (verb == "close") {
      a.kind = UiAction::kClose;
      ok = rest.empty();
    } else {
      *error = path + ":" + std::to_string(no) + ": unknown action " + cli::Printable(verb) +
               " (click ID|NAME, tab CAPTION|INDEX, menu ID, type TEXT, key NAME, wait MS, close)";
      return false;
    }
    if (!ok) {
      *error = path + ":" + std::to_string(no) + ": bad " + verb +
               (rest.empty() ? ": it needs a value" : " " + cli::Printable(rest));
      return false;
    }
    actions->push_back(a);
  }
  return true;
}

bool RunUserInterface(TwainHost& host, TW_USERINTERFACE* ui, const std::vector<UiAction>& script, std::string* error) {
  ui->ShowUI = TRUE;
  ui->ModalUI = FALSE;
  ui->hParent = nullptr;
  const TW_UINT16 rc = host.Call(DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, ui);
  if (rc != TWRC_SUCCESS) {
    *error = "enable with the user interface: rc " + std::to_string(rc);
    return false;
  }
  g_script = ScriptState{};
  g_script.actions = &script;
  WhUser_AddIdleHandler(RunNextAction);
  WhUser_SetStallHandler(OnStall);
  bool ready = false, closeRequested = false;
  auto onNotice = [&](TW_UINT16 msg) {
    ready = ready || msg == MSG_XFERREADY;
    closeRequested = closeRequested || msg == MSG_CLOSEDSREQ;
  };
  host.RunEventLoop([&](const TwainNotice& n) { onNotice(n.msg); });
  MSG msg;
  while (!ready && !closeRequested && GetMessageA(&msg, nullptr, 0, 0) > 0) {
    // Every message goes to the source first, as a Windows application's loop does.
    TW_EVENT event{&msg, MSG_NULL};
    if (host.Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_NOTDSEVENT) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    onNotice(event.TWMessage);
    host.RunEventLoop([&](const TwainNotice& n) { onNotice(n.msg); });
  }
  WhUser_RemoveIdleHandler(RunNextAction);
  WhUser_SetStallHandler(nullptr);
  g_script.actions = nullptr;
  if (ready) return true;
  *error = closeRequested ? "the source asked to close (MSG_CLOSEDSREQ) before an image was ready"
                          : "no image: " + (g_script.error.empty() ? std::string("the loop ended") : g_script.error);
  return false;
}
