// The scan window's small dialogs: custom resolution, custom unit, scanner
// information and the new-frame request.
#include "ui_dialogs.h"
#include "command_ids.h"

#include <stdio.h>

#include <initializer_list>
#include <string.h>

#include "window_seam.h"
#include "ui_actions.h"
#include "value_access.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

// Implements small modal dialogs of the scan window: three custom resolutions, the measuring unit,
// scanner information, the name of a saved setting, and a new-frame dialog whose procedure handles
// nothing. Each Dlg_Show function opens its template through Loc_DialogBox with the main window
// from Dlg_Owner as owner, and each dialog procedure first lets Dlg_GreyBackground answer colour
// requests. The custom-resolution dialog reads and writes a nine-entry table through UIValue_Get
// and UIValue_Set, three entries per unit, and g_customSlotRadio carries the chosen slot from its
// radios and edits to the OK handler. The save-setting dialog gets its slot and output buffer
// through g_saveRequest, which Dlg_ShowSaveSetting fills before the dialog opens.
enum {
  kRadioFirst = kTxtDlgCustomDPI1,
  kEditFirst = 265,
  kOk = kTxtDlgButtonOK,
  kCancel = kTxtDlgButtonCancel,
  kHelp = kTxtDlgButtonHelp
};

// The checked radio of the custom-resolution dialog, set again from the current resolution each
// time it opens.
int g_customSlotRadio = kRadioFirst;

}  // namespace

void Dlg_CentreOnWorkArea(HWND dialog) {
  RECT r{};
  GetWindowRect(dialog, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  // Centred on the full-screen client area from SM_CXFULLSCREEN and SM_CYFULLSCREEN; size and
  // z-order stay.
  SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXFULLSCREEN) - w) / 2,
               (GetSystemMetrics(SM_CYFULLSCREEN) - h) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

void Dlg_SetTitle(HWND dialog, int id) {
  char text[128] = "";
  Loc_GetString(id, text, sizeof text);
  SetWindowTextA(dialog, text);
}

bool Dlg_GreyBackground(UINT msg, WPARAM wParam, INT_PTR* result) {
  // Every other message gives false, so the caller's switch handles it.
  if (msg != WM_CTLCOLORBTN && msg != WM_CTLCOLORDLG && msg != WM_CTLCOLORSTATIC) return false;
  SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
  *result = reinterpret_cast<INT_PTR>(GetStockObject(LTGRAY_BRUSH));
  return true;
}

namespace {

// The unit the custom resolutions are kept for: a unit other than lpi (it
// comes from files) is taken as dpi, so that the table's index stays in it.
int UnitIndex() { return ValueInt(kValResolutionKind) == RES_KIND_LPI ? 1 : 0; }

INT_PTR CALLBACK CustomDpiProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTxtDlgCustomResolution);
      Dlg_CentreOnWorkArea(dialog);
      const int code = ValueInt(kValResolution);
      // A user resolution code picks its radio, e.g. RES_DPI_USER1 + 2 checks kRadioFirst + 2; any
      // other code checks the first.
      g_customSlotRadio = code >= RES_DPI_USER1 && code <= RES_DPI_USER3   ? kRadioFirst + code - RES_DPI_USER1
                          : code >= RES_LPI_USER1 && code <= RES_LPI_USER3 ? kRadioFirst + code - RES_LPI_USER1
                                                                           : kRadioFirst;
      CheckRadioButton(dialog, kRadioFirst, kRadioFirst + 2, g_customSlotRadio);
      int table[9] = {};
      UIValue_Get(kValCustomRes, table);
      for (int k = 0; k < 3; ++k) {
        SendDlgItemMessageA(dialog, kEditFirst + k, EM_LIMITTEXT, 4, 0);
        // UnitIndex() * 3 + k selects entries 0 to 2 for dpi and 3 to 5 for lpi; each edit takes
        // at most 4 characters.
        SetDlgItemInt(dialog, kEditFirst + k, static_cast<UINT>(table[UnitIndex() * 3 + k]), FALSE);
      }
      // Focus goes to the checked slot's edit; returning FALSE keeps it there instead of the
      // default focus.
      SetFocus(GetDlgItem(dialog, kEditFirst + g_customSlotRadio - kRadioFirst));
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kRadioFirst && id <= kRadioFirst + 2) {
        g_customSlotRadio = id;
        CheckRadioButton(dialog, kRadioFirst, kRadioFirst + 2, id);
        return TRUE;
      }
      if (id >= kEditFirst && id <= kEditFirst + 2 && HIWORD(wParam) == EN_CHANGE) {
        HWND edit = reinterpret_cast<HWND>(lParam);
        // Only a change that set the edit's modify flag is checked.
        if (!SendMessageA(edit, EM_GETMODIFY, 0, 0)) return TRUE;
        char text[21] = "";
        GetWindowTextA(edit, text, sizeof text);
        // When the filter returns 0 the user hears a beep and the edit is rewritten: text parsing
        // to 1 or more is put back with the old selection restored, anything else is cleared.
        if (!Txt_FilterNumeric(text, 1)) {
          MessageBeep(0xFFFFFFFF);
          if (Txt_ParseInt(text) >= 1) {
            DWORD start = 0, end = 0;
            SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
            SetWindowTextA(edit, text);
            SendMessageA(edit, EM_SETSEL, start, static_cast<LPARAM>(end));
          } else {
            SetWindowTextA(edit, "");
            SendMessageA(edit, EM_SETSEL, 1, 1);
          }
        }
        // Typing in an edit also checks its slot's radio.
        g_customSlotRadio = kRadioFirst + id - kEditFirst;
        CheckRadioButton(dialog, kRadioFirst, kRadioFirst + 2, g_customSlotRadio);
        return TRUE;
      }
      if (id == kOk || id == IDOK) {
        // Any unit other than lpi is stored as dpi, matching UnitIndex.
        const int unit = ValueInt(kValResolutionKind) == RES_KIND_LPI ? RES_KIND_LPI : RES_KIND_DPI;
        const int limit = Dlg_CustomDpiLimit(unit);
        int table[9] = {};
        UIValue_Get(kValCustomRes, table);
        bool clamped = false;
        for (int k = 0; k < 3; ++k) {
          const int n = static_cast<int>(GetDlgItemInt(dialog, kEditFirst + k, nullptr, FALSE));
          // Each entry is clamped to 1..limit: with a limit of 2400, typing 5000 stores 2400 and 0
          // stores 1.
          const int v = n < 1 ? 1 : n > limit ? limit : n;
          table[UnitIndex() * 3 + k] = v;
          if (v == n) continue;
          // Only the first clamped entry shows the warning, but every clamped edit is rewritten.
          if (!clamped) {
            char text[256] = "", caption[64] = "";
            Loc_GetString(kTxtMsgDpiOutOfRange, text, sizeof text);
            Loc_GetString(kTxtMsgWarning, caption, sizeof caption);
            MessageBoxA(dialog, text, caption, MB_OK | MB_ICONEXCLAMATION);
          }
          clamped = true;
          SetDlgItemInt(dialog, kEditFirst + k, static_cast<UINT>(v), FALSE);
        }
        if (clamped) {
          // The table keeps the clamped values only once the user confirms them.
          SetFocus(dialog);
          return TRUE;
        }
        UIValue_Set(kValCustomRes, table);
        const int slot = g_customSlotRadio - kRadioFirst;
        // The chosen slot becomes the resolution code, e.g. slot 2 in lpi gives RES_LPI_USER1 + 2.
        int code = (unit == RES_KIND_LPI ? RES_LPI_USER1 : RES_DPI_USER1) + slot;
        UIValue_Set(kValResolution, &code);
        EndDialog(dialog, 1);
        // After the dialog ends the scale goes back to 100 %, menu button 6 is disabled, buttons
        // 32 and 33 are hidden and 74 and 75 shown, each only where its handle exists, and
        // g_scaleAllowed is cleared.
        UI_OnCommand(SCALE_100);
        if (HWND scale = g_uiHandles.menuButtons[3 + 3].wnd) EnableWindow(scale, FALSE);
        ControlEntry* b = g_uiHandles.buttons;
        for (int kind : {32, 33})
          if (b[kind].wnd) ShowWindow(b[kind].wnd, SW_HIDE);
        for (int kind : {74, 75})
          if (b[kind].wnd) ShowWindow(b[kind].wnd, SW_SHOW);
        g_scaleAllowed = 0;
        return TRUE;
      }
      if (id == kCancel || id == IDCANCEL) {
        // Cancel ends with 2 and writes nothing, so the table and resolution stay.
        EndDialog(dialog, 2);
        return TRUE;
      }
      // Help opens context 1020 and leaves the dialog open.
      if (id == kHelp) UI_ShowHelp(nullptr, 0, 1020);
      return TRUE;
    }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
  }
}

enum { kUnitRadioFirst = kTxtDlgCustomUNIT1 };

INT_PTR CALLBACK CustomUnitProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTxtDlgCustomUNIT);
      const int unit = ValueInt(kValUnit);
      const int radio =
          unit >= CMD_UNIT_INCH && unit <= CMD_UNIT_PICA ? kUnitRadioFirst + unit - CMD_UNIT_INCH : kUnitRadioFirst + 5;
      CheckRadioButton(dialog, kUnitRadioFirst, kUnitRadioFirst + 5, radio);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kUnitRadioFirst && id <= kUnitRadioFirst + 5) {
        CheckRadioButton(dialog, kUnitRadioFirst, kUnitRadioFirst + 5, id);
        // A radio click stores its unit at once, so OK only closes and nothing is undone on close.
        int unit = CMD_UNIT_INCH + id - kUnitRadioFirst;
        UIValue_Set(kValUnit, &unit);
      } else if (id == kOk || id == IDOK) {
        EndDialog(dialog, 2);
      }
      return TRUE;
    }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
  }
}

void Append(char* out, size_t size, int textId) {
  char text[128] = "";
  Loc_GetString(textId, text, sizeof text);
  // Each append is bounded by the room left in `out`, keeping its terminator; text that does not
  // fit is cut.
  strncat(out, text, size - strlen(out) - 1);
  strncat(out, "\n", size - strlen(out) - 1);
}

INT_PTR CALLBACK ScannerInfoProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTxtDlgScannerInfo);
      Dlg_CentreOnWorkArea(dialog);
      char text[256];
      // The driver version: the text at offset 4 of block E.
      const char* e = reinterpret_cast<const char*>(&Dev_BlockE());
      // %.* copies at most the block's bytes after offset 4, so text without a terminator in the
      // block still stops at its end.
      snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof(DeviceBlockE) - 4), e + 4);
      SetDlgItemTextA(dialog, 383, text);
      const int r = Dev_Caps().opticalResolution;
      char inch[64] = "";
      Loc_GetString(kTxtMenuSettingUnitInch, inch, sizeof inch);
      // Before the device answered the optical resolution is 0: no size.
      if (r > 0)
        snprintf(text, sizeof text, "%.2f x %.2f %s ", ValueInt(kValScanAreaWidth) / static_cast<double>(r),
                 ValueInt(kValScanAreaHeight) / static_cast<double>(r), inch);
      else
        text[0] = 0;
      SetDlgItemTextA(dialog, 385, text);
      char dpi[64] = "";
      Loc_GetString(kTxtPopResolutionDpi, dpi, sizeof dpi);
      snprintf(text, sizeof text, "%d %s", ValueInt(kValMaxOutputDpi), dpi);
      SetDlgItemTextA(dialog, 386, text);
      text[0] = 0;
      // Mask 1 adds black and white and mask 2 grey; for colour, mask 8 wins over mask 4, so at
      // most one pass line shows.
      const int modes = Dev_Caps().colorBits;
      if (modes & 1) Append(text, sizeof text, kTxtDlgTextBW);
      if (modes & 2) Append(text, sizeof text, kTxtDlgTextGray);
      if (modes & 8)
        Append(text, sizeof text, kTxtMsg1Pass);
      else if (modes & 4)
        Append(text, sizeof text, kTxtMsg3Pass);
      SetDlgItemTextA(dialog, 387, text);
      return TRUE;
    }
    case WM_COMMAND:
      // OK posts WM_CLOSE, so the dialog ends through the WM_CLOSE case with result 0.
      if (LOWORD(wParam) == kOk || LOWORD(wParam) == IDOK) PostMessageA(dialog, WM_CLOSE, 0, 0);
      return TRUE;
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

// Returns FALSE for every message, leaving all handling to the default dialog procedure.
INT_PTR CALLBACK NewFrameProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

}  // namespace

HWND Dlg_Owner(void) {
  HWND main = nullptr;
  // main starts null, so if nothing is written the dialogs get no owner.
  UIValue_Get(kValMainWnd, &main);
  return main;
}

int Dlg_CustomDpiLimit(int unit) {
  const int lens = ValueInt(kValHighLensLimitX);
  // The limit is 2400 unless the lens limit is one of the listed values, then four times it: 600
  // gives 2400, 1200 gives 4800, 500 stays 2400.
  int limit = 2400;
  for (int r : {300, 400, 600, 700, 800, 1000, 1200, 1400})
    if (lens == r) limit = 4 * lens;
  if (unit == RES_KIND_LPI) {
    // The lpi factor comes from the INI; a factor that is not positive
    // leaves the dpi limit.
    float factor = 0;
    UIValue_Get(kValQualityFactor, &factor);
    // e.g. a limit of 4800 with factor 2.0 gives 2400; the cast cuts fractions.
    if (factor > 0) limit = static_cast<int>(limit / factor);
  }
  return limit;
}

namespace {

enum { kNameEdit = 10134, kNameLongest = 31, kTitleSaveSetting = 10130, kMsgNoName = 10132, kMsgNameTaken = 10133 };

// The Save As request in progress: the slot and where the name goes.
struct SaveSettingRequest {
  int slot;
  char* name;
  // Size of `name` in bytes, terminator included, as passed to Dlg_ShowSaveSetting.
  int size;
} g_saveRequest;

// Whether a person could not tell the name from what the Saved Setting
// popup already shows for another slot: another slot's saved setting, or
// the text of an empty slot (names are compared without case).
bool NameShownElsewhere(int slot, const char* name) {
  for (int other = 1; other <= 5; ++other) {
    char shown[128] = "";
    // The slot being named is skipped here, so keeping its own name is allowed.
    if (other != slot) Cfg_PresetName(other, shown, sizeof shown);
    if (shown[0] && lstrcmpiA(shown, name) == 0) return true;
    // The empty-slot texts are checked for every slot, the one being named too, e.g.
    // kTxtPopNewsave + 3 for slot 3.
    Loc_GetString(kTxtPopNewsave + other, shown, sizeof shown);
    if (lstrcmpiA(shown, name) == 0) return true;
  }
  return false;
}

// Asks for the saved setting's name, the slot's present name offered; an
// empty name, or one the popup shows already, is refused with a message and
// the dialog stays.
INT_PTR CALLBACK SaveSettingProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  HWND edit = GetDlgItem(dialog, kNameEdit);
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTitleSaveSetting);
      Dlg_CentreOnWorkArea(dialog);
      char name[128] = "";
      Cfg_PresetName(g_saveRequest.slot, name, sizeof name);
      SendMessageA(edit, EM_LIMITTEXT, kNameLongest, 0);
      SetWindowTextA(edit, name);
      // The whole name is selected so typing replaces it.
      SendMessageA(edit, EM_SETSEL, 0, -1);
      SetFocus(edit);
      return FALSE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id == kOk || id == IDOK) {
        // Room for the 31-character limit, the terminator and one spare.
        char text[kNameLongest + 2] = "";
        GetWindowTextA(edit, text, sizeof text);
        // Blanks around the name are not part of it (the file would drop them).
        char* name = text;
        while (*name == ' ' || *name == '\t') ++name;
        for (size_t n = strlen(name); n > 0 && (name[n - 1] == ' ' || name[n - 1] == '\t'); --n) name[n - 1] = 0;
        // An empty name is refused before the duplicate check.
        const int refused = !name[0] ? kMsgNoName : NameShownElsewhere(g_saveRequest.slot, name) ? kMsgNameTaken : 0;
        if (refused) {
          Loc_MessageBox(dialog, refused, kTxtMsgError, MB_OK | MB_ICONEXCLAMATION);
          SetFocus(edit);
          SendMessageA(edit, EM_SETSEL, 0, -1);
          return TRUE;
        }
        // The accepted name is cut to the caller's buffer size by snprintf.
        snprintf(g_saveRequest.name, static_cast<size_t>(g_saveRequest.size), "%s", name);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == kCancel || id == IDCANCEL) {
        EndDialog(dialog, 2);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

int Dlg_ShowSaveSetting(int slot, char* name, int size) {
  // A missing or empty buffer opens no dialog; `name` is emptied so a cancel leaves no old text.
  if (!name || size <= 0) return 0;
  name[0] = 0;
  g_saveRequest = SaveSettingRequest{slot, name, size};
  // Only result 1, OK with an accepted name, counts; cancel and close end with 2.
  return Loc_DialogBox(g_resInstance, "IDD_SAVE_SETTING", Dlg_Owner(), SaveSettingProc) == 1;
}

int Dlg_ShowCustomDpi(void) {
  Loc_DialogBox(g_resInstance, "IDD_CUSTOM_DPI", Dlg_Owner(), CustomDpiProc);
  // Always 1, whichever button closed the dialog.
  return 1;
}

int Dlg_ShowCustomUnit(void) {
  Loc_DialogBox(g_resInstance, "IDD_CUSTOM_UNIT", Dlg_Owner(), CustomUnitProc);
  return 1;
}

int Dlg_ShowScannerInfo(void) {
  Loc_DialogBox(g_resInstance, "IDD_SCANNER_INFO", Dlg_Owner(), ScannerInfoProc);
  return 1;
}

int Dlg_ShowNewFrame(void) {
  return static_cast<int>(Loc_DialogBox(g_resInstance, "IDD_NEW_FRAME", Dlg_Owner(), NewFrameProc));
}
