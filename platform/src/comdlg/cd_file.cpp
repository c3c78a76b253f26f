// The Open and Save As dialogs: a dialog with a name field, the file list of
// the folder shown, the file-type combo built from the filter, OK and
// Cancel; hooks of the old kind (the dialog's messages first) and of the
// explorer kind (a child dialog with CDN_ notices); templates of the
// caller's own; answers from the file script or the user's steps.
#include <algorithm>
#include <cstring>
#include <deque>

#include "dialog/dlg_internal.h"
#include "winhost/commdlg.h"

namespace wh::dlg {
namespace {

// The extended error of this thread's last dialog: Run resets it and CommDlgExtendedError reads
// it.
thread_local DWORD t_error = 0;

std::recursive_mutex g_mutex;
struct Answer {
  bool cancel;
  std::string name;
};
// Scripted answers, taken front first by ScriptStep and guarded by g_mutex; an entry with cancel
// set presses Cancel, any other types its name and presses OK.
std::deque<Answer> g_answers;

// The state of one running dialog, on Run's stack for as long as the modal loop runs; g_files maps
// both the dialog and its explorer child to it.
struct FileDialog {
  OPENFILENAMEA* ofn = nullptr;
  bool save = false;
  HWND dialog = nullptr;
  HWND child = nullptr;                                      // the explorer hook's dialog
  std::string folder;                                        // the folder shown, full Windows path
  std::vector<std::pair<std::string, std::string>> filters;  // description, patterns
  std::string chosen;
};
StateMap<FileDialog*> g_files;  // dialog (and child dialog) -> its state

// Only a hook without OFN_EXPLORER sees the main dialog's messages; an explorer hook is reached
// through the child dialog and CDN_ notices instead.
bool OldHook(const FileDialog* f) {
  return (f->ofn->Flags & OFN_ENABLEHOOK) && f->ofn->lpfnHook && !(f->ofn->Flags & OFN_EXPLORER);
}

// Splits on ';', dropping leading spaces and empty entries: "*.c; *.h;" gives "*.c" then "*.h",
// and the empty tail after the last ';' is skipped before the loop breaks.
std::vector<std::string> Split(const std::string& patterns) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t semi = patterns.find(';', start);
    std::string p = patterns.substr(start, semi == std::string::npos ? std::string::npos : semi - start);
    while (!p.empty() && p.front() == ' ') p.erase(p.begin());
    if (!p.empty()) out.push_back(p);
    if (semi == std::string::npos) break;
    start = semi + 1;
  }
  return out;
}

bool Wild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

bool IsFolder(const std::string& path) {
  DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The patterns of the filter selected in the combo; no selection or no filters lists every file.
std::string Patterns(FileDialog* f) {
  int sel = (int)SendDlgItemMessageA(f->dialog, cmb1, CB_GETCURSEL, 0, 0);
  if (sel >= 0 && sel < (int)f->filters.size()) return f->filters[(size_t)sel].second;
  return "*.*";
}

// Rebuilds both lists for the current folder: files matching any pattern, each once even when
// patterns overlap, then every subfolder but "." so that ".." stays for going up.
void FillList(FileDialog* f, const std::string& patterns) {
  HWND list = GetDlgItem(f->dialog, lst1);
  HWND folders = GetDlgItem(f->dialog, lst2);
  if (list) SendMessageA(list, LB_RESETCONTENT, 0, 0);
  if (folders) SendMessageA(folders, LB_RESETCONTENT, 0, 0);
  SetDlgItemTextA(f->dialog, stc1, f->folder.c_str());
  WIN32_FIND_DATAA fd;
  for (const std::string& p : Split(patterns)) {
    HANDLE h = FindFirstFileA(JoinWin(f->folder, p).c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) continue;
    do {
      if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && list &&
          SendMessageA(list, LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)fd.cFileName) < 0)
        SendMessageA(list, LB_ADDSTRING, 0, (LPARAM)fd.cFileName);
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  if (folders) {
    HANDLE h = FindFirstFileA(JoinWin(f->folder, "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      do {
        if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && strcmp(fd.cFileName, "."))
          SendMessageA(folders, LB_ADDSTRING, 0, (LPARAM)fd.cFileName);
      } while (FindNextFileA(h, &fd));
      FindClose(h);
    }
  }
}

// Sends a CDN_ notice to the explorer hook's child dialog; the answer is its DWL_MSGRESULT, zeroed
// first so a stale value is never read, and counts only when the hook returned nonzero.
LRESULT NotifyChild(FileDialog* f, UINT code) {
  if (!f->child) return 0;
  OFNOTIFYA n{};
  n.hdr.hwndFrom = f->dialog;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lpOFN = f->ofn;
  n.pszFile = f->ofn->lpstrFile;
  SetWindowLongA(f->child, DWL_MSGRESULT, 0);
  LRESULT r = SendMessageA(f->child, WM_NOTIFY, 0, (LPARAM)&n);
  return r ? GetWindowLongA(f->child, DWL_MSGRESULT) : 0;
}

std::string Title(FileDialog* f) {
  if (f->ofn->lpstrTitle && *f->ofn->lpstrTitle) return f->ofn->lpstrTitle;
  return f->save ? "Save As" : "Open";
}

int Box(FileDialog* f, const std::string& text, UINT type) {
  return MessageBoxA(f->dialog, text.c_str(), Title(f).c_str(), type);
}

// OK pressed: a pattern filters the list, a folder is entered, a file name
// is checked and, when accepted, written back and the dialog ends.
void Accept(FileDialog* f) {
  char buf[MAX_PATH * 2];
  GetDlgItemTextA(f->dialog, edt1, buf, sizeof buf);
  std::string name = buf;
  while (!name.empty() && name.back() == ' ') name.pop_back();
  if (name.empty()) return;
  std::string full;
  // A drive letter or a leading slash makes the name absolute; a one-character name is always
  // joined to the folder shown.
  bool absolute = name.size() > 1 && (name[1] == ':' || name[0] == '\\' || name[0] == '/');
  if (!FullPath(absolute ? name : JoinWin(f->folder, name), full)) {
    Box(f, name + "\nThe file name is not valid.", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // A typed pattern filters the list instead of choosing: "C:\src\*.c" lists the .c files of
  // C:\src and makes it the folder when it exists.
  if (Wild(name)) {
    std::string dir = DirName(full);
    if (IsFolder(dir)) f->folder = dir;
    FillList(f, BaseName(full));
    return;
  }
  if (IsFolder(full)) {
    f->folder = full;
    SetDlgItemTextA(f->dialog, edt1, "");
    FillList(f, Patterns(f));
    NotifyChild(f, CDN_FOLDERCHANGE);
    return;
  }
  OPENFILENAMEA* o = f->ofn;
  std::string base = BaseName(full);
  // The default extension is added only to a base name with no dot at all.
  if (base.find('.') == std::string::npos && o->lpstrDefExt && *o->lpstrDefExt) {
    full += '.';
    full += o->lpstrDefExt;
    base = BaseName(full);
  }
  std::string dir = DirName(full);
  DWORD flags = o->Flags;
  // OFN_NOVALIDATE skips every check below; otherwise the folder test comes first, then existence,
  // then the two prompts.
  if (!(flags & OFN_NOVALIDATE)) {
    if ((flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && !IsFolder(dir)) {
      Box(f, full + "\nPath does not exist.\nPlease verify the correct path was given.", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    bool exists = Exists(full);
    if ((flags & OFN_FILEMUSTEXIST) && !exists) {
      Box(f, full + "\nFile not found.\nPlease verify the correct file name was given.", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    if (f->save && exists && (flags & OFN_OVERWRITEPROMPT) &&
        Box(f, full + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
      return;
    if (!exists && (flags & OFN_CREATEPROMPT) &&
        Box(f, full + "\nThis file does not exist.\nDo you want to create it?", MB_YESNO | MB_ICONQUESTION) != IDYES)
      return;
  }
  // The message boxes above run while the dialog is up, so it may be gone by now.
  if (!IsWindow(f->dialog)) return;
  // The buffers: a file buffer too small gets the size it needs in its first two bytes.
  if (!o->lpstrFile || full.size() + 1 > o->nMaxFile) {
    if (o->lpstrFile && o->nMaxFile >= 2) {
      // The needed size is a WORD, so it is capped at 0xFFFF; ending with IDCANCEL makes Run
      // return FALSE with FNERR_BUFFERTOOSMALL left to read.
      WORD need = (WORD)std::min<size_t>(full.size() + 1, 0xFFFF);
      memcpy(o->lpstrFile, &need, 2);
    }
    t_error = FNERR_BUFFERTOOSMALL;
    EndDialog(f->dialog, IDCANCEL);
    return;
  }
  // The notice comes after validation but before anything is written back, so a refused name
  // leaves the caller's structure untouched.
  if (NotifyChild(f, CDN_FILEOK)) return;  // the hook refused the name
  memcpy(o->lpstrFile, full.c_str(), full.size() + 1);
  // For "C:\DOCS\A.TXT" (13 chars, base "A.TXT") the offset is 8 and the extension starts at 8+1+1
  // = 10; no dot points it at the terminator, a trailing dot gives 0.
  o->nFileOffset = (WORD)(full.size() - base.size());
  size_t dot = base.rfind('.');
  o->nFileExtension = dot == std::string::npos ? (WORD)full.size()
                      : dot + 1 == base.size() ? (WORD)0
                                               : (WORD)(o->nFileOffset + dot + 1);
  if (o->lpstrFileTitle && o->nMaxFileTitle > 0) CopyOut(base, o->lpstrFileTitle, o->nMaxFileTitle);
  int sel = (int)SendDlgItemMessageA(f->dialog, cmb1, CB_GETCURSEL, 0, 0);
  // nFilterIndex counts from 1, the combo from 0.
  if (sel >= 0) o->nFilterIndex = (DWORD)sel + 1;
  std::string ext = dot == std::string::npos ? "" : base.substr(dot + 1);
  // Set only when a default extension exists and the chosen one differs from it, compared without
  // case; cleared in every other case.
  if (o->lpstrDefExt && !SameNameNoCase(ext, o->lpstrDefExt))
    o->Flags |= OFN_EXTENSIONDIFFERENT;
  else
    o->Flags &= ~(DWORD)OFN_EXTENSIONDIFFERENT;
  if (IsDlgButtonChecked(f->dialog, chx1))
    o->Flags |= OFN_READONLY;
  else
    o->Flags &= ~(DWORD)OFN_READONLY;
  // The current directory becomes the chosen file's folder unless OFN_NOCHANGEDIR is set.
  if (!(flags & OFN_NOCHANGEDIR)) SetCurrentDirectoryA(dir.c_str());
  // Run counts the dialog as answered only with IDOK and a non-empty chosen name.
  f->chosen = full;
  EndDialog(f->dialog, IDOK);
}

void Setup(HWND h, FileDialog* f) {
  OPENFILENAMEA* o = f->ofn;
  HWND combo = GetDlgItem(h, cmb1);
  for (auto& flt : f->filters)
    if (combo) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)flt.first.c_str());
  // nFilterIndex counts from 1; 0 or an index past the filters selects the first.
  int index = o->nFilterIndex > 0 ? (int)o->nFilterIndex - 1 : 0;
  if (index >= (int)f->filters.size()) index = 0;
  if (combo && !f->filters.empty()) SendMessageA(combo, CB_SETCURSEL, (WPARAM)index, 0);
  std::string initial = o->lpstrFile ? o->lpstrFile : "";
  std::string shown = initial;
  // The folder: the initial folder, else the folder of the file given, else the current one.
  std::string full;
  if (o->lpstrInitialDir && *o->lpstrInitialDir && FullPath(o->lpstrInitialDir, full) && IsFolder(full)) {
    f->folder = full;
  } else if (initial.find_first_of("\\/") != std::string::npos && FullPath(initial, full) && IsFolder(DirName(full))) {
    f->folder = DirName(full);
    // A file given with a path shows only its base name in the name field.
    shown = BaseName(full);
  } else {
    f->folder = CurrentDir();
  }
  // The patterns are taken before shown is replaced, so a wildcard initial name filters the list,
  // and an empty one shows the selected filter's patterns in the name field.
  std::string patterns = Wild(shown) ? shown : Patterns(f);
  if (shown.empty()) shown = Patterns(f);
  SetDlgItemTextA(h, edt1, shown.c_str());
  if (HWND readOnly = GetDlgItem(h, chx1)) {
    // Hidden or not, the box still reflects OFN_READONLY, and Accept reads it back.
    if (o->Flags & OFN_HIDEREADONLY) ShowWindow(readOnly, SW_HIDE);
    CheckDlgButton(h, chx1, (o->Flags & OFN_READONLY) ? BST_CHECKED : BST_UNCHECKED);
  }
  FillList(f, patterns);
}

// Forwards every message of the explorer child to the hook; at WM_INITDIALOG it finds the state
// through the parent's property and hands the hook the OPENFILENAME as its parameter.
INT_PTR CALLBACK ChildProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  FileDialog** pf = g_files.Get(h);
  FileDialog* f = pf ? *pf : nullptr;
  if (msg == WM_INITDIALOG) {
    f = reinterpret_cast<FileDialog*>(GetPropA(GetParent(h), "WhFileDialog"));
    if (f) *g_files.Make(h) = f;
    if (f) lp = (LPARAM)f->ofn;
  }
  // The entry is dropped, but f was read before, so the hook still sees WM_NCDESTROY.
  if (msg == WM_NCDESTROY) g_files.Drop(h);
  if (!f || !f->ofn->lpfnHook) return FALSE;
  return (INT_PTR)f->ofn->lpfnHook(h, msg, wp, lp);
}

INT_PTR CALLBACK FileProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  FileDialog** pf = g_files.Get(h);
  FileDialog* f = pf ? *pf : nullptr;
  if (msg == WM_INITDIALOG) {
    // Run passes the state as the creation parameter; the property lets the child dialog find it.
    f = reinterpret_cast<FileDialog*>(lp);
    *g_files.Make(h) = f;
    f->dialog = h;
    SetPropA(h, "WhFileDialog", (HANDLE)f);
    SetWindowTextA(h, Title(f).c_str());
    Setup(h, f);
    HWND edit = GetDlgItem(h, edt1);
    if (OldHook(f)) {
      // The hook sees the dialog first, with the structure as its parameter.
      UINT_PTR r = f->ofn->lpfnHook(h, WM_INITDIALOG, wp, (LPARAM)f->ofn);
      // A nonzero answer from the hook asks for the usual focus on the name field.
      if (r && edit) SetFocus(edit);
      return FALSE;
    }
    if (edit) SetDlgFocus(h, edit);
    return FALSE;
  }
  if (!f) return FALSE;
  if (msg == WM_NCDESTROY) {
    RemovePropA(h, "WhFileDialog");
    g_files.Drop(h);
    return FALSE;
  }
  // After WM_INITDIALOG an old-style hook sees each message first, and a nonzero answer skips the
  // dialog's own handling.
  if (OldHook(f) && f->ofn->lpfnHook(h, msg, wp, lp)) return TRUE;  // the hook handled it
  if (msg == WM_COMMAND) {
    int id = LOWORD(wp), code = HIWORD(wp);
    if (id == IDOK && code == BN_CLICKED)
      Accept(f);
    else if (id == IDCANCEL && code == BN_CLICKED)
      EndDialog(h, IDCANCEL);
    else if (id == cmb1 && code == CBN_SELCHANGE) {
      FillList(f, Patterns(f));
      NotifyChild(f, CDN_TYPECHANGE);
    } else if (id == lst1 && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
      char name[MAX_PATH];
      LRESULT i = SendDlgItemMessageA(h, lst1, LB_GETCURSEL, 0, 0);
      // The length is checked before the text is copied into the fixed buffer; a double click also
      // accepts the name.
      if (i >= 0 && SendDlgItemMessageA(h, lst1, LB_GETTEXTLEN, (WPARAM)i, 0) < MAX_PATH) {
        SendDlgItemMessageA(h, lst1, LB_GETTEXT, (WPARAM)i, (LPARAM)name);
        SetDlgItemTextA(h, edt1, name);
        NotifyChild(f, CDN_SELCHANGE);
        if (code == LBN_DBLCLK) Accept(f);
      }
    } else if (id == lst2 && code == LBN_DBLCLK) {
      char name[MAX_PATH];
      LRESULT i = SendDlgItemMessageA(h, lst2, LB_GETCURSEL, 0, 0);
      if (i >= 0 && SendDlgItemMessageA(h, lst2, LB_GETTEXTLEN, (WPARAM)i, 0) < MAX_PATH) {
        SendDlgItemMessageA(h, lst2, LB_GETTEXT, (WPARAM)i, (LPARAM)name);
        std::string full;
        if (FullPath(JoinWin(f->folder, name), full) && IsFolder(full)) {
          f->folder = full;
          FillList(f, Patterns(f));
          NotifyChild(f, CDN_FOLDERCHANGE);
        }
      }
    }
    // Every WM_COMMAND counts as handled, even one with no case above.
    return TRUE;
  }
  return FALSE;
}

// The dialog's own hand: the next scripted answer at each idle point.
bool ScriptStep(HWND dialog, void*) {
  // The answer is copied out so the lock is held only while the queue is touched, not while the
  // dialog handles the pressed button.
  Answer a;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // With no answer left the step does nothing and returns false.
    if (g_answers.empty()) return false;
    a = g_answers.front();
    g_answers.pop_front();
  }
  if (a.cancel) {
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
  } else {
    SetDlgItemTextA(dialog, edt1, a.name.c_str());
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDOK));
  }
  return true;
}

// The built-in layout in dialog units, with the control ids the procedures read; the "&Folders:"
// label uses 0xFFFF, an id nothing looks up.
DialogDesc BuiltIn(bool save) {
  DialogDesc d;
  d.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
  d.hasFont = true;
  d.pointSize = 8;
  d.face = "MS Sans Serif";
  d.cx = 280;
  d.cy = 134;
  auto add = [&d](const char* cls, const char* text, DWORD style, int id, int x, int y, int cx, int cy) {
    ItemDesc i;
    i.cls = cls;
    i.title = text;
    i.style = WS_CHILD | WS_VISIBLE | style;
    i.id = (DWORD)id;
    i.x = x, i.y = y, i.cx = cx, i.cy = cy;
    d.items.push_back(i);
  };
  add("Static", "File &name:", 0, stc3, 6, 6, 76, 9);
  add("Edit", "", WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, edt1, 6, 16, 90, 12);
  add("ListBox", "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, lst1, 6, 32, 90, 68);
  add("Static", "&Folders:", 0, 0xFFFF, 110, 6, 96, 9);
  add("Static", "", SS_NOPREFIX, stc1, 110, 16, 96, 9);
  add("ListBox", "", LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, lst2, 110, 32, 92, 68);
  add("Static", save ? "Save file as &type:" : "List files of &type:", 0, stc2, 6, 104, 90, 9);
  add("ComboBox", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_TABSTOP, cmb1, 6, 114, 90, 60);
  add("Button", "&Read only", BS_AUTOCHECKBOX | WS_TABSTOP, chx1, 110, 114, 60, 12);
  add("Button", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDOK, 222, 6, 50, 14);
  add("Button", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, IDCANCEL, 222, 24, 50, 14);
  return d;
}

// Only these structure sizes are accepted; any other gives CDERR_STRUCTSIZE.
bool SizeOk(DWORD size) {
  return size == 76 || size == 88 || size == OPENFILENAME_SIZE_VERSION_400A || size == sizeof(OPENFILENAMEA);
}

bool TemplateOf(const OPENFILENAMEA* o, DialogDesc* out) {
  // With OFN_ENABLETEMPLATEHANDLE, hInstance holds the template itself in memory; otherwise
  // lpTemplateName is loaded from the hInstance module.
  if (o->Flags & OFN_ENABLETEMPLATEHANDLE) {
    if (!o->hInstance) return false;
    return ParseTemplate(reinterpret_cast<const void*>(o->hInstance), 0, out);
  }
  return LoadTemplate(o->hInstance, o->lpTemplateName, out);
}

BOOL Run(OPENFILENAMEA* o, bool save) {
  t_error = 0;
  const char* what = save ? "GetSaveFileName" : "GetOpenFileName";
  if (!o || !SizeOk(o->lStructSize)) {
    t_error = CDERR_STRUCTSIZE;
    return FALSE;
  }
  if ((o->Flags & OFN_ENABLEHOOK) && !o->lpfnHook) {
    t_error = CDERR_NOHOOK;
    return FALSE;
  }
  FileDialog f;
  f.ofn = o;
  f.save = save;
  // The filter is pairs of null-terminated strings ending in an empty one:
  // "Text\0*.txt\0All\0*.*\0\0" gives two pairs and leaves p on the final terminator.
  for (const char* p = o->lpstrFilter; p && *p;) {
    std::string desc = p;
    p += desc.size() + 1;
    std::string pattern = p;
    // A description with no pattern after it does not step past the list's end, and the break then
    // stops the loop.
    p += pattern.size() + (*p ? 1 : 0);
    f.filters.emplace_back(desc, pattern);
    if (!*p && pattern.empty()) break;
  }
  bool templated = (o->Flags & (OFN_ENABLETEMPLATE | OFN_ENABLETEMPLATEHANDLE)) != 0;
  bool explorer = (o->Flags & OFN_EXPLORER) != 0;
  DialogDesc main = BuiltIn(save), child;
  if (templated) {
    DialogDesc t;
    if (!TemplateOf(o, &t)) {
      t_error = CDERR_FINDRESFAILURE;
      return FALSE;
    }
    // An old-style template is the whole dialog; an explorer-style one is the hook's child dialog.
    if (explorer)
      child = t;
    else
      main = t;
  }
  HWND owner = o->hwndOwner;
  while (owner && (GetWindowLongA(owner, GWL_STYLE) & WS_CHILD)) owner = GetParent(owner);
  // f lives on this stack until RunModalWith returns, so its address can serve as the
  // WM_INITDIALOG parameter.
  HWND h = CreateFromDesc(o->hInstance, main, owner, FileProc, (LPARAM)&f, true);
  if (!h) {
    t_error = CDERR_INITIALIZATION;
    return FALSE;
  }
  // The child dialog exists only for an explorer dialog with a hook; without a template it is
  // empty and of zero size.
  if (explorer && (o->Flags & OFN_ENABLEHOOK)) {
    if (!templated) {
      child.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
      child.cx = child.cy = 0;
    }
    // Any template is forced to be a captionless control child of the main dialog.
    child.style = (child.style | WS_CHILD | DS_CONTROL) & ~(DWORD)(WS_POPUP | WS_CAPTION);
    f.child = CreateFromDesc(o->hInstance, child, h, ChildProc, (LPARAM)o, false);
    if (f.child) ShowWindow(f.child, SW_SHOW);
    NotifyChild(&f, CDN_INITDONE);
  }
  INT_PTR r = RunModalWith(h, owner, ScriptStep, nullptr);
  // A dialog ended by FNERR_BUFFERTOOSMALL also lands here with IDCANCEL and returns FALSE.
  BOOL ok = r == IDOK && !f.chosen.empty();
  // The modal loop's -1 is reported as a dialog left with no answer.
  if (!ok && r == -1) fprintf(stderr, "[file dialog] %s: no answer, cancelled\n", what);
  WhLog_Add(WH_EV_NOTE, ok ? f.chosen.c_str() : "", what, ok ? 1 : 0);
  return ok;
}

}  // namespace
}  // namespace wh::dlg

using namespace wh::dlg;

extern "C" {

WH_EXPORT BOOL WINAPI GetOpenFileNameA(LPOPENFILENAMEA ofn) { return Run(ofn, false); }
WH_EXPORT BOOL WINAPI GetSaveFileNameA(LPOPENFILENAMEA ofn) { return Run(ofn, true); }
WH_EXPORT DWORD WINAPI CommDlgExtendedError(void) { return t_error; }

// A null answer queues a press of Cancel.
WH_EXPORT void WINAPI WhFileDlg_Push(LPCSTR answer) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_answers.push_back(Answer{answer == nullptr, answer ? answer : ""});
}

WH_EXPORT int WINAPI WhFileDlg_Pending(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  return (int)g_answers.size();
}

WH_EXPORT void WINAPI WhFileDlg_ClearScript(void) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_answers.clear();
}

}  // extern "C"
