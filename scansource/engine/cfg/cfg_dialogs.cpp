// The Open and Save As dialogs for user setting files (*.twn): the old-style
// common file dialog with a hook that adds the overwrite/append or
// current-job/all-jobs choice.
#include <string.h>

#include "cfg/uivalue_state.h"
#include "cfg/cfg_batch.h"
#include "cfg_settings.h"
#include "ds/ds_state.h"
#include "loc_table.h"
#include "text_ids.h"
#include "uivalue.h"
#include "util/util_path.h"
#include "winhost/win32.h"
#include "cfg/cfg_state.h"
#include "window_seam.h"

namespace {

// Control ids of the added group box and radio buttons. Each pair serves as the first and last id
// for CheckRadioButton, which checks one button in that range and clears the other.
enum {
  kLoadOverwrite = 551,
  kLoadAppend = 552,
  kSaveCurrentJob = 555,
  kSaveAllJobs = 556,
  kGroupId = 550,
  // Size of the file and directory buffers, and the nMaxFile passed to the dialog.
  kBufferSize = 256,
};

struct Choice {
  int group, first, second;  // text ids
  int firstId, secondId;     // control ids
  // Points at g_loadAppend or g_saveAllJobs; the hook writes 0 or 1 there as the user clicks.
  int* result;               // 0 first, 1 second
};

const Choice kLoadChoice = {kTxtDlgLoadGroup, kTxtDlgLoadOverwrite, kTxtDlgLoadAppend,
                            kLoadOverwrite,   kLoadAppend,          &g_loadAppend};
const Choice kSaveChoice = {kTxtDlgSaveGroup, kTxtDlgSaveCurrentJob, kTxtDlgSaveAllJobs,
                            kSaveCurrentJob,  kSaveAllJobs,          &g_saveAllJobs};
// Set only for the length of one GetOpenFileNameA or GetSaveFileNameA call, so the hook knows
// which choice to add. While it is null the hook does nothing.
const Choice* g_choice;

void Text(int id, char* buffer, int size) {
  // A missing string gives an empty label instead of leftover buffer contents.
  if (!Loc_GetString(id, buffer, size)) buffer[0] = 0;
}

// The group box and its two radio buttons go below the dialog's own
// controls: the dialog grows by their height.
void AddChoice(HWND dialog, const Choice& c) {
  RECT r;
  GetWindowRect(dialog, &r);
  RECT client;
  GetClientRect(dialog, &client);
  // The group box is extra - 8 pixels high, and the radio buttons sit 18 pixels below its top.
  const int extra = 56;
  MoveWindow(dialog, r.left, r.top, r.right - r.left, r.bottom - r.top + extra, FALSE);
  // The new controls start 4 pixels under the old client area's bottom, inside the height just
  // added.
  const int top = client.bottom + 4, width = client.right - 16;
  HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(dialog, GWL_HINSTANCE));
  char text[128];
  Text(c.group, text, sizeof text);
  CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 8, top, width, extra - 8, dialog,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(kGroupId)), instance, nullptr);
  Text(c.first, text, sizeof text);
  CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON, 16, top + 18,
                  width / 2 - 12, 20, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.firstId)), instance,
                  nullptr);
  Text(c.second, text, sizeof text);
  CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 8 + width / 2, top + 18,
                  width / 2 - 12, 20, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.secondId)), instance,
                  nullptr);
  // The starting check follows the result's current value, which the caller sets before opening
  // the dialog.
  CheckRadioButton(dialog, c.firstId, c.secondId, *c.result ? c.secondId : c.firstId);
}

UINT_PTR CALLBACK ChoiceHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (!g_choice) return 0;
  if (message == WM_INITDIALOG) {
    AddChoice(dialog, *g_choice);
    return 1;
  }
  if (message == WM_COMMAND) {
    const int id = LOWORD(wParam);
    if (id == g_choice->firstId) *g_choice->result = 0;
    // Clicks update the result at once. The callers act on it only after the dialog returns with a
    // file chosen.
    if (id == g_choice->secondId) *g_choice->result = 1;
  }
  return 0;
}

// "TWAIN Setting (*.TWN)|*.twn|" with every "|" a terminating zero.
void Filter(char* out, size_t size) {
  // size - 1 keeps one byte free for the second terminator written after the string.
  lstrcpynA(out, "TWAIN Setting (*.TWN)|*.twn|", static_cast<int>(size - 1));
  const size_t n = strlen(out);
  for (size_t i = 0; i < n; ++i)
    if (out[i] == '|') out[i] = 0;
  // out[n] already holds the string's own terminator, so this adds the second zero that ends the
  // filter list.
  out[n + 1] = 0;
}

void Prepare(OPENFILENAMEA* ofn, char* file, char* directory, char* filter, DWORD flags) {
  memset(ofn, 0, sizeof *ofn);
  // The file box starts with the pattern, so only setting files are listed until a name is typed.
  lstrcpyA(file, "*.twn");
  // The dialog opens in the folder of the last settings file; an empty root lets the dialog
  // choose.
  Path_GetRoot(g_store.settingsFileName, directory, kBufferSize);
  // The version 4 structure size, as the old-style hooked dialog takes it.
  ofn->lStructSize = OPENFILENAME_SIZE_VERSION_400;
  ofn->hwndOwner = GetFocus();
  ofn->hInstance = g_resInstance ? g_resInstance : g_instance;
  ofn->lpstrFilter = filter;
  ofn->lpstrFile = file;
  ofn->nMaxFile = kBufferSize;
  ofn->lpstrInitialDir = directory[0] ? directory : nullptr;
  ofn->Flags = flags;
  ofn->lpfnHook = ChoiceHook;
}

}  // namespace

int Cfg_LoadDialog(void) {
  char file[kBufferSize], directory[kBufferSize], filter[64];
  Filter(filter, sizeof filter);
  OPENFILENAMEA ofn;
  Prepare(&ofn, file, directory, filter,
          OFN_HIDEREADONLY | OFN_ENABLEHOOK | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_NONETWORKBUTTON);
  // Append is preselected when more than one job exists.
  g_loadAppend = g_settings.jobCount > 1 ? 1 : 0;
  g_choice = &kLoadChoice;
  const BOOL chosen = GetOpenFileNameA(&ofn);
  g_choice = nullptr;
  // When cancelled, nothing is remembered or loaded.
  if (!chosen) return 0;
  lstrcpynA(g_store.settingsFileName, file, sizeof g_store.settingsFileName);
  Cfg_LoadFile(file, g_loadAppend, &g_settings);
  return 1;
}

int Cfg_SaveAsDialog(ScanSettings* settings) {
  // Eight bytes beyond nMaxFile leave room for the ".twn" appended below.
  char file[kBufferSize + 8], directory[kBufferSize], filter[64];
  Filter(filter, sizeof filter);
  OPENFILENAMEA ofn;
  Prepare(&ofn, file, directory, filter, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLEHOOK | OFN_NONETWORKBUTTON);
  // All jobs is preselected when more than one job exists.
  g_saveAllJobs = g_settings.jobCount > 1 ? 1 : 0;
  g_choice = &kSaveChoice;
  const BOOL chosen = GetSaveFileNameA(&ofn);
  g_choice = nullptr;
  if (!chosen) return 0;
  // A name without a point gets the setting-file extension.
  const char* name = strrchr(file, '\\');
  // Only the part after the last backslash is tested, so a dot in a folder name does not count:
  // "C:\a.b\scan" becomes "C:\a.b\scan.twn".
  if (!strchr(name ? name : file, '.')) lstrcatA(file, ".twn");
  // The name is remembered before saving, so Cfg_Save targets this file later even if this save
  // fails.
  lstrcpynA(g_store.settingsFileName, file, sizeof g_store.settingsFileName);
  return Cfg_SaveFileReported(file, g_saveAllJobs, settings);
}
