// The Scale dialog: the output width and height of the current frame as
// percentages, optionally locked to the frame's aspect, kept within the
// device's highest output resolution.
#include <stdio.h>
#include <string.h>

#include "command_ids.h"
#include "window_seam.h"
#include "ui_dialogs.h"
#include "value_access.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

// The group boxes and the three buttons use text ids as their control ids; the other numbers are
// the ids that GetDlgItem looks up in the IDD_SCALE template.
enum {
  kWidthEdit = 242,
  kWidthCombo = 243,
  kHeightEdit = 247,
  kHeightCombo = 248,
  kLock = 231,
  kOriginalGroup = kTxtDlgScaleOriginal,
  kOutputGroup = kTxtDlgScaleOutput,
  kOriginalWidth = 234,
  kOriginalHeight = 237,
  kOk = kTxtDlgButtonOK,
  kCancel = kTxtDlgButtonCancel,
  kHelp = kTxtDlgButtonHelp,
};

// The working copy of the job's scale settings while the dialog is open. x and y are in widthUnit
// and heightUnit. lastEdited is 1 when the width was typed last and 0 for the height. changed
// marks any accepted edit or lock toggle. r is the job's output resolution at opening.
struct ScaleDialogState {
  float x, y;
  int widthUnit, heightUnit, lock, lastEdited, changed;
  ScanJob* job;
  int r;
  float frameWidth, frameHeight;  // inches
  // As they were at opening.
  int scaleId, openWidthUnit, openHeightUnit, openLock, openLastEdited;
  float openX, openY;
};
// Module-wide because ScaleProc receives no per-dialog pointer; Dlg_ShowScale resets it before
// each opening.
ScaleDialogState g_scale;

// 0 when the store does not fill the value, and then every scale fails Dlg_IsScaleWithinLimit,
// because no resolution of at least 1 can be at most 0.
int MaxResolution() {
  int m = 0;
  UIValue_Get(kValMaxOutputDpi, &m);
  return m;
}

// For ids from CMD_UNIT_CM to CMD_UNIT_POINT this is the offset from CMD_UNIT_INCH; any other id
// gives 0, the first combo entry.
int UnitIdToIndex(int id) { return id >= CMD_UNIT_CM && id <= CMD_UNIT_POINT ? id - CMD_UNIT_INCH : 0; }

int SetScaleText(HWND dialog, int control, float value, int unit) {
  char text[64];
  if (unit <= 2)
    snprintf(text, sizeof text, "%.3f", static_cast<double>(value));
  else
    snprintf(text, sizeof text, "%ld", static_cast<long>(value));
  SetDlgItemTextA(dialog, control, text);
  return Txt_ParseInt(text);
}

// A start and end that are both the text length put the caret after the last character, so typing
// continues after text that was rewritten.
void CaretToEnd(HWND dialog, int control) {
  HWND edit = GetDlgItem(dialog, control);
  const int length = GetWindowTextLengthA(edit);
  SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
}

// The group title is the localized label followed by the size that Job_FormatImageSize writes for
// the job.
void TitleGroup(HWND dialog, int group, int textId) {
  char label[64] = "", size[64] = "", text[160];
  Loc_GetString(textId, label, sizeof label);
  Job_FormatImageSize(g_scale.job, size);
  snprintf(text, sizeof text, "%s%s", label, size);
  SetDlgItemTextA(dialog, group, text);
}

// Converts `value` from `unit` to percent for a side `inches` long at the dialog's resolution.
// Unit_Convert takes the target unit before the source unit.
float Percent(float value, int unit, float inches) {
  return Unit_Convert(value, kUnitPercent, unit, inches, g_scale.r);
}

void EditChanged(HWND dialog, bool width) {
  const int edit = width ? kWidthEdit : kHeightEdit;
  const int combo = width ? kWidthCombo : kHeightCombo;
  HWND editWnd = GetDlgItem(dialog, edit);
  // Text set through SetWindowTextA clears the modify flag. Because of this, the rewrites below,
  // and the other edit's update under the lock, end here instead of running a full pass again.
  if (!SendMessageA(editWnd, EM_GETMODIFY, 0, 0)) return;
  char text[128] = "";
  GetWindowTextA(editWnd, text, sizeof text);
  const int unit = static_cast<int>(SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0));
  // The combo index is used as the unit index throughout. A false result from the filter, or a
  // text of seven or more characters, rejects the edit: the filtered text is written back with a
  // beep, and nothing is stored.
  const bool dropped = !Txt_FilterNumeric(text, unit == kUnitPixel || unit == kUnitPercent);
  if (dropped || strlen(text) >= 7) {
    MessageBeep(0xFFFFFFFF);
    SetWindowTextA(editWnd, text);
    CaretToEnd(dialog, edit);
    return;
  }
  ScanJob* job = g_scale.job;
  g_scale.changed = 1;
  g_scale.lastEdited = width ? 1 : 0;
  UIValue_Set(kValScaleLeadsX, &g_scale.lastEdited);
  float value = 0;
  // A text that does not parse, such as an emptied edit, leaves the value at 0, and 0 is stored.
  sscanf(text, "%f", &value);
  // The cap applies to the typed number in any unit, not only to percent: 500 pixels also becomes
  // 400. Only the width beeps, but both sides show message 51.
  if (value > 400) {
    value = 400;
    SetWindowTextA(editWnd, "400");
    CaretToEnd(dialog, edit);
    if (width) MessageBeep(0xFFFFFFFF);
    Dev_ShowMessage(51);
  }
  if (width) {
    g_scale.widthUnit = unit;
    UIValue_Set(kValWidthUnit, &g_scale.widthUnit);
    g_scale.x = value;
    UIValue_Set(kValScaleX, &g_scale.x);
  } else {
    g_scale.heightUnit = unit;
    UIValue_Set(kValHeightUnit, &g_scale.heightUnit);
    g_scale.y = value;
    UIValue_Set(kValScaleY, &g_scale.y);
  }
  // With the lock on, the other side takes the typed side's unit and Job_KeepScaleAspect runs. The
  // other side's value is then read back from the store and shown, converted into that side's
  // combo unit and formatted by the typed side's unit.
  if (g_scale.lock && job) {
    if (width) {
      g_scale.heightUnit = g_scale.widthUnit;
      UIValue_Set(kValHeightUnit, &g_scale.heightUnit);
      Job_KeepScaleAspect(job);
      UIValue_Get(kValScaleY, &g_scale.y);
      SetScaleText(
          dialog, kHeightEdit,
          Unit_Convert(g_scale.y, static_cast<int>(SendDlgItemMessageA(dialog, kHeightCombo, CB_GETCURSEL, 0, 0)),
                       g_scale.heightUnit, g_scale.frameHeight, g_scale.r),
          unit);
    } else {
      g_scale.widthUnit = g_scale.heightUnit;
      UIValue_Set(kValWidthUnit, &g_scale.widthUnit);
      Job_KeepScaleAspect(job);
      UIValue_Get(kValScaleX, &g_scale.x);
      SetScaleText(
          dialog, kWidthEdit,
          Unit_Convert(g_scale.x, static_cast<int>(SendDlgItemMessageA(dialog, kWidthCombo, CB_GETCURSEL, 0, 0)),
                       g_scale.widthUnit, g_scale.frameWidth, g_scale.r),
          unit);
    }
  }
  // After every accepted edit, the output group's title is rebuilt with the job's current image
  // size.
  char label[64];
  snprintf(label, sizeof label, "%s", "Output:");
  char size[64] = "", title[160];
  Job_FormatImageSize(job, size);
  snprintf(title, sizeof title, "%s%s", label, size);
  SetDlgItemTextA(dialog, kOutputGroup, title);
}

// Stands in for a user edit. Setting the modify flag keeps EditChanged from returning early, and
// the EN_CHANGE sent here runs the edit's current text through EditChanged again.
void Notify(HWND dialog, int edit) {
  SendDlgItemMessageA(dialog, edit, EM_SETMODIFY, TRUE, 0);
  SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(edit, EN_CHANGE), reinterpret_cast<LPARAM>(GetDlgItem(dialog, edit)));
}

// Writes every opening value back to the store, which undoes each UIValue_Set this dialog made,
// including the SCALE_CUSTOM id set at opening.
void Restore() {
  UIValue_Set(kValScaleId, &g_scale.scaleId);
  UIValue_Set(kValWidthUnit, &g_scale.openWidthUnit);
  UIValue_Set(kValHeightUnit, &g_scale.openHeightUnit);
  UIValue_Set(kValScaleLock, &g_scale.openLock);
  UIValue_Set(kValScaleLeadsX, &g_scale.openLastEdited);
  UIValue_Set(kValScaleX, &g_scale.openX);
  UIValue_Set(kValScaleY, &g_scale.openY);
}

// Both sides are checked in percent. When the scale is accepted, the dialog ends with 1 unless
// nothing changed and the job was already SCALE_CUSTOM; in that case the values are restored and
// it ends with 2, as Cancel does.
void Ok(HWND dialog) {
  const float px = Percent(g_scale.x, g_scale.widthUnit, g_scale.frameWidth);
  const float py = Percent(g_scale.y, g_scale.heightUnit, g_scale.frameHeight);
  ScanJob* job = g_scale.job;
  if (Dlg_IsScaleWithinLimit(job, px, py)) {
    if (g_scale.changed || g_scale.scaleId != SCALE_CUSTOM) {
      EndDialog(dialog, 1);
    } else {
      Restore();
      EndDialog(dialog, 2);
    }
    return;
  }
  // When the scale is out of range, the user is told, the offending sides are clamped and shown,
  // and the dialog stays open for another OK.
  MessageBeep(0xFFFFFFFF);
  char text[256] = "", caption[64] = "";
  Loc_GetString(kTxtPopScaleOutOfRange, text, sizeof text);
  Loc_GetString(kTxtMsgError, caption, sizeof caption);
  MessageBoxA(GetFocus(), text, caption, MB_OK);
  // The clamped percent is converted back into the side's own unit before it is shown and stored.
  auto clampX = [&] {
    g_scale.x = Unit_Convert(Dlg_ClampScalePercent(g_scale.r, px), g_scale.widthUnit, kUnitPercent, g_scale.frameWidth,
                             g_scale.r);
    SetScaleText(dialog, kWidthEdit, g_scale.x, g_scale.widthUnit);
    UIValue_Set(kValScaleX, &g_scale.x);
  };
  auto clampY = [&] {
    g_scale.y = Unit_Convert(Dlg_ClampScalePercent(g_scale.r, py), g_scale.heightUnit, kUnitPercent,
                             g_scale.frameHeight, g_scale.r);
    SetScaleText(dialog, kHeightEdit, g_scale.y, g_scale.heightUnit);
    UIValue_Set(kValScaleY, &g_scale.y);
  };
  // With the lock on, only the side typed last is clamped, and Notify runs it through EditChanged
  // so the other side follows. Without the lock, each side is tested against 100 % on the other
  // side. With r 600 and a maximum of 2400, a width of 500 % gives 3000 dpi and is clamped to 400
  // %.
  if (g_scale.lock && g_scale.lastEdited) {
    clampX();
    Notify(dialog, kWidthEdit);
  } else if (g_scale.lock) {
    clampY();
    Notify(dialog, kHeightEdit);
  } else {
    if (!Dlg_IsScaleWithinLimit(job, px, 100)) clampX();
    if (!Dlg_IsScaleWithinLimit(job, 100, py)) clampY();
  }
}

INT_PTR CALLBACK ScaleProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG: {
      char title[128] = "";
      Loc_GetString(kTxtDlgCustomScale, title, sizeof title);
      SetWindowTextA(dialog, title);
      RECT r{};
      GetWindowRect(dialog, &r);
      // Centres the dialog within the area a full-screen window's client would cover.
      SetWindowPos(dialog, nullptr, (GetSystemMetrics(SM_CXFULLSCREEN) - (r.right - r.left)) / 2,
                   (GetSystemMetrics(SM_CYFULLSCREEN) - (r.bottom - r.top)) / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
      // The unit names are added in text-id order, from inch to percent, so the entry at
      // kUnitPercent is the percent entry.
      for (int id = kTxtMenuSettingUnitInch; id <= kTxtMenuSettingUnitPercent; ++id) {
        char text[64] = "";
        Loc_GetString(id, text, sizeof text);
        SendDlgItemMessageA(dialog, kWidthCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
        SendDlgItemMessageA(dialog, kHeightCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
      }
      ScanJob* job = g_scale.job;
      // Each setting goes into both the working copy and the opening copy that Restore writes
      // back.
      g_scale.scaleId = job->scaleId;
      g_scale.openWidthUnit = g_scale.widthUnit = job->widthUnit;
      g_scale.openHeightUnit = g_scale.heightUnit = job->heightUnit;
      g_scale.openLock = g_scale.lock = job->scaleLock;
      g_scale.openLastEdited = g_scale.lastEdited = job->scaleLeadsX;
      g_scale.openX = g_scale.x = job->scaleX;
      g_scale.openY = g_scale.y = job->scaleY;
      g_scale.changed = 0;
      // Each group title is formatted with a different scale id in the store: SCALE_100 for the
      // original group and SCALE_CUSTOM for the output group. SCALE_CUSTOM then stays set while
      // the dialog is open.
      int id = SCALE_100;
      UIValue_Set(kValScaleId, &id);
      TitleGroup(dialog, kOriginalGroup, kTxtDlgScaleOriginal);
      int windowUnit = CMD_UNIT_INCH;
      UIValue_Get(kValUnit, &windowUnit);
      const int unit = UnitIdToIndex(windowUnit);
      char unitText[64] = "";
      Loc_GetString(kTxtMenuSettingUnitInch + unit, unitText, sizeof unitText);
      const struct {
        int control;
        float inches;
      } sides[] = {{kOriginalWidth, g_scale.frameWidth}, {kOriginalHeight, g_scale.frameHeight}};
      for (const auto& side : sides) {
        // Shows each frame side in the window's unit. For unit 0, the inch, 8.5 inches shows as
        // 8.500 and then gets a space and the inch label.
        SetScaleText(dialog, side.control, Unit_Convert(side.inches, unit, kUnitInch, side.inches, g_scale.r), unit);
        char text[128] = "";
        GetDlgItemTextA(dialog, side.control, text, sizeof text);
        strncat(text, " ", sizeof text - strlen(text) - 1);
        strncat(text, unitText, sizeof text - strlen(text) - 1);
        SetDlgItemTextA(dialog, side.control, text);
      }
      id = SCALE_CUSTOM;
      UIValue_Set(kValScaleId, &id);
      TitleGroup(dialog, kOutputGroup, kTxtDlgScaleOutput);
      // Both combos are fixed on percent and disabled. The edits therefore open in percent, and
      // the first accepted edit stores percent as that side's unit.
      SendDlgItemMessageA(dialog, kWidthCombo, CB_SETCURSEL, kUnitPercent, 0);
      SendDlgItemMessageA(dialog, kHeightCombo, CB_SETCURSEL, kUnitPercent, 0);
      SetScaleText(dialog, kWidthEdit, Percent(g_scale.x, g_scale.widthUnit, g_scale.frameWidth), kUnitPercent);
      SetScaleText(dialog, kHeightEdit, Percent(g_scale.y, g_scale.heightUnit, g_scale.frameHeight), kUnitPercent);
      EnableWindow(GetDlgItem(dialog, kWidthCombo), FALSE);
      EnableWindow(GetDlgItem(dialog, kHeightCombo), FALSE);
      return TRUE;
    }
    case WM_DRAWITEM: return TRUE;  // the lock button shows no picture
    case WM_COMMAND: {
      const int id = LOWORD(wParam), code = HIWORD(wParam);
      switch (id) {
        case kWidthEdit:
        case kHeightEdit:
          if (code == EN_CHANGE) EditChanged(dialog, id == kWidthEdit);
          return TRUE;
        case kWidthCombo:
        case kHeightCombo:
          if (code == CBN_SELCHANGE) {
            const bool width = id == kWidthCombo;
            const int shown = static_cast<int>(SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0));
            // Only redisplays the stored value in the newly chosen unit; nothing is stored.
            SetScaleText(
                dialog, width ? kWidthEdit : kHeightEdit,
                Unit_Convert(width ? g_scale.x : g_scale.y, shown, width ? g_scale.widthUnit : g_scale.heightUnit,
                             width ? g_scale.frameWidth : g_scale.frameHeight, g_scale.r),
                shown);
          }
          return TRUE;
        // Unlocking runs both edits through EditChanged so each side is stored as shown. It then
        // restores lastEdited, because the height run sets it to 0. Locking runs only the side
        // typed last, so the other side follows it.
        case kLock: {
          g_scale.changed = 1;
          if (g_scale.lock) {
            g_scale.lock = 0;
            UIValue_Set(kValScaleLock, &g_scale.lock);
            const int last = g_scale.lastEdited;
            Notify(dialog, kWidthEdit);
            Notify(dialog, kHeightEdit);
            g_scale.lastEdited = last;
          } else {
            g_scale.lock = 1;
            UIValue_Set(kValScaleLock, &g_scale.lock);
            Notify(dialog, g_scale.lastEdited ? kWidthEdit : kHeightEdit);
          }
          InvalidateRect(GetDlgItem(dialog, kLock), nullptr, TRUE);
          UpdateWindow(GetDlgItem(dialog, kLock));
          return TRUE;
        }
        case kOk:
        // Esc sends IDCANCEL, and Enter sends IDOK when no other button is the default, so these
        // ids are handled with the dialog's own buttons.
        case IDOK: Ok(dialog); return TRUE;
        case kCancel:
        case IDCANCEL:
          Restore();
          EndDialog(dialog, 2);
          return TRUE;
        case kHelp: UI_ShowHelp(nullptr, 0, 1030); return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Without a job, any scale passes. Each side's resolution is r times the percent, truncated, and
// it must lie between 1 and the maximum. At 600 dpi with a maximum of 2400, 400.5 % gives 2403 and
// fails, and 0.1 % gives 0 and fails.
int Dlg_IsScaleWithinLimit(ScanJob* job, double scaleX, double scaleY) {
  if (!job) return 1;
  const int r = Job_GetOutputResolution(job);
  const int m = MaxResolution();
  // The percentage keeps its fraction: 400.4 % at 600 dpi is 2402 dpi.
  const int x = static_cast<int>(r * scaleX * 0.01), y = static_cast<int>(r * scaleY * 0.01);
  return x >= 1 && x <= m && y >= 1 && y <= m;
}

// With r 600 and a maximum of 2400, 500 % (3000 dpi) becomes 400 %, and 0.1 % (0 dpi) becomes
// about 0.167 %, one dot per inch. Percentages inside the range are returned unchanged.
float Dlg_ClampScalePercent(int r, float percent) {
  // No resolution yet (the device has not answered): nothing to clamp against.
  if (r <= 0) return percent;
  const int m = MaxResolution();
  const int out = static_cast<int>(r * percent * 0.01);
  if (out > m) return static_cast<float>(m) / r * 100;
  if (out < 1) return 100.0f / r;
  return percent;
}

// Returns true only when the dialog ended with OK's code 1; it returns 0 when there is no job and
// for every other end.
int Dlg_ShowScale(void) {
  ScanJob* job = CurrentJob();
  if (!job) return 0;
  g_scale = ScaleDialogState{};
  g_scale.job = job;
  g_scale.r = Job_GetOutputResolution(job);
  // The frame is in bed units, and dividing by kBedUnitsPerInch gives the inches that the unit
  // conversions take.
  g_scale.frameWidth = static_cast<float>(job->frame.right - job->frame.left) * (1.0f / kBedUnitsPerInch);
  g_scale.frameHeight = static_cast<float>(job->frame.bottom - job->frame.top) * (1.0f / kBedUnitsPerInch);
  HWND owner = nullptr;
  // Without a main window in the store, the owner stays null.
  UIValue_Get(kValMainWnd, &owner);
  return Loc_DialogBox(g_resInstance, "IDD_SCALE", owner, ScaleProc) == 1;
}
