// Shared internals of the dialog manager and the controls: parsed templates,
// dialog creation and the modal loop, per-window control state and the
// control class registrations.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "kernel/internal.h"
#include "winhost/commctrl.h"
#include "winhost/dialog.h"

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#endif
#ifndef MAKEWPARAM
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
#endif

namespace wh::dlg {

// ---- templates ----
struct ItemDesc {
  DWORD style = 0, exStyle = 0, helpId = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  DWORD id = 0;
  std::string cls;         // the class name (ordinals already turned into names)
  std::string title;       // text, or "#<n>" for a resource ordinal
  std::vector<BYTE> data;  // creation data, led by its 16-bit length as stored
};

struct DialogDesc {
  bool extended = false;
  DWORD style = 0, exStyle = 0, helpId = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string menu;  // "" none, "#<n>" ordinal, or a name
  std::string cls;   // "" for the dialog class
  std::string title;
  bool hasFont = false;
  int pointSize = 0, weight = 400;
  bool italic = false;
  std::string face;
  std::vector<ItemDesc> items;
};

// Parses a DLGTEMPLATE or DLGTEMPLATEEX. `size` 0 means unknown (an
// in-memory template given by the caller); otherwise reads stay inside it.
bool ParseTemplate(const void* data, size_t size, DialogDesc* out);
// The class name of a predefined control ordinal (0x80 to 0x85), or "".
const char* OrdinalClass(WORD ordinal);

// ---- dialogs ----
// Creates the dialog and its controls, sends WM_INITDIALOG and applies the
// focus rule. NULL on failure (the half-built dialog is destroyed).
HWND CreateFromDesc(HINSTANCE instance, const DialogDesc& desc, HWND owner, DLGPROC proc, LPARAM param, bool modal);
// Disables the owner, shows the dialog and runs the loop until EndDialog;
// destroys the dialog, re-enables and reactivates the owner.
INT_PTR RunModal(HWND dialog, HWND owner);
// The same with a step of the caller's own, offered at every idle point
// before the script's steps; it answers whether it did something.
typedef bool (*OwnStep)(HWND dialog, void* data);
INT_PTR RunModalWith(HWND dialog, HWND owner, OwnStep own, void* data);
// DialogBox from a parsed template (-1 when the dialog cannot be made).
INT_PTR ModalFromDesc(HINSTANCE instance, const DialogDesc& desc, HWND owner, DLGPROC proc, LPARAM param);
// CreateDialog from a parsed template.
HWND ModelessFromDesc(HINSTANCE instance, const DialogDesc& desc, HWND owner, DLGPROC proc, LPARAM param);
bool LoadTemplate(HINSTANCE instance, LPCSTR name, DialogDesc* out);

// Dialog base units (horizontal, vertical) of a dialog, or the system's.
void BaseUnits(HWND dialog, int* x, int* y);
void SystemBaseUnits(int* x, int* y);
// Average character width and line height of a font (NULL: the system font).
void FontMetrics(HFONT font, int* charWidth, int* lineHeight);
// The GDI font of a template (NULL without DS_SETFONT); FreeFont deletes it.
HFONT MakeFont(const DialogDesc& desc);
void FreeFont(HFONT font);

// Focus moved by the dialog manager (selects an edit's text).
void SetDlgFocus(HWND dialog, HWND control);
// The keyboard focus leaves `focus` for a window outside its top-level
// window, or for none (a dialog that opens takes it, or disabling a window
// around the control drops it): every dialog around the control keeps it,
// to give it back when it is active again, as a dialog keeps its focus when
// it is deactivated.
void FocusLeaves(HWND focus);
// Where Tab from the dialog manager lands: `next`, or the checked button of
// the radio group `next` begins.
HWND TabTarget(HWND dialog, HWND next);
// The default push button follows the focus: a push button of a dialog
// that gains the focus takes the default look (DLGC_DEFPUSHBUTTON), and
// when the focus leaves the push buttons for another control of the dialog
// its default button (DM_GETDEFID) takes the look back.
void DefaultFollowsFocus(HWND button, HWND newFocus, bool gained);
// The text of a control without its '&' marks, and its mnemonic (0 if none).
std::string StripMnemonic(const std::string& text, char* mnemonic);

// ---- script steps ----
bool RunStep(HWND dialog);
bool StepsPending();

// ---- message boxes (called by MessageBoxA) ----
int ShowMessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type, int answer,
                   bool decided);

// Messages of the scroll-bar control for the page and the tracking position
// (the scroll-bar functions of the window layer use them for SB_CTL).
#define WH_SBM_SETPAGE (WM_USER + 0x7E0)
#define WH_SBM_GETPAGE (WM_USER + 0x7E1)
#define WH_SBM_GETTRACKPOS (WM_USER + 0x7E2)

// ---- classes ----
void EnsureClasses();
// A press outside an open drop-down list and its combo box closes the list
// and goes no further, as the list holds the mouse while it is open: true
// when the press at `target` did so.
bool PressClosesOpenList(HWND target);
void RegisterButton();
void RegisterStatic();
void RegisterEdit();
void RegisterListBox();
void RegisterComboBox();
void RegisterScrollBar();
void RegisterCommonControls();
void RegisterControlClass(const char* name, WNDPROC proc, UINT style, int extra = 0, HBRUSH background = nullptr);

// ---- helpers shared by the controls ----
LRESULT NotifyParent(HWND control, WORD code);
LRESULT NotifyParentNm(HWND control, NMHDR* header);
bool Pressed(UINT modifier);  // Shift, Ctrl or Alt held (key state or a script step)
POINT LParamPoint(LPARAM lp);
HWND ParentOf(HWND control);
// The control's font given by WM_SETFONT (kept per window).
HFONT ControlFont(HWND control);
void SetControlFont(HWND control, HFONT font);
void ForgetControl(HWND control);
// Marks a control for repainting (its WM_PAINT draws it).
void Redraw(HWND control);

// The rows of a list (list box, list view) that scroll: `count` rows, `rows`
// of them shown from `top`. SyncListBar shows the vertical bar while the
// rows do not fit and hides it when they do; ScrolledTop is the top row after
// a WM_VSCROLL code, WheelTop after a WM_MOUSEWHEEL (both kept in range).
void SyncListBar(HWND control, int top, int count, int rows);
int ScrolledTop(HWND control, WPARAM wp, int top, int count, int rows);
int WheelTop(WPARAM wp, int top, int count, int rows);

// ---- painting shared by the controls ----
// Asks the parent for the control's colours (`msg` one of WM_CTLCOLOR*, the
// DC in wParam, preset to the system's colours for that kind) and answers
// the brush to fill with; a parent that answers no brush gets the system's.
HBRUSH ControlColors(HWND control, HDC dc, UINT msg);
// BeginPaint/EndPaint with the control's WM_SETFONT font selected (the DC's
// system font when it has none).
class ControlPaint {
 public:
  explicit ControlPaint(HWND control);
  ~ControlPaint();
  ControlPaint(const ControlPaint&) = delete;
  ControlPaint& operator=(const ControlPaint&) = delete;
  HDC dc() const { return ps_.hdc; }
  RECT client() const { return client_; }

 private:
  HWND h_;
  PAINTSTRUCT ps_{};
  RECT client_{};
  HGDIOBJ oldFont_ = nullptr;
};
// Selects the control's font into a DC; answers what was selected (or NULL).
HGDIOBJ SelectControlFont(HWND control, HDC dc);
// Draws text with DrawText; disabled text has the etched look (the
// highlight colour a pixel down and right under the shadow colour).
void DrawControlText(HDC dc, const std::string& text, RECT r, UINT format, bool disabled);
// Fills a rectangle with a system colour.
void FillSys(HDC dc, const RECT& r, int colorIndex);
// The height of a line of text in the DC's font.
int LineHeight(HDC dc);
// The width of text in the DC's font, and in a control's font.
int TextWidth(HDC dc, const std::string& text);
int ControlTextWidth(HWND control, const std::string& text);

// Per-window state of a control class, dropped at WM_NCDESTROY.
template <class T>
class StateMap {
 public:
  T* Get(HWND h) {
    std::lock_guard<std::recursive_mutex> lock(m_);
    auto it = map_.find(h);
    return it == map_.end() ? nullptr : it->second.get();
  }
  T* Make(HWND h) {
    std::lock_guard<std::recursive_mutex> lock(m_);
    auto& p = map_[h];
    if (!p) p = std::make_unique<T>();
    return p.get();
  }
  void Drop(HWND h) {
    std::unique_ptr<T> gone;
    std::lock_guard<std::recursive_mutex> lock(m_);
    auto it = map_.find(h);
    if (it == map_.end()) return;
    gone = std::move(it->second);
    map_.erase(it);
  }

 private:
  std::recursive_mutex m_;
  std::map<HWND, std::unique_ptr<T>> map_;
};

// What every control answers alike after its own messages: WM_ERASEBKGND
// does nothing (a control paints itself whole in WM_PAINT), WM_NCDESTROY
// drops its state and its common part; a control that `keepsFont` keeps the
// WM_SETFONT font (repainting when asked) and answers it to WM_GETFONT. The
// rest goes to DefWindowProcA.
template <class T>
LRESULT ControlDefault(StateMap<T>& states, HWND h, UINT msg, WPARAM wp, LPARAM lp, bool keepsFont = true) {
  switch (msg) {
    case WM_SETFONT:
      if (!keepsFont) break;
      SetControlFont(h, (HFONT)wp);
      if (lp) Redraw(h);
      return 0;
    case WM_GETFONT:
      if (!keepsFont) break;
      return (LRESULT)ControlFont(h);
    case WM_ERASEBKGND: return TRUE;
    case WM_NCDESTROY:
      states.Drop(h);
      ForgetControl(h);
      break;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

}  // namespace wh::dlg
