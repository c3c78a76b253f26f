// The dialog manager: dialogs from templates, the modal loop, EndDialog,
// the default dialog procedure, dialog units and the dialog item helpers.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dlg_internal.h"
#include "winhost/gdi.h"

namespace wh::dlg {
namespace {

// Per-dialog state kept in g_dialogs from creation (or the first use through StateOf) until
// WM_NCDESTROY.
struct DialogState {
  HFONT font = nullptr;
  // True only while `font` was made by CreateFromDesc for this dialog; then WM_NCDESTROY or a
  // replacing WM_SETFONT deletes it.
  bool ownFont = false;
  int baseX = 0, baseY = 0;
  int defId = 0;  // set by DM_SETDEFID; 0 means "the button that says it is the default"
  // The control that last had the focus inside the dialog, given back by RestoreFocus when the
  // dialog is activated again.
  HWND savedFocus = nullptr;
  // EndDialog sets ended and result here too, so an EndDialog from WM_INITDIALOG, before the modal
  // loop exists, still ends that loop at once.
  bool ended = false;
  INT_PTR result = 0;
};
StateMap<DialogState> g_dialogs;

// Gives the state of a live window, making it with the system's base units for a window that did
// not come from a template.
DialogState* StateOf(HWND h) {
  DialogState* s = g_dialogs.Get(h);
  if (!s && IsWindow(h)) {
    s = g_dialogs.Make(h);
    SystemBaseUnits(&s->baseX, &s->baseY);
  }
  return s;
}

// The running modal loops of the process, innermost last.
struct Loop {
  HWND dialog;
  DWORD thread;
  bool ended = false;
  INT_PTR result = 0;
};
std::recursive_mutex g_loopMutex;
// The vector is allocated once and never destroyed, so it stays usable even during static
// destruction.
std::vector<Loop>& Loops() {
  static auto* v = new std::vector<Loop>;
  return *v;
}

// For these messages the dialog procedure's return value is itself the answer; for all others a
// nonzero return means handled and the answer is read from DWL_MSGRESULT.
bool DirectResult(UINT msg) {
  return (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) || msg == WM_COMPAREITEM || msg == WM_VKEYTOITEM ||
         msg == WM_CHARTOITEM || msg == WM_QUERYDRAGICON || msg == WM_INITDIALOG;
}

DLGPROC ProcOf(HWND h) {
  // DWL_DLGPROC holds a token rather than the pointer; 0 means the dialog has no procedure.
  DWORD token = (DWORD)GetWindowLongA(h, DWL_DLGPROC);
  void* p = token ? WhToken_ToPointer(token) : nullptr;
  return reinterpret_cast<DLGPROC>(p);
}

// Climbs parents while the window has WS_CHILD, giving the first window without it.
HWND TopLevelOf(HWND h) {
  while (h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD)) h = GetParent(h);
  return h;
}

HWND FirstTabItem(HWND dialog) {
  // GetNextDlgTabItem answers the dialog itself when no control is a tab stop; that becomes null
  // here.
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  return first == dialog ? nullptr : first;
}

void RestoreFocus(HWND dialog, DialogState* s) {
  HWND focus = GetFocus();
  // A focus already inside the dialog stays. Otherwise the saved control wins if it is still a
  // child and enabled, else the first tab stop.
  if (focus && IsChild(dialog, focus)) return;
  HWND target = s && s->savedFocus && IsChild(dialog, s->savedFocus) && IsWindowEnabled(s->savedFocus)
                    ? s->savedFocus
                    : FirstTabItem(dialog);
  if (target)
    SetDlgFocus(dialog, target);
  else if (focus != dialog && IsWindowVisible(dialog))
    SetFocus(dialog);  // no control takes it: the dialog keeps it
}

HWND DefaultButton(HWND dialog) {
  // The first child, in z-order, that says it has the default-button look.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
    if (SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) return c;
  return nullptr;
}

LRESULT DefaultProcessing(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  DialogState* s = StateOf(h);
  switch (msg) {
    case WM_ERASEBKGND: {
      // The background brush is the one the dialog's procedure answers to WM_CTLCOLORDLG.
      if (HDC dc = (HDC)wp) {
        HBRUSH brush = (HBRUSH)SendMessageA(h, WM_CTLCOLORDLG, wp, (LPARAM)h);
        // A procedure that answers nothing, or something that is not a brush, gets the button-face
        // colour.
        if (!brush || GetObjectType(brush) != OBJ_BRUSH) brush = GetSysColorBrush(COLOR_BTNFACE);
        RECT r{};
        GetClientRect(h, &r);
        FillRect(dc, &r, brush);
      }
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wp) != 0 /*WA_INACTIVE*/) {
        RestoreFocus(h, s);
      } else if (s) {
        // On deactivation the focused control is saved so that activation gives it back.
        HWND focus = GetFocus();
        if (focus && IsChild(h, focus)) s->savedFocus = focus;
      }
      return 0;
    case WM_SETFOCUS: RestoreFocus(h, s); return 0;
    case WM_CLOSE: {
      HWND cancel = GetDlgItem(h, IDCANCEL);
      // Closing clicks Cancel by posting its command, even when the dialog has no such button
      // (lParam then null); only a disabled Cancel button beeps instead.
      if (cancel && !IsWindowEnabled(cancel))
        MessageBeep(0);
      else
        PostMessageA(h, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), (LPARAM)cancel);
      return 0;
    }
    case WM_NCDESTROY:
      if (s && s->ownFont) FreeFont(s->font);
      g_dialogs.Drop(h);
      return DefWindowProcA(h, msg, wp, lp);
    case DM_GETDEFID: {
      // An id set by DM_SETDEFID, or found in CreateFromDesc, wins; otherwise the first button
      // with the default look answers. The high word DC_HASDEFID marks a valid id, and 0 means
      // none.
      if (s && s->defId) return MAKELONG(s->defId, DC_HASDEFID);
      HWND b = DefaultButton(h);
      return b ? MAKELONG(GetDlgCtrlID(b), DC_HASDEFID) : 0;
    }
    case DM_SETDEFID: {
      // The default-button look moves with the default id.
      HWND old = s && s->defId ? GetDlgItem(h, s->defId) : DefaultButton(h);
      HWND now = GetDlgItem(h, (int)wp);
      // The old button loses the default look only if it has it, and the new one gains it only if
      // it is an ordinary push button; the id is stored even when no such control exists.
      if (old && old != now && (SendMessageA(old, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON))
        SendMessageA(old, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
      if (now && (SendMessageA(now, WM_GETDLGCODE, 0, 0) & DLGC_UNDEFPUSHBUTTON))
        SendMessageA(now, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
      if (s) s->defId = (int)wp;
      return TRUE;
    }
    case DM_REPOSITION: return 0;
    case WM_NEXTDLGCTL: {
      HWND target;
      // A nonzero low word of lParam means wParam is the control itself; otherwise wParam nonzero
      // moves to the previous tab stop and zero to the next, landing on the checked radio button
      // of a group.
      if (LOWORD(lp))
        target = (HWND)wp;
      else
        target = TabTarget(h, GetNextDlgTabItem(h, GetFocus(), wp != 0));
      if (target && target != h) SetDlgFocus(h, target);
      return 0;
    }
    case WM_GETFONT: return (LRESULT)(s ? s->font : nullptr);
    case WM_SETFONT:
      if (s) {
        // A font the dialog made is deleted when another replaces it; a font given by the caller
        // is never deleted here.
        if (s->ownFont && s->font != (HFONT)wp) FreeFont(s->font), s->ownFont = false;
        s->font = (HFONT)wp;
      }
      return 0;
    // Messages a dialog procedure left unhandled answer 0 here rather than going to
    // DefWindowProcA.
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON: return 0;
    case WM_GETDLGCODE: return 0;
  }
  if (msg >= WM_CTLCOLORMSGBOX && msg <= WM_CTLCOLORSTATIC) {
    // Edits and lists on the window colour, everything else on the button face.
    bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
    if (HDC dc = (HDC)wp) {
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    return (LRESULT)GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE);
  }
  return DefWindowProcA(h, msg, wp, lp);
}

// The dialog class procedure; DefDlgProcA calls the dialog's procedure first, then
// DefaultProcessing.
LRESULT CALLBACK DialogClassProc(HWND h, UINT msg, WPARAM wp, LPARAM lp) { return DefDlgProcA(h, msg, wp, lp); }

}  // namespace

void RegisterControlClass(const char* name, WNDPROC proc, UINT style, int extra, HBRUSH background) {
  WNDCLASSA probe{};
  // An existing class of that name is kept, so registering twice does nothing; CS_GLOBALCLASS lets
  // lookups with a null instance find it.
  if (GetClassInfoA(nullptr, name, &probe)) return;
  WNDCLASSA wc{};
  wc.style = style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = extra;
  wc.hbrBackground = background;
  wc.lpszClassName = name;
  RegisterClassA(&wc);
}

void EnsureClasses() {
  WNDCLASSA probe{};
  // When both probed classes already exist, everything is taken as registered; otherwise each
  // Register function runs, and RegisterControlClass skips the names already present.
  if (GetClassInfoA(nullptr, "#32770", &probe) && GetClassInfoA(nullptr, "SysTabControl32", &probe)) return;
  RegisterControlClass("#32770", DialogClassProc, CS_DBLCLKS, DLGWINDOWEXTRA);
  RegisterButton();
  RegisterStatic();
  RegisterEdit();
  RegisterListBox();
  RegisterComboBox();
  RegisterScrollBar();
  RegisterCommonControls();
}

// ---- fonts and dialog units ----
// A dialog's font is a GDI font of the template's face and point size at the
// screen's resolution. Dialog units follow from its metrics as Windows
// computes them: the vertical base unit is the character height, the
// horizontal one the average width of the 52 Latin letters, rounded.
namespace {
constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// Measures a font (null: the system font) on a memory DC; false when nothing can be selected or
// measured. Example of the rounding: a 52-letter extent of 325 pixels gives 325 / 26 = 12, then
// (12 + 1) / 2 = 6, the average 6.25 rounded.
bool Measure(HFONT font, int* charWidth, int* lineHeight) {
  HDC dc = CreateCompatibleDC(nullptr);
  if (!dc) return false;
  HGDIOBJ old = SelectObject(dc, font ? (HGDIOBJ)font : GetStockObject(SYSTEM_FONT));
  bool ok = old != nullptr;
  TEXTMETRICA tm{};
  SIZE size{};
  if (ok) ok = GetTextMetricsA(dc, &tm) && GetTextExtentPoint32A(dc, kLetters, 52, &size);
  if (old) SelectObject(dc, old);
  DeleteDC(dc);
  if (!ok || tm.tmHeight <= 0) return false;
  *charWidth = std::max<int>(1, (size.cx / 26 + 1) / 2);
  *lineHeight = (int)tm.tmHeight;
  return true;
}
}  // namespace

void SystemBaseUnits(int* x, int* y) {
  // The system font's units (8 by 16, the classic value, if it cannot be measured).
  static const std::pair<int, int> units = [] {
    int cx = 8, cy = 16;
    if (!Measure(nullptr, &cx, &cy)) cx = 8, cy = 16;
    return std::make_pair(cx, cy);
  }();
  *x = units.first;
  *y = units.second;
}

HFONT MakeFont(const DialogDesc& desc) {
  if (!desc.hasFont) return nullptr;
  int pt = desc.pointSize;
  std::string face = desc.face;
  int weight = desc.weight, italic = desc.italic;
  // A point size of 0x7FFF asks for the message-box font, here a fixed face at 8 points, normal
  // weight, not italic.
  if (pt == 0x7FFF) {  // "use the message-box font"
    pt = 8;
    face = "MS Shell Dlg";
    weight = FW_NORMAL;
    italic = 0;
  }
  if (pt <= 0) return nullptr;
  HDC screen = GetDC(nullptr);
  int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) ReleaseDC(nullptr, screen);
  if (dpi <= 0) dpi = 96;
  // A negative height asks for a character height in pixels: 8 points at 96 dots per inch gives
  // -MulDiv(8, 96, 72) = -11. A weight of 0 becomes FW_NORMAL.
  return CreateFontA(-MulDiv(pt, dpi, 72), 0, 0, 0, weight ? weight : FW_NORMAL, italic ? TRUE : FALSE, FALSE, FALSE,
                     DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                     DEFAULT_PITCH | FF_DONTCARE, face.c_str());
}

void FreeFont(HFONT font) {
  if (font) DeleteObject(font);
}

void FontMetrics(HFONT font, int* charWidth, int* lineHeight) {
  // A font that cannot be measured falls back to the system's units, so both outputs are always
  // set.
  if (!Measure(font, charWidth, lineHeight)) SystemBaseUnits(charWidth, lineHeight);
}

void BaseUnits(HWND dialog, int* x, int* y) {
  DialogState* s = g_dialogs.Get(dialog);
  // A dialog without state, or whose units were never set, uses the system's units.
  if (s && s->baseX) {
    *x = s->baseX;
    *y = s->baseY;
  } else {
    SystemBaseUnits(x, y);
  }
}

HWND TabTarget(HWND dialog, HWND next) {
  (void)dialog;
  // A radio button that is already checked is the target itself; other controls are returned
  // unchanged.
  if (!next || !(SendMessageA(next, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) return next;
  if (SendMessageA(next, BM_GETCHECK, 0, 0) == BST_CHECKED) return next;
  // Tab into a group of radio buttons lands on its checked button.
  HWND parent = GetParent(next);
  // Walks the group from `next` until it wraps back to it; without a checked button the target
  // stays `next`.
  for (HWND c = GetNextDlgGroupItem(parent, next, FALSE); c && c != next; c = GetNextDlgGroupItem(parent, c, FALSE))
    if ((SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) && SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
      return c;
  return next;
}

void DefaultFollowsFocus(HWND button, HWND newFocus, bool gained) {
  HWND dialog = GetParent(button);
  // Only push buttons whose direct parent is a dialog known here take part.
  if (!dialog || !g_dialogs.Get(dialog)) return;
  auto isPush = [](HWND c) {
    return c && (SendMessageA(c, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0;
  };
  HWND want = nullptr;
  if (gained) {
    want = button;
  } else {
    // The focus goes on to another push button (which takes the look), or
    // out of the dialog (the look stays): nothing changes here.
    if (!newFocus || !IsChild(dialog, newFocus) || (isPush(newFocus) && GetParent(newFocus) == dialog)) return;
    // Leaving for a non-push control of the same dialog gives the look back to the dialog's
    // default id, if that is a push button; otherwise every button loses it.
    LRESULT def = SendMessageA(dialog, DM_GETDEFID, 0, 0);
    if (HIWORD(def) == DC_HASDEFID) want = GetDlgItem(dialog, LOWORD(def));
    if (!isPush(want)) want = nullptr;
  }
  // Each child is checked: whatever is not `want` loses the default look, and `want` gains it if
  // it is an ordinary push button.
  for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    LRESULT code = SendMessageA(c, WM_GETDLGCODE, 0, 0);
    if (c != want && (code & DLGC_DEFPUSHBUTTON)) SendMessageA(c, BM_SETSTYLE, BS_PUSHBUTTON, TRUE);
    if (c == want && (code & DLGC_UNDEFPUSHBUTTON)) SendMessageA(c, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
  }
}

void FocusLeaves(HWND focus) {
  // Every dialog among the ancestors records the same control, so nested dialogs each give it back
  // when they are active again.
  for (HWND h = focus; h && (GetWindowLongA(h, GWL_STYLE) & WS_CHILD);) {
    h = GetParent(h);
    if (DialogState* s = g_dialogs.Get(h)) s->savedFocus = focus;
  }
}

void SetDlgFocus(HWND dialog, HWND control) {
  (void)dialog;
  if (!control) return;
  // Controls that accept EM_SETSEL (edits) have all their text selected, 0 to -1, before they take
  // the focus.
  if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(control, EM_SETSEL, 0, -1);
  SetFocus(control);
}

std::string StripMnemonic(const std::string& text, char* mnemonic) {
  std::string out;
  if (mnemonic) *mnemonic = 0;
  // "&&" gives a literal '&' and is never a mnemonic; only the first single '&' sets it, and a
  // trailing '&' is kept. Example: "Save &As" gives "Save As" with mnemonic 'A'.
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '&' && i + 1 < text.size()) {
      ++i;
      if (text[i] != '&' && mnemonic && !*mnemonic) *mnemonic = text[i];
    }
    out += text[i];
  }
  return out;
}

// ---- creation ----

HWND CreateFromDesc(HINSTANCE instance, const DialogDesc& desc, HWND owner, DLGPROC proc, LPARAM param, bool modal) {
  EnsureClasses();
  (void)modal;
  int bx, by;
  // The font comes first: its metrics size the dialog and its controls.
  HFONT dlgFont = MakeFont(desc);
  // Base units come from the template's font, or the system's without one; every position in the
  // template is scaled by them.
  if (dlgFont)
    FontMetrics(dlgFont, &bx, &by);
  else
    SystemBaseUnits(&bx, &by);
  // Deletes the template font on every early return; it is cleared once the dialog has taken the
  // font.
  struct FontGuard {  // frees the font unless the dialog took it
    HFONT font;
    ~FontGuard() { FreeFont(font); }
  } guard{dlgFont};
  DWORD style = desc.style, exStyle = desc.exStyle;
  if (style & DS_MODALFRAME) exStyle |= WS_EX_DLGMODALFRAME;
  // A DS_CONTROL dialog becomes a child without caption or system menu, and WS_EX_CONTROLPARENT
  // lets tabbing enter its controls.
  if (style & DS_CONTROL) {
    style &= ~(WS_CAPTION | WS_SYSMENU);
    style |= WS_CHILD;
    exStyle |= WS_EX_CONTROLPARENT;
  }
  if (owner == GetDesktopWindow()) owner = nullptr;
  // A child dialog needs a parent; the desktop does not count as one.
  if ((style & WS_CHILD) && !owner) return nullptr;
  // Dialog units become pixels: x and width by bx / 4, y and height by by / 8. Example: bx 6 and
  // by 16 turn a 200 by 100 template into 300 by 200 pixels.
  int x = MulDiv(desc.x, bx, 4), y = MulDiv(desc.y, by, 8);
  int cx = MulDiv(desc.cx, bx, 4), cy = MulDiv(desc.cy, by, 8);
  // A top-level dialog is placed relative to its owner's client origin unless DS_ABSALIGN makes
  // the coordinates screen ones.
  if (!(style & WS_CHILD) && owner && !(style & DS_ABSALIGN)) {
    POINT o{0, 0};
    ClientToScreen(owner, &o);
    x += o.x;
    y += o.y;
  }
  std::string cls = desc.cls.empty() ? "#32770" : desc.cls;
  // The window is made hidden; modeless dialogs are shown by ModelessFromDesc and modal ones by
  // RunModalWith, after WM_INITDIALOG.
  HWND h = CreateWindowExA(exStyle, cls.c_str(), desc.title.c_str(), style & ~WS_VISIBLE, x, y, cx, cy, owner, nullptr,
                           instance, nullptr);
  if (!h) return nullptr;
  // The template gives the client size; the frame goes around it.
  RECT wr{}, cr{};
  GetWindowRect(h, &wr);
  GetClientRect(h, &cr);
  // The window is grown by the frame's size so that the client area matches the template. Example:
  // template width 300 pixels, window 306 and client 300 wide gives w = 306.
  int w = cx + (wr.right - wr.left) - cr.right, hgt = cy + (wr.bottom - wr.top) - cr.bottom;
  if (!(style & WS_CHILD) && (style & DS_CENTER)) {
    // DS_CENTER centres on the full-screen work area, clamped so the top-left corner stays on
    // screen.
    x = (GetSystemMetrics(SM_CXFULLSCREEN) - w) / 2;
    y = (GetSystemMetrics(SM_CYFULLSCREEN) - hgt) / 2;
    SetWindowPos(h, nullptr, std::max(0, x), std::max(0, y), w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(h, nullptr, 0, 0, w, hgt, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  DialogState* s = g_dialogs.Make(h);
  s->baseX = bx;
  s->baseY = by;
  // The procedure is installed only after the window exists.
  SetWindowLongA(h, DWL_DLGPROC, proc ? (LONG)WhToken_FromPointer(reinterpret_cast<void*>(proc)) : 0);
  if (dlgFont) {
    SendMessageA(h, WM_SETFONT, (WPARAM)dlgFont, FALSE);
    // The dialog owns the font only if its WM_SETFONT handling stored it; otherwise the guard
    // deletes it on return.
    if ((s = g_dialogs.Get(h))) s->ownFont = s->font == dlgFont;
    if (s && s->ownFont) guard.font = nullptr;
  }
  // Controls get the font the dialog answers, which may be one its procedure set instead of the
  // template's.
  HFONT font = (HFONT)SendMessageA(h, WM_GETFONT, 0, 0);
  for (const ItemDesc& it : desc.items) {
    int ix = MulDiv(it.x, bx, 4), iy = MulDiv(it.y, by, 8);
    int icx = MulDiv(it.cx, bx, 4), icy = MulDiv(it.cy, by, 8);
    // Bordered edits and lists of a dialog get the sunken 3-D edge instead of the flat line.
    DWORD itemStyle = it.style, itemEx = it.exStyle;
    // Bordered edits and list boxes swap WS_BORDER for a sunken client edge.
    if ((itemStyle & WS_BORDER) && (SameNameNoCase(it.cls, "edit") || SameNameNoCase(it.cls, "listbox"))) {
      itemStyle &= ~WS_BORDER;
      itemEx |= WS_EX_CLIENTEDGE;
    }
    // The template's creation data, led by its length, is passed to the control as lpCreateParams.
    HWND c = CreateWindowExA(itemEx | WS_EX_NOPARENTNOTIFY, it.cls.c_str(), it.title.c_str(), itemStyle | WS_CHILD, ix,
                             iy, icx, icy, h, (HMENU)(UINT_PTR)it.id, instance,
                             it.data.empty() ? nullptr : (LPVOID)it.data.data());
    // Creating a control can destroy the dialog, which ends creation with null.
    if (!IsWindow(h)) return nullptr;
    if (!c) {
      // With DS_NOFAILCREATE a control that fails is skipped; without it the whole dialog is
      // destroyed and null answered.
      if (desc.style & DS_NOFAILCREATE) continue;
      DestroyWindow(h);
      return nullptr;
    }
    if (font) SendMessageA(c, WM_SETFONT, (WPARAM)font, FALSE);
  }
  // The template's default push button is the dialog's default, kept while
  // the default look moves with the focus over the other push buttons.
  if ((s = g_dialogs.Get(h)) && !s->defId)
    if (HWND def = DefaultButton(h)) s->defId = GetDlgCtrlID(def);
  // The first tab stop is WM_INITDIALOG's wParam and the control that a nonzero answer focuses.
  HWND first = FirstTabItem(h);
  LRESULT answer = SendMessageA(h, WM_INITDIALOG, (WPARAM)first, param);
  // The procedure may destroy the dialog during WM_INITDIALOG; then creation answers null.
  if (!IsWindow(h)) return nullptr;
  // A non-zero answer gives the first tab stop the focus; zero leaves it where the procedure put it.
  if (answer && first && IsWindow(first)) SetDlgFocus(h, first);
  // The focus left by WM_INITDIALOG is saved so that RestoreFocus gives it back on activation.
  if ((s = g_dialogs.Get(h))) {
    HWND focus = GetFocus();
    if (focus && IsChild(h, focus)) s->savedFocus = focus;
  }
  return h;
}

INT_PTR RunModal(HWND dialog, HWND owner) { return RunModalWith(dialog, owner, nullptr, nullptr); }

INT_PTR RunModalWith(HWND dialog, HWND owner, OwnStep own, void* data) {
  {
    std::lock_guard<std::recursive_mutex> lock(g_loopMutex);
    // The entry is pushed before anything else so EndDialog can mark it from any message handled
    // below.
    Loops().push_back(Loop{dialog, GetCurrentThreadId()});
  }
  // The entry of this dialog on this thread; the vector may reallocate, so it is looked up again
  // each time it is used.
  auto mine = [&]() -> Loop* {
    for (auto& l : Loops())
      if (l.dialog == dialog && l.thread == GetCurrentThreadId()) return &l;
    return nullptr;
  };
  DialogState* s = g_dialogs.Get(dialog);
  // EndDialog may already have run during WM_INITDIALOG; then the owner is not disabled, the
  // dialog is not shown and the loop ends at once with that result.
  bool endedEarly = s && s->ended;
  if (endedEarly) {
    std::lock_guard<std::recursive_mutex> lock(g_loopMutex);
    mine()->ended = true;
    mine()->result = s->result;
  }
  bool disabledOwner = false;
  if (!endedEarly && owner && IsWindowEnabled(owner)) {
    EnableWindow(owner, FALSE);
    disabledOwner = true;
  }
  if (!endedEarly && IsWindow(dialog)) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    // Focus is placed after showing, since RestoreFocus does nothing to a hidden dialog that has
    // no control to focus.
    if (s && (s = g_dialogs.Get(dialog))) RestoreFocus(dialog, s);
  }
  // -1 is the answer only when the loop stops because WhUser_Idle reports nothing more can happen.
  INT_PTR result = -1;  // the loop could not go on (no message, no timer and no script)
  for (;;) {
    {
      std::lock_guard<std::recursive_mutex> lock(g_loopMutex);
      Loop* l = mine();
      // An EndDialog from any message below is seen here before the next message is taken.
      if (l->ended) {
        result = l->result;
        break;
      }
    }
    if (!IsWindow(dialog)) {
      // A dialog destroyed without EndDialog answers 0.
      result = 0;  // destroyed without EndDialog
      break;
    }
    MSG m;
    if (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message == WM_QUIT) {
        // WM_QUIT ends the modal loop with 0 and is posted again so the program's own loop also
        // ends.
        PostQuitMessage((int)m.wParam);  // the program's own loop sees it too
        result = 0;
        break;
      }
      // IsDialogMessageA handles dialog keys such as Tab and Enter; everything else is translated
      // and dispatched as usual.
      if (!IsDialogMessageA(dialog, &m)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      continue;
    }
    // When no message is waiting, the caller's step runs first, then a script step, then the idle
    // wait; each that did something restarts the loop.
    if (own && own(dialog, data)) continue;
    if (RunStep(dialog)) continue;
    if (!WhUser_Idle()) break;
  }
  {
    std::lock_guard<std::recursive_mutex> lock(g_loopMutex);
    auto& v = Loops();
    // The innermost matching entry is erased, so nested loops of the same dialog unwind in order.
    for (size_t i = v.size(); i-- > 0;)
      if (v[i].dialog == dialog && v[i].thread == GetCurrentThreadId()) {
        v.erase(v.begin() + (ptrdiff_t)i);
        break;
      }
  }
  // The owner is enabled before the dialog goes, so that activation returns to it.
  if (disabledOwner && IsWindow(owner)) EnableWindow(owner, TRUE);
  if (IsWindow(dialog)) {
    ShowWindow(dialog, SW_HIDE);
    DestroyWindow(dialog);
  }
  // The owner is activated again after the dialog is gone.
  if (owner && IsWindow(owner)) SetActiveWindow(owner);
  return result;
}

INT_PTR ModalFromDesc(HINSTANCE instance, const DialogDesc& desc, HWND owner, DLGPROC proc, LPARAM param) {
  if (owner == GetDesktopWindow()) owner = nullptr;
  // A modal dialog is owned by the top-level window around the given owner, so disabling it blocks
  // that whole window.
  HWND top = TopLevelOf(owner);
  DialogDesc d = desc;
  // WS_VISIBLE is cleared so the dialog is shown only by RunModalWith, after WM_INITDIALOG.
  d.style &= ~WS_VISIBLE;
  HWND h = CreateFromDesc(instance, d, top, proc, param, true);
  if (!h) return -1;
  return RunModal(h, top);
}

// A modeless dialog: made, and shown when its template asks for it.
HWND ModelessFromDesc(HINSTANCE instance, const DialogDesc& d, HWND owner, DLGPROC proc, LPARAM param) {
  HWND h = CreateFromDesc(instance, d, owner, proc, param, false);
  if (h && (d.style & WS_VISIBLE)) ShowWindow(h, SW_SHOWNORMAL);
  return h;
}

}  // namespace wh::dlg

using namespace wh::dlg;

extern "C" {

WH_EXPORT void WINAPI WhDialog_RegisterClasses(void) { EnsureClasses(); }

// The innermost modal dialog running on the calling thread, or null.
WH_EXPORT HWND WINAPI WhDialog_Current(void) {
  std::lock_guard<std::recursive_mutex> lock(g_loopMutex);
  auto& v = Loops();
  for (size_t i = v.size(); i-- > 0;)
    if (v[i].thread == GetCurrentThreadId()) return v[i].dialog;
  return nullptr;
}

WH_EXPORT HWND WINAPI CreateDialogIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner,
                                                 DLGPROC proc, LPARAM param) {
  DialogDesc d;
  // An in-memory template is parsed without a size limit; a parse failure sets
  // ERROR_INVALID_PARAMETER.
  if (!ParseTemplate(dialogTemplate, 0, &d)) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return ModelessFromDesc(instance, d, owner, proc, param);
}

WH_EXPORT HWND WINAPI CreateDialogParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                                         LPARAM param) {
  DialogDesc d;
  // A template that cannot be loaded sets ERROR_RESOURCE_NAME_NOT_FOUND and answers null.
  if (!LoadTemplate(instance, templateName, &d)) {
    wh::SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return ModelessFromDesc(instance, d, owner, proc, param);
}

WH_EXPORT INT_PTR WINAPI DialogBoxIndirectParamA(HINSTANCE instance, LPCDLGTEMPLATEA dialogTemplate, HWND owner,
                                                 DLGPROC proc, LPARAM param) {
  DialogDesc d;
  // Fails with -1 and ERROR_INVALID_PARAMETER when the template cannot be parsed.
  if (!ParseTemplate(dialogTemplate, 0, &d)) {
    wh::SetError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  return ModalFromDesc(instance, d, owner, proc, param);
}

WH_EXPORT INT_PTR WINAPI DialogBoxParamA(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC proc,
                                         LPARAM param) {
  DialogDesc d;
  // Fails with -1 and ERROR_RESOURCE_NAME_NOT_FOUND when the template cannot be loaded.
  if (!LoadTemplate(instance, templateName, &d)) {
    wh::SetError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return -1;
  }
  return ModalFromDesc(instance, d, owner, proc, param);
}

WH_EXPORT BOOL WINAPI EndDialog(HWND dialog, INT_PTR result) {
  if (!IsWindow(dialog)) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // The dialog's own state is marked as well, for a modal loop that has not started yet.
  if (auto* s = g_dialogs.Get(dialog)) {
    s->ended = true;
    s->result = result;
  }
  std::lock_guard<std::recursive_mutex> lock(g_loopMutex);
  // Every running loop of this dialog is marked, on any thread; the dialog itself is destroyed by
  // the loop, not here.
  for (auto& l : Loops())
    if (l.dialog == dialog) {
      l.ended = true;
      l.result = result;
    }
  return TRUE;
}

WH_EXPORT LRESULT WINAPI DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!IsWindow(dialog)) return 0;
  DLGPROC proc = ProcOf(dialog);
  INT_PTR answer = 0;
  if (proc) {
    // DWL_MSGRESULT is reset first so that a procedure returning nonzero without setting it
    // answers 0, not a value left from an earlier message.
    SetWindowLongA(dialog, DWL_MSGRESULT, 0);
    answer = proc(dialog, message, wParam, lParam);
  }
  // When the procedure destroyed the dialog, only a direct answer is kept and no default
  // processing runs.
  if (!IsWindow(dialog)) return DirectResult(message) ? answer : 0;
  // A nonzero return means handled: the answer is the return itself for DirectResult messages,
  // otherwise DWL_MSGRESULT.
  if (answer) return DirectResult(message) ? answer : GetWindowLongA(dialog, DWL_MSGRESULT);
  return DefaultProcessing(dialog, message, wParam, lParam);
}

WH_EXPORT LONG WINAPI GetDialogBaseUnits(void) {
  int x, y;
  SystemBaseUnits(&x, &y);
  // The low word is the horizontal base unit and the high word the vertical one.
  return MAKELONG(x, y);
}

WH_EXPORT BOOL WINAPI MapDialogRect(HWND dialog, LPRECT rect) {
  if (!rect || !IsWindow(dialog)) {
    wh::SetError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  int x, y;
  BaseUnits(dialog, &x, &y);
  // Horizontal values scale by x / 4 and vertical ones by y / 8: with units 6 by 16 a rectangle of
  // 0, 0, 40, 12 becomes 0, 0, 60, 24.
  rect->left = MulDiv(rect->left, x, 4);
  rect->right = MulDiv(rect->right, x, 4);
  rect->top = MulDiv(rect->top, y, 8);
  rect->bottom = MulDiv(rect->bottom, y, 8);
  return TRUE;
}

// ---- dialog items ----

WH_EXPORT LRESULT WINAPI SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SendMessageA(c, message, wParam, lParam) : 0;
}

WH_EXPORT BOOL WINAPI SetDlgItemTextA(HWND dialog, int id, LPCSTR text) {
  HWND c = GetDlgItem(dialog, id);
  return c ? SetWindowTextA(c, text) : FALSE;
}

WH_EXPORT UINT WINAPI GetDlgItemTextA(HWND dialog, int id, LPSTR out, int size) {
  // The output is emptied first so a missing control still leaves an empty string.
  if (out && size > 0) out[0] = 0;
  HWND c = GetDlgItem(dialog, id);
  return c ? (UINT)GetWindowTextA(c, out, size) : 0;
}

WH_EXPORT BOOL WINAPI SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char buf[16];
  // Signed values are written as int, so 0xFFFFFFFF appears as -1; the 16-byte buffer holds the
  // longest 32-bit number with its sign and terminator.
  if (isSigned)
    snprintf(buf, sizeof buf, "%d", (int)value);
  else
    snprintf(buf, sizeof buf, "%u", value);
  return SetDlgItemTextA(dialog, id, buf);
}

WH_EXPORT UINT WINAPI GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated) *translated = FALSE;
  HWND c = GetDlgItem(dialog, id);
  if (!c) return 0;
  char buf[64];
  GetWindowTextA(c, buf, sizeof buf);
  const char* p = buf;
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (isSigned && *p == '-') negative = true, ++p;
  if (*p < '0' || *p > '9') return 0;
  unsigned long long v = 0;
  while (*p >= '0' && *p <= '9') {
    v = v * 10 + (unsigned)(*p++ - '0');
    // More than 32 bits of digits answers 0 untranslated.
    if (v > 0xFFFFFFFFull) return 0;  // too large for the type
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p) return 0;  // something after the number
  // Signed numbers must fit an int: 2147483648 is accepted only when negative. Example: "-5"
  // answers (UINT)-5 with translated TRUE.
  if (isSigned && (negative ? v > 0x80000000ull : v > 0x7FFFFFFFull)) return 0;
  if (translated) *translated = TRUE;
  return negative ? (UINT)(-(long long)v) : (UINT)v;
}

WH_EXPORT BOOL WINAPI CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND c = GetDlgItem(dialog, id);
  if (!c) return FALSE;
  SendMessageA(c, BM_SETCHECK, check, 0);
  return TRUE;
}

WH_EXPORT UINT WINAPI IsDlgButtonChecked(HWND dialog, int id) {
  HWND c = GetDlgItem(dialog, id);
  return c ? (UINT)SendMessageA(c, BM_GETCHECK, 0, 0) : 0;
}

WH_EXPORT BOOL WINAPI CheckRadioButton(HWND dialog, int first, int last, int check) {
  if (!IsWindow(dialog)) return FALSE;
  // Each id from first to last is checked or cleared; ids without a control are skipped, and a
  // `check` outside the range clears them all.
  for (int id = first; id <= last; ++id)
    if (HWND c = GetDlgItem(dialog, id)) SendMessageA(c, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
  return TRUE;
}

}  // extern "C"
