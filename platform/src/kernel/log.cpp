// The per-process event log and the recorders that feed it: debug output,
// beeps and message boxes (answered from a script or by the default button).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>

#include "internal.h"
#include "dialog/dlg_internal.h"
#include "user/user_internal.h"

namespace {
struct Record {
  int kind;
  std::string text, caption;
  DWORD arg, style, owner;
  int answer;
  DWORD thread = GetCurrentThreadId();
};
std::recursive_mutex g_mutex;
// The log keeps the latest events and debug output only, so that a long
// run (a print job of thousands of pages) does not grow with its length;
// a test sees everything since its start, far below these bounds.
constexpr size_t kMaxRecords = 10000;
constexpr size_t kMaxDebugText = 1 << 20;
std::deque<Record> g_log;
std::string g_debug;
// Takes the debug output as it comes instead of the log (WhLog_SetDebugHandler).
WH_DEBUG_HANDLER g_debugHandler = nullptr;
void* g_debugContext = nullptr;

struct ScriptEntry {
  bool any;
  std::string match;
  int answer;
};
std::deque<ScriptEntry> g_script;
std::string g_answersFile;  // the WINHOST_ANSWERS file whose lines are in the script
WH_MSGBOX_HANDLER g_handler = nullptr;

bool Tracing() {
  static int trace = -1;
  if (trace < 0) {
    const char* env = getenv("WINHOST_TRACE");
    trace = env && *env == '1';
  }
  return trace == 1;
}

const char* KindName(int kind) {
  switch (kind) {
    case WH_EV_DEBUG: return "debug";
    case WH_EV_BEEP: return "beep";
    case WH_EV_MSGBOX: return "msgbox";
    case WH_EV_EXEC: return "exec";
    case WH_EV_RESTART: return "restart";
    case WH_EV_PRIVILEGE: return "privilege";
    case WH_EV_SHELL: return "shell";
    case WH_EV_HELP: return "help";
    default: return "note";
  }
}

void AddRecord(Record r) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (r.kind == WH_EV_DEBUG && g_debugHandler) {
    if (Tracing()) fprintf(stderr, "[winhost debug] %s (%u)\n", r.text.c_str(), (unsigned)r.arg);
    g_debugHandler(r.text.c_str(), g_debugContext);
    return;
  }
  if (r.kind == WH_EV_DEBUG) {
    g_debug += r.text;
    // The older half goes at once, so that trimming costs nothing per call.
    if (g_debug.size() > kMaxDebugText) g_debug.erase(0, g_debug.size() - kMaxDebugText / 2);
  }
  if (Tracing())
    fprintf(stderr, "[winhost %s] %s%s%s (%u)\n", KindName(r.kind), r.caption.c_str(), r.caption.empty() ? "" : ": ",
            r.text.c_str(), (unsigned)r.arg);
  g_log.push_back(std::move(r));
  if (g_log.size() > kMaxRecords) g_log.pop_front();
}

int ParseAnswer(std::string s) {
  while (!s.empty() && (s.back() == '\r' || s.back() == ' ')) s.pop_back();
  static const struct {
    const char* name;
    int id;
  } names[] = {{"OK", IDOK},         {"CANCEL", IDCANCEL}, {"ABORT", IDABORT}, {"RETRY", IDRETRY},
               {"IGNORE", IDIGNORE}, {"YES", IDYES},       {"NO", IDNO}};
  for (const auto& n : names)
    if (wh::SameNameNoCase(s, n.name)) return n.id;
  return atoi(s.c_str());
}

// WINHOST_ANSWERS names a file of "text-part|answer" lines (an empty text part matches any box).
void LoadAnswersLocked() {
  const char* file = getenv("WINHOST_ANSWERS");
  if (!file || !*file || g_answersFile == file) return;
  g_answersFile = file;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    size_t bar = line.rfind('|');
    std::string match = bar == std::string::npos ? "" : line.substr(0, bar);
    int answer = ParseAnswer(bar == std::string::npos ? line : line.substr(bar + 1));
    g_script.push_back({match.empty(), match, answer});
  }
}
}  // namespace

namespace wh {
void ForgetMsgBoxHandlerIn(uintptr_t lo, uintptr_t hi) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  uintptr_t p = (uintptr_t)(void*)g_handler;
  if (p >= lo && p < hi) g_handler = nullptr;
}
}  // namespace wh

extern "C" {

WH_EXPORT void WINAPI WhLog_Add(int kind, const char* text, const char* caption, DWORD arg) {
  AddRecord({kind, text ? text : "", caption ? caption : "", arg, 0, 0, 0});
}

WH_EXPORT int WINAPI WhLog_Count(int kind) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (kind == WH_EV_ANY) return (int)g_log.size();
  int n = 0;
  for (const auto& r : g_log) n += r.kind == kind;
  return n;
}

WH_EXPORT BOOL WINAPI WhLog_Get(int kind, int index, WH_EVENT* out) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  int n = 0;
  for (const auto& r : g_log) {
    if (kind != WH_EV_ANY && r.kind != kind) continue;
    if (n++ == index) {
      if (out) *out = WH_EVENT{r.kind, r.text.c_str(), r.caption.c_str(), r.arg, r.style, r.owner, r.answer, r.thread};
      return TRUE;
    }
  }
  return FALSE;
}

WH_EXPORT const char* WINAPI WhLog_DebugText(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return g_debug.c_str();
}

WH_EXPORT void WINAPI WhLog_SetDebugHandler(WH_DEBUG_HANDLER handler, void* context) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_debugHandler = handler;
  g_debugContext = context;
}

WH_EXPORT void WINAPI WhLog_Clear(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_log.clear();
  g_debug.clear();
}

WH_EXPORT void WINAPI OutputDebugStringA(LPCSTR text) { WhLog_Add(WH_EV_DEBUG, text, nullptr, 0); }

WH_EXPORT void WINAPI OutputDebugStringW(LPCWSTR text) {
  WhLog_Add(WH_EV_DEBUG, text ? wh::ToAnsi(text).c_str() : "", nullptr, 0);
}

WH_EXPORT BOOL WINAPI MessageBeep(UINT type) {
  WhLog_Add(WH_EV_BEEP, "", nullptr, type);
  return TRUE;
}

WH_EXPORT void WINAPI WhMsgBox_Push(const char* match, int answer) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_script.push_back({match == nullptr, match ? match : "", answer});
}

WH_EXPORT void WINAPI WhMsgBox_ClearScript(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_script.clear();
}

WH_EXPORT int WINAPI WhMsgBox_Pending(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return (int)g_script.size();
}

WH_EXPORT int WINAPI WhMsgBox_DefaultAnswer(UINT style) {
  int def = (int)((style & MB_DEFMASK) >> 8);  // 0, 1, 2 for the first, second, third button
  static const int buttons[][3] = {
      {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
      {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
  };
  UINT type = style & MB_TYPEMASK;
  if (type > 5) type = 0;
  return buttons[type][def > 2 ? 0 : def];
}

WH_EXPORT void WINAPI WhMsgBox_SetHandler(WH_MSGBOX_HANDLER handler) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_handler = handler;
}

WH_EXPORT int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::string t = text ? text : "";
  std::string c = caption ? caption : "Error";
  int answer = 0;
  bool scripted = false;
  WH_MSGBOX_HANDLER handler;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    LoadAnswersLocked();
    for (auto it = g_script.begin(); it != g_script.end(); ++it) {
      if (it->any || t.find(it->match) != std::string::npos || c.find(it->match) != std::string::npos) {
        answer = it->answer;
        scripted = true;
        g_script.erase(it);
        break;
      }
    }
    handler = g_handler;
  }
  if (!scripted) answer = WhMsgBox_DefaultAnswer(type);
  if (handler) answer = handler(owner, t.c_str(), c.c_str(), type, answer, scripted);
  // The box is a dialog window: the script's or the handler's answer is
  // clicked in it. On the desktop a box nothing answered waits for the
  // person (the mouse and the keys, as Windows' boxes take them); headless
  // it gets its default button, unless the script's steps act in it.
  const bool person = !scripted && !handler && wh::user::DisplayForWindow();
  bool decided = scripted || handler || (!person && !wh::dlg::StepsPending());
  answer = wh::dlg::ShowMessageBox(owner, t, c, type, answer, decided);
  if (!scripted && !handler && !Tracing())
    fprintf(stderr, "[message box] %s: %s -> %d\n", c.c_str(), t.c_str(), answer);
  Record r{WH_EV_MSGBOX, t, c, 0, type, (DWORD)(UINT_PTR)owner, answer};
  AddRecord(r);
  return answer;
}

WH_EXPORT int WINAPI MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  std::string t = text ? wh::ToAnsi(text) : "";
  std::string c = caption ? wh::ToAnsi(caption) : "Error";
  return MessageBoxA(owner, t.c_str(), c.c_str(), type);
}

}  // extern "C"
