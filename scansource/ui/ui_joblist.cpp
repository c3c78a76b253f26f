// The job-list hooks and a job's Save As dialog. No code creates a job-list
// window, so every hook does only the part that needs no window.
#include "ui_joblist.h"

#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include "window_seam.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "winhost/commdlg.h"
#include "text_ids.h"

// Only ever cleared in this code; every use checks it for null first.
HWND g_jobListWnd;

namespace {

// Set by JobList_Open while no job-list window exists.
WNDPROC g_jobListProc;
// Non-null while the job info dialog is open; JobList_ShowInfoDialog returns 0 instead of opening
// a second one.
DLGPROC g_infoGuard;

// The common Save As dialog's standard ids for the file-type combo and the file name edit.
enum { kTypeCombo = 1136, kNameEdit = 1152 };

// Indexed by file type 0-5. Each entry ends in '|', which JobList_SaveAsDialog turns into nul
// separators, and the hook reads the extension between "(*." and ")".
const char* const kFilterEntries[6] = {
    "Bitmap (*.BMP)|*.bmp|",        "TIFF (*.TIF)|*.tif|",  "PCX (*.PCX)|*.pcx|",
    "Photoshop 2.5 (*.PSD)|*.psd|", "Targa (*.TGA)|*.tga|", "JPEG (*.JPG)|*.jpg|",
};

// Returns FALSE for every message; its address also serves as the re-entry guard's value.
INT_PTR CALLBACK JobInfoProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The directory keeps its trailing backslash, and a path with no backslash gives an empty
// directory; "C:\scan\a.bmp" splits into "C:\scan\" and "a.bmp". Both parts are cut to their
// buffer sizes.
void SplitPath(const char* path, char* directory, size_t directorySize, char* name, size_t nameSize) {
  const char* slash = strrchr(path, '\\');
  const size_t keep = slash ? static_cast<size_t>(slash - path + 1) : 0;
  snprintf(directory, directorySize, "%.*s", static_cast<int>(keep), path);
  snprintf(name, nameSize, "%s", slash ? slash + 1 : path);
}

}  // namespace

LRESULT CALLBACK JobList_WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(wnd, msg, wParam, lParam);
}

int JobList_Open(void) {
  if (!g_jobListWnd) g_jobListProc = JobList_WndProc;
  return 1;
}

HWND JobList_Window(void) { return g_jobListWnd; }

// Destroys the window only if it is still live, but always clears the handle.
void JobList_Destroy(void) {
  if (g_jobListWnd && IsWindow(g_jobListWnd)) DestroyWindow(g_jobListWnd);
  g_jobListWnd = nullptr;
}

// The job list is disabled while the modal dialog runs. The current job from the value store goes
// to the dialog as its init parameter.
int JobList_ShowInfoDialog(void) {
  if (g_infoGuard) return 0;
  g_infoGuard = JobInfoProc;
  if (g_jobListWnd) EnableWindow(g_jobListWnd, FALSE);
  ScanJob* job = nullptr;
  UIValue_Get(kValCurrentJob, &job);
  Loc_DialogBoxParam(g_resInstance, "IDD_JOBINFO", g_uiHandles.mainWnd, JobInfoProc, reinterpret_cast<LPARAM>(job));
  if (g_jobListWnd) EnableWindow(g_jobListWnd, TRUE);
  g_infoGuard = nullptr;
  return 1;
}

INT_PTR JobList_ShowJpegOptionDialog(HWND owner) {
  return Loc_DialogBox(g_resInstance, "TW_JPEG_OPTION", owner, JobInfoProc);
}

UINT_PTR CALLBACK JobList_SaveAsHook(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_INITDIALOG) return 1;
  if (msg != WM_COMMAND) return 0;
  // Trace for a change of type: "TIFF (*.TIF)" yields the 3 characters after "(*.", lowercased to
  // "tif", so the name "scan1.bmp" becomes "scan1.tif".
  if (LOWORD(wParam) == kTypeCombo && HIWORD(wParam) == CBN_SELCHANGE) {
    HWND combo = GetDlgItem(dialog, kTypeCombo);
    const LRESULT index = SendMessageA(combo, CB_GETCURSEL, 0, 0);
    char entry[128] = "";
    if (index < 0 || SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(entry)) < 0)
      return 0;
    const char* open = strchr(entry, '(');
    const char* close = strrchr(entry, ')');
    // Requires at least "(*." before the closing parenthesis; otherwise the name is left alone.
    if (!open || !close || close < open + 3) return 0;
    char extension[16] = "";
    snprintf(extension, sizeof extension, "%.*s", static_cast<int>(close - (open + 3)), open + 3);
    for (char* c = extension; *c; ++c) *c = static_cast<char>(tolower(static_cast<unsigned char>(*c)));
    char name[MAX_PATH] = "";
    GetDlgItemTextA(dialog, kNameEdit, name, sizeof name);
    char* dot = strrchr(name, '.');
    char result[MAX_PATH + 16];
    if (dot)
      snprintf(result, sizeof result, "%.*s.%s", static_cast<int>(dot - name), name, extension);
    else
      snprintf(result, sizeof result, "%s", extension);
    SetDlgItemTextA(dialog, kNameEdit, result);
    return 0;
  }
  // Returning 0 lets the dialog close normally once the JPEG options dialog, opened for combo
  // position 5, returns.
  if (LOWORD(wParam) == IDOK) {
    HWND combo = GetDlgItem(dialog, kTypeCombo);
    if (combo && SendMessageA(combo, CB_GETCURSEL, 0, 0) == 5) JobList_ShowJpegOptionDialog(dialog);
  }
  return 0;
}

int JobList_SaveAsDialog(HWND owner, ScanJob* job) {
  if (!job) return 0;
  char filter[256] = "";
  int types[6];
  int count = 0;
  // types maps each position in the built filter list to its file type; the dialog's 1-based
  // nFilterIndex selects types[index - 1].
  for (int type = 0; type < 6; ++type)
    if (Job_IsFileTypeAllowed(job->scanMode, type)) {
      strncat(filter, kFilterEntries[type], sizeof filter - strlen(filter) - 1);
      types[count++] = type;
    }
  const size_t length = strlen(filter);
  // The separator is the last character written, '|'. Replacing every one with nul, with the
  // zeroed buffer behind it, ends the list with the double nul the dialog expects.
  const char separator = length ? filter[length - 1] : '|';
  for (size_t i = 0; i < length; ++i)
    if (filter[i] == separator) filter[i] = 0;
  // Defaults to the first allowed type when the job's own type is not allowed for its scan mode.
  int index = 1;
  for (int i = 0; i < count; ++i)
    if (types[i] == job->fileType) index = i + 1;
  char file[256] = "";
  snprintf(file, sizeof file, "%s", job->name);
  // In that case the suggested name takes the extension of the preselected type.
  if (count && types[index - 1] != job->fileType) {
    char name[sizeof job->name];
    snprintf(name, sizeof name, "%s", job->name);
    Job_SetExtension(name, types[index - 1]);
    snprintf(file, sizeof file, "%s", name);
  }
  char title[256] = "";
  OPENFILENAMEA ofn{};
  // The older structure size keeps the dialog from reading fields beyond it.
  ofn.lStructSize = OPENFILENAME_SIZE_VERSION_400A;
  ofn.hwndOwner = owner;
  ofn.lpstrFilter = filter;
  ofn.nFilterIndex = static_cast<DWORD>(index);
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrFileTitle = title;
  ofn.nMaxFileTitle = sizeof title;
  ofn.lpstrInitialDir = job->directory;
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLEHOOK;
  ofn.lpfnHook = JobList_SaveAsHook;
  // Cancelling returns 0; every later path returns 1, even when the chosen name is rejected and
  // the job is left unchanged.
  if (!GetSaveFileNameA(&ofn)) return 0;
  if (count && ofn.nFilterIndex >= 1 && ofn.nFilterIndex <= static_cast<DWORD>(count))
    job->fileType = types[ofn.nFilterIndex - 1];
  char directory[MAX_PATH + 1], name[MAX_PATH + 1];
  SplitPath(file, directory, sizeof directory, name, sizeof name);
  char text[256] = "", caption[64] = "";
  // A name or directory too long for the job's fields is refused with a message instead of being
  // cut.
  if (strlen(name) >= sizeof job->name || strlen(directory) >= sizeof job->directory) {
    // The job keeps at most 31 characters of name: a longer one would be cut
    // into another file's name.
    MessageBeep(0xFFFFFFFF);
    Loc_GetString(kTxtMsgError, caption, sizeof caption);
    snprintf(text, sizeof text, "The file name is longer than %d characters.", static_cast<int>(sizeof job->name) - 1);
    MessageBoxA(GetFocus(), text, caption, MB_OK);
    return 1;
  }
  // Job_NameInUse gets the job's number together with the new directory and name; a reported clash
  // leaves the job unchanged.
  if (Job_NameInUse(job->number, directory, name)) {
    MessageBeep(0xFFFFFFFF);
    Loc_GetString(kTxtMsgJobNameExist, text, sizeof text);
    Loc_GetString(kTxtMsgError, caption, sizeof caption);
    MessageBoxA(GetFocus(), text, caption, MB_OK);
    return 1;
  }
  // Both fit (checked above); the precision says so to the compiler too.
  snprintf(job->name, sizeof job->name, "%.*s", static_cast<int>(sizeof job->name) - 1, name);
  snprintf(job->directory, sizeof job->directory, "%.*s", static_cast<int>(sizeof job->directory) - 1, directory);
  return 1;
}
