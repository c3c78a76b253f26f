// The option dialogs of the scan window: the monitor gamma matched by eye,
// the preferences, the preview size (presets and a custom size), and the
// rotation and flip choice on thumbnails of the framed prescan.
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "command_ids.h"
#include "window_seam.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "value_access.h"
#include "ui_procs.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

// These dialogs' buttons have the ids of the texts they show.
enum {
  kOk = kTxtDlgButtonOK,
  kCancel = kTxtDlgButtonCancel,
  kHelp = kTxtDlgButtonHelp,
  kDefault = kTxtDlgButtonDefault
};

// ---- monitor gamma ----

enum {
  // Controls are numbered from the red one: edits kEditRed to +2, scroll bars kBarRed to +2, and
  // strips kStripRed to +3, with the grey strip last. Gammas are kept times 100, so the range is
  // 0.50 to 4.00.
  kSameCheck = kTxtDlgGammaKeepRGBSame,
  kEditRed = 481,
  kBarRed = 484,
  kStripRed = 487,
  kGammaMin = 50,
  kGammaMax = 400
};

// The dialog's working copy; it is written to kValMonitorGamma only on OK.
struct GammaState {
  // gamma[0] is only read at open and recomputed on OK as the mean of the three channels.
  int gamma[4];  // master, red, green, blue, times 100
  // Non-zero while one gamma drives all three channels.
  int same;
  // The channel gammas at open, put back on Cancel.
  int copies[3];
  // The top 32 pixels of each strip control, in dialog coordinates; 32 is the height of the
  // pattern bitmaps.
  RECT strip[4];  // red, green, blue, grey
} g_gamma;

const COLORREF kChannelColour[3] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};

// Tiles the strip every 32 pixels: a 16-pixel column of pattern bitmap 877 + strip, then a
// 17-pixel solid stripe of the gamma's mid level. Tiling stops once a stripe would pass the right
// edge. For a strip 100 pixels wide from 0, stripes fill 16-33, 48-65 and 80-97, and the bitmap at
// 96 is drawn with no stripe after it.
void DrawGammaPattern(HDC dc, int strip) {
  const RECT& r = g_gamma.strip[strip];
  // Without the bitmap, only the stripes are drawn.
  HBITMAP pattern = g_resInstance ? LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(877 + strip)) : nullptr;
  HDC source = pattern ? CreateCompatibleDC(dc) : nullptr;
  HGDIOBJ old = source ? SelectObject(source, pattern) : nullptr;
  SetMapMode(dc, MM_TEXT);
  SetBkMode(dc, OPAQUE);
  SetROP2(dc, R2_COPYPEN);
  for (int x = r.left; x < r.right; x += 32) {
    if (source) BitBlt(dc, x, r.top, 16, 32, source, 0, 0, SRCCOPY);
    if (x + 33 > r.right) break;
    int level[3];
    // The grey strip takes each component from its own channel's gamma. A colour strip computes
    // all three levels from its own channel and keeps only that channel's component.
    for (int c = 0; c < 3; ++c)
      level[c] = Dlg_GammaMidLevel(0, 255, g_gamma.gamma[strip == 3 ? c + 1 : strip + 1] / 100.0);
    const COLORREF colour = strip == 3
                                ? RGB(level[0], level[1], level[2])
                                : RGB(strip == 0 ? level[0] : 0, strip == 1 ? level[1] : 0, strip == 2 ? level[2] : 0);
    HBRUSH brush = CreateSolidBrush(colour);
    const RECT stripe{x + 16, r.top, x + 33, r.bottom};
    FillRect(dc, &stripe, brush);
    DeleteObject(brush);
  }
  if (source) {
    SelectObject(source, old);
    DeleteDC(source);
  }
  if (pattern) DeleteObject(pattern);
}

// Invalidates without erasing and paints at once. WM_PAINT redraws all four strips, but only the
// invalid part reaches the screen.
void RepaintStrip(HWND dialog, int strip) {
  RECT r = g_gamma.strip[strip];
  InvalidateRect(dialog, &r, FALSE);
  UpdateWindow(dialog);
}

// Two decimals: a gamma of 160 shows as 1.60.
void ShowGamma(HWND dialog, int channel) {
  char text[16];
  snprintf(text, sizeof text, "%.2f", g_gamma.gamma[channel + 1] / 100.0);
  SetDlgItemTextA(dialog, kEditRed + channel, text);
}

// The edit's text and the scroll bar of one channel; the edit's change
// notice carries a shared gamma on to the next channel.
void SetGammaControls(HWND dialog, int channel) {
  SetScrollPos(GetDlgItem(dialog, kBarRed + channel), SB_CTL, g_gamma.gamma[channel + 1], TRUE);
  ShowGamma(dialog, channel);
}

// Rounds to hundredths and clamps to 0.50-4.00. For example, "1.8" gives 180, "9" gives 400, and
// empty or non-numeric text gives 0 and so 50.
int ParseGamma(const char* text) {
  const double v = atof(text);
  return std::clamp(static_cast<int>(v * 100 + 0.005), static_cast<int>(kGammaMin), static_cast<int>(kGammaMax));
}

// Reads at most four characters. With the channels apart, it updates only this channel and
// repaints its strip and the grey one. With them shared, all three take the value. The first edit
// whose text parses to another value is rewritten, and its change notice comes back here for that
// channel, so the chain walks on until every edit agrees. Only then is the grey strip repainted.
void GammaEdited(HWND dialog, int channel) {
  char text[8] = "";
  GetDlgItemTextA(dialog, kEditRed + channel, text, 5);
  const int p = ParseGamma(text);
  g_gamma.gamma[channel + 1] = p;
  SetScrollPos(GetDlgItem(dialog, kBarRed + channel), SB_CTL, p, TRUE);
  RepaintStrip(dialog, channel);
  if (!g_gamma.same) {
    RepaintStrip(dialog, 3);
    return;
  }
  for (int c = 1; c <= 3; ++c) g_gamma.gamma[c] = p;
  for (int c = 0; c < 3; ++c) {
    char shown[8] = "";
    GetDlgItemTextA(dialog, kEditRed + c, shown, 5);
    // Values are compared, not texts, so an edit showing "1.6" needs no rewrite when the value is
    // 160.
    if (ParseGamma(shown) != p) {
      SetGammaControls(dialog, c);
      return;
    }
  }
  RepaintStrip(dialog, 3);
}

INT_PTR CALLBACK MonitorGammaProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTxtDlgMonitorGamma);
      Dlg_CentreOnWorkArea(dialog);
      // Fills all four ints, master first.
      UIValue_Get(kValMonitorGamma, g_gamma.gamma);
      g_gamma.same = ValueInt(kValSameMonitorGamma);
      for (int c = 0; c < 3; ++c) g_gamma.copies[c] = g_gamma.gamma[c + 1];
      for (int s = 0; s < 4; ++s) {
        RECT r{};
        HWND strip = GetDlgItem(dialog, kStripRed + s);
        GetWindowRect(strip, &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        r.bottom = r.top + 32;
        g_gamma.strip[s] = r;
      }
      for (int c = 0; c < 3; ++c) {
        HWND bar = GetDlgItem(dialog, kBarRed + c);
        SetScrollRange(bar, SB_CTL, kGammaMin, kGammaMax, FALSE);
        SetScrollPos(bar, SB_CTL, g_gamma.gamma[c + 1], TRUE);
        // Four characters hold a gamma such as "1.60".
        SendDlgItemMessageA(dialog, kEditRed + c, EM_LIMITTEXT, 4, 0);
        ShowGamma(dialog, c);
      }
      CheckDlgButton(dialog, kSameCheck, g_gamma.same ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      for (int s = 0; s < 4; ++s) DrawGammaPattern(dc, s);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_HSCROLL: {
      HWND bar = reinterpret_cast<HWND>(lParam);
      // Scroll bars other than the three channel bars are not handled here.
      const int channel = GetDlgCtrlID(bar) - kBarRed;
      if (channel < 0 || channel > 2) return FALSE;
      g_gamma.gamma[channel + 1] =
          std::clamp(Ctl_StepScrollBar(bar, LOWORD(wParam)), static_cast<int>(kGammaMin), static_cast<int>(kGammaMax));
      // Setting the edit's text raises its change notice. GammaEdited then repaints this channel's
      // strip and, with shared gammas, carries the value to the other channels.
      ShowGamma(dialog, channel);
      RepaintStrip(dialog, 3);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      if (id >= kEditRed && id <= kEditRed + 2) {
        if (HIWORD(wParam) == EN_CHANGE) GammaEdited(dialog, id - kEditRed);
        return TRUE;
      }
      switch (id) {
        case kSameCheck:
          // In both directions, master, red and green take blue's value. Rewriting red's edit runs
          // GammaEdited for red, which rewrites green and blue as well only when the channels are
          // now shared.
          g_gamma.same = !g_gamma.same;
          CheckDlgButton(dialog, kSameCheck, g_gamma.same ? BST_CHECKED : BST_UNCHECKED);
          g_gamma.gamma[1] = g_gamma.gamma[2] = g_gamma.gamma[0] = g_gamma.gamma[3];
          SetGammaControls(dialog, 0);
          RepaintStrip(dialog, 3);
          return TRUE;
        case kDefault:
          // Sets same to 0 and then sends a click, which toggles it back to 1. The defaults
          // therefore end shared, with every channel at 1.60.
          for (int c = 1; c <= 3; ++c) g_gamma.gamma[c] = 160;
          g_gamma.same = 0;
          CheckDlgButton(dialog, kSameCheck, BST_CHECKED);
          SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(kSameCheck, BN_CLICKED),
                       reinterpret_cast<LPARAM>(GetDlgItem(dialog, kSameCheck)));
          return TRUE;
        case kOk:
          // Integer mean: 160, 170 and 181 give 170.
          g_gamma.gamma[0] = (g_gamma.gamma[1] + g_gamma.gamma[2] + g_gamma.gamma[3]) / 3;
          UIValue_Set(kValMonitorGamma, g_gamma.gamma);
          SetValueInt(kValSameMonitorGamma, g_gamma.same);
          EndDialog(dialog, 1);
          return TRUE;
        case kCancel:
          // Only the channel gammas are restored; the stored value has not been touched, since it
          // is written only on OK.
          for (int c = 0; c < 3; ++c) g_gamma.gamma[c + 1] = g_gamma.copies[c];
          UI_RebuildToneAndRedraw(1);
          EndDialog(dialog, 2);
          return TRUE;
        case kHelp: UI_ShowHelp(nullptr, 0, 6070); return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE:
      // Closing does not restore the copies, and it passes 0 where Cancel passes 1.
      UI_RebuildToneAndRedraw(0);
      EndDialog(dialog, 2);
      return TRUE;
    default: return FALSE;
  }
}

// ---- preferences ----

// The dialog's controls have the ids of the texts they show.
enum {
  kKeepPreview = kTxtDlgPrefKeepPreview,
  kKeepSetting = kTxtDlgPrefKeepSetting,
  kWithSetting = kTxtDlgPrefWithSetting,
  kQualityGroup = kTxtDlgPrefGroupQuality,
  kQualityScan = kTxtDlgPrefQualityScan,
  kSpeedScan = kTxtDlgPrefSpeedScan,
};

// Read from kValPrefs at open, edited by the controls, and written back only on OK.
Preferences g_preferenceEdit;

INT_PTR CALLBACK PreferenceProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTxtDlgPreference);
      Dlg_CentreOnWorkArea(dialog);
      UIValue_Get(kValPrefs, &g_preferenceEdit);
      CheckDlgButton(dialog, kKeepPreview, g_preferenceEdit.keepPreview ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, kKeepSetting, g_preferenceEdit.keepSetting ? BST_CHECKED : BST_UNCHECKED);
      CheckDlgButton(dialog, kWithSetting, g_preferenceEdit.prevCurrentParam ? BST_CHECKED : BST_UNCHECKED);
      // A qualityScan of 1 selects the quality radio button; any other value selects speed.
      CheckRadioButton(dialog, kQualityScan, kSpeedScan, g_preferenceEdit.qualityScan == 1 ? kQualityScan : kSpeedScan);
      // Without this probe bit, the group and both radio buttons are disabled but still show the
      // stored choice.
      if (!(Dev_Caps().probeBits & QX_PROBE_QUALITY_GAMMAS))
        for (int id : {kQualityGroup, kQualityScan, kSpeedScan}) EnableWindow(GetDlgItem(dialog, id), FALSE);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // The three check boxes each toggle their own flag.
      int32_t* flag = id == kKeepPreview   ? &g_preferenceEdit.keepPreview
                      : id == kKeepSetting ? &g_preferenceEdit.keepSetting
                      : id == kWithSetting ? &g_preferenceEdit.prevCurrentParam
                                           : nullptr;
      if (flag) {
        *flag = !*flag;
        CheckDlgButton(dialog, id, *flag ? BST_CHECKED : BST_UNCHECKED);
        return TRUE;
      }
      switch (id) {
        case kQualityScan:
        case kSpeedScan:
          g_preferenceEdit.qualityScan = id == kQualityScan ? 1 : 0;
          CheckRadioButton(dialog, kQualityScan, kSpeedScan, id);
          return TRUE;
        case kOk:
          UIValue_Set(kValPrefs, &g_preferenceEdit);
          EndDialog(dialog, 1);
          return TRUE;
        case kCancel: EndDialog(dialog, 2); return TRUE;
        case kHelp: UI_ShowHelp(nullptr, 0, 6120); return TRUE;
        default: return FALSE;
      }
    }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
  }
}

// ---- preview size ----

// The unit labels have the ids of the unit texts the dialog's localisation
// gives them before they are set to the unit in force.
enum {
  kWidthEdit = 342,
  kHeightEdit = 343,
  kAlignFirst = kTxtDlgPreviewAlignLeft,
  // The labels reuse the inch and cm text ids as control ids; WM_INITDIALOG overwrites both with
  // the text of the current unit.
  kWidthUnit = kTxtMenuSettingUnitInch,
  kHeightUnit = kTxtMenuSettingUnitCm,
};

// The alignment radio chosen, 0 to 2, counted from kAlignFirst.
int g_customAlign;

// f starts at 1 and keeps that value if the get leaves it untouched.
float UnitFactor() {
  float f = 1;
  UIValue_Get(kValUnitFactor, &f);
  return f;
}

void ShowInUnit(HWND dialog, int id, int value) {
  char text[32];
  // Converts bed units to the unit in force and truncates to three decimals. For example, two
  // inches with a factor of 2.54 shows "5.080".
  snprintf(text, sizeof text, "%.3f", static_cast<int>(value * UnitFactor() / kBedUnitsPerInch * 1000) / 1000.0);
  SetDlgItemTextA(dialog, id, text);
}

// The size typed into an edit, in bed units; 0 (with the edit corrected
// and its warning shown unless `quiet`) when it lies outside one inch to the
// scan area. The factor of a unit that was never set is taken as 1, so the
// size never divides by zero.
int TypedSize(HWND dialog, int id, int limit, int outOfRangeText, bool quiet) {
  char text[16] = "";
  GetDlgItemTextA(dialog, id, text, sizeof text);
  float f = UnitFactor();
  if (!(f > 0)) f = 1;
  // The typed number in inches, and then truncated to whole bed units.
  const double inches = atof(text) / f;
  const int v = static_cast<int>(inches * kBedUnitsPerInch);
  int message = 0;
  // A size over the limit is checked first, and its edit is reset to the limit. A size under one
  // inch gets one inch in the current unit; the added 0.0005 keeps the three-decimal text from
  // rounding below one inch.
  if (v > limit) {
    ShowInUnit(dialog, id, limit);
    message = outOfRangeText;
  } else if (inches < 1) {
    char shown[32];
    snprintf(shown, sizeof shown, "%.3f", f + 0.0005);
    SetDlgItemTextA(dialog, id, shown);
    message = kTxtMsgScanAreaTooSmall;
  }
  if (!message) return v;
  if (!quiet) Loc_MessageBox(dialog, message, kTxtMsgWarning, MB_ICONEXCLAMATION);
  // Focus goes to the edit that failed, even when the warning is suppressed.
  SetFocus(GetDlgItem(dialog, id));
  return 0;
}

INT_PTR CALLBACK CustomPreviewProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  (void)lParam;
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTxtMenuSettingPreviewSize);
      Dlg_CentreOnWorkArea(dialog);
      // The stored preview size, clamped to between one inch and the scan area.
      const int w = std::min(std::max(ValueInt(kValPreviewWidth), kBedUnitsPerInch), ValueInt(kValScanAreaWidth));
      const int h = std::min(std::max(ValueInt(kValPreviewHeight), kBedUnitsPerInch), ValueInt(kValScanAreaHeight));
      ShowInUnit(dialog, kWidthEdit, w);
      ShowInUnit(dialog, kHeightEdit, h);
      SendDlgItemMessageA(dialog, kWidthEdit, EM_LIMITTEXT, 5, 0);
      SendDlgItemMessageA(dialog, kHeightEdit, EM_LIMITTEXT, 5, 0);
      // Out-of-range stored alignments are clamped to 0-2.
      g_customAlign = std::clamp(ValueInt(kValPreviewAlign), 0, 2);
      CheckRadioButton(dialog, kAlignFirst, kAlignFirst + 2, kAlignFirst + g_customAlign);
      char unit[64] = "";
      // The unit's text id is the unit value plus 18042.
      Loc_GetString(ValueInt(kValUnit) + 18042, unit, sizeof unit);
      SetDlgItemTextA(dialog, kWidthUnit, unit);
      SetDlgItemTextA(dialog, kHeightUnit, unit);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wParam);
      // Text set by code clears the edit's modify flag. The change notices raised by ShowInUnit
      // and by the rewrite below therefore return here at once, and only typing is filtered.
      if ((id == kWidthEdit || id == kHeightEdit) && HIWORD(wParam) == EN_CHANGE) {
        HWND edit = GetDlgItem(dialog, id);
        if (!SendMessageA(edit, EM_GETMODIFY, 0, 0)) return TRUE;
        char text[16] = "";
        GetWindowTextA(edit, text, 11);
        char filtered[16];
        // All 16 bytes are copied, so the filter works on a string ending in zeros.
        memcpy(filtered, text, sizeof filtered);
        Txt_FilterNumeric(filtered, 0);
        if (strcmp(filtered, text) != 0) {
          MessageBeep(static_cast<UINT>(-1));
          SetWindowTextA(edit, filtered);
          const int end = static_cast<int>(strlen(filtered));
          SendMessageA(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
        }
        return TRUE;
      }
      if (id >= kAlignFirst && id <= kAlignFirst + 2) {
        g_customAlign = id - kAlignFirst;
        CheckRadioButton(dialog, kAlignFirst, kAlignFirst + 2, id);
        return TRUE;
      }
      if (id == kOk) {
        // Height is checked first. If it fails, the width check runs quietly, so one OK shows at
        // most one warning, although both edits are still corrected.
        const int h = TypedSize(dialog, kHeightEdit, ValueInt(kValScanAreaHeight), kTxtMsgHeightOutOfRange, false);
        const int w = TypedSize(dialog, kWidthEdit, ValueInt(kValScanAreaWidth), kTxtMsgWidthOutOfRange, h == 0);
        // A failed size leaves the dialog open, with nothing stored.
        if (!h || !w) return TRUE;
        SetValueInt(kValPreviewAlign, g_customAlign);
        SetValueInt(kValPreviewWidth, w);
        SetValueInt(kValPreviewHeight, h);
        Pvw_Invalidate(1, 1);
        EndDialog(dialog, 1);
        return TRUE;
      }
      if (id == kCancel) {
        EndDialog(dialog, 2);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
  }
}

// ---- rotation and flip ----

enum { kThumbFirst = 530 };

// selected is the orientation chosen, 0 to 7, as kept in kValRotateFlip. marked is the thumbnail
// whose marker was last invalidated. thumb holds each thumbnail control shrunk by 3 pixels, in
// dialog coordinates.
struct RotateState {
  int selected;
  int marked;
  RECT thumb[8];
} g_rotate;

RECT Grown(RECT r, int by) {
  InflateRect(&r, by, by);
  return r;
}

// A 2-pixel red outline drawn with R2_NOTXORPEN, reaching one pixel past the rectangle's right and
// bottom edges.
void DrawMarker(HDC dc, const RECT& r) {
  HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  const int rop = SetROP2(dc, R2_NOTXORPEN);
  Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
  SetROP2(dc, rop);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
}

// Shrinks the rectangle by 1 and returns the largest square centred in it. For example, 60 by 40
// becomes 58 by 38, and a 38-pixel square starts 10 pixels in from the left.
RECT SquareRect(RECT r) {
  InflateRect(&r, -1, -1);
  const int w = r.right - r.left, h = r.bottom - r.top, side = std::min(w, h);
  r.left += (w - side) / 2;
  r.top += (h - side) / 2;
  r.right = r.left + side;
  r.bottom = r.top + side;
  return r;
}

// Thumbnail 0 shows the framed prescan (or the no-prescan picture); the
// other seven are its pixels moved as their orientation moves them.
void DrawThumbnails(HWND dialog, HDC dc) {
  RECT squares[8];
  for (int k = 0; k < 8; ++k) squares[k] = SquareRect(g_rotate.thumb[k]);
  // Every thumbnail is drawn at the side of thumbnail 0's square, so the thumbnail controls are
  // expected to be the same size.
  const int n = squares[0].right - squares[0].left;
  if (n <= 0) return;
  HDC memory = CreateCompatibleDC(dc);
  HBITMAP bitmap = CreateCompatibleBitmap(dc, n, n);
  HGDIOBJ oldBitmap = SelectObject(memory, bitmap);
  const RECT all{0, 0, n, n};
  FillRect(memory, &all, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
  HGLOBAL image = nullptr;
  // With colour matching on, the colour-matched preview is shown.
  UIValue_Get(ValueInt(kValColorMatch) ? kValModePreviewDib : kValPreviewDib, &image);
  RECT frame{};
  UIValue_Get(kValFrame, &frame);
  // The frame's width and height in inches.
  const double fw = (frame.right - frame.left) / double{kBedUnitsPerInch},
               fh = (frame.bottom - frame.top) / double{kBedUnitsPerInch};
  if (image && fw > 0 && fh > 0) {
    // The frame fitted into the square with its aspect kept, centred.
    const int r = static_cast<int>(std::min(n / fw, n / fh));
    RECT area{};
    UIValue_Get(kValPrescanArea, &area);
    const int w = static_cast<int>(r * fw), h = static_cast<int>(r * fh);
    const RECT dst{(n - w) / 2, (n - h) / 2, (n - w) / 2 + w, (n - h) / 2 + h};
    // The source starts at the frame's offset within the prescan area, at r pixels per inch.
    const int sx = static_cast<int>(r * (frame.left - area.left) / double{kBedUnitsPerInch});
    const int sy = static_cast<int>(r * (frame.top - area.top) / double{kBedUnitsPerInch});
    const RECT src{sx, sy, sx + w, sy + h};
    if (r > 0) Pvw_PaintImage(memory, image, r, &src, &dst);
  } else {
    // With no picture or no frame, bitmap 886 (80 by 30) is drawn at the left, centred from top to
    // bottom.
    HBITMAP none = g_resInstance ? LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(886)) : nullptr;
    if (none) {
      HDC source = CreateCompatibleDC(dc);
      HGDIOBJ old = SelectObject(source, none);
      BitBlt(memory, 0, std::max(0, (n - 30) / 2), 80, 30, source, 0, 0, SRCCOPY);
      SelectObject(source, old);
      DeleteDC(source);
      DeleteObject(none);
    }
  }
  BitBlt(dc, squares[0].left, squares[0].top, n, n, memory, 0, 0, SRCCOPY);

  // The pixels of thumbnail 0 in a bottom-up 24-bit DIB, moved for each of
  // the other orientations.
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = n;
  info.bmiHeader.biHeight = n;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  // DIB rows are padded to 4 bytes: n = 50 gives 150 bytes and a stride of 152.
  const size_t stride = (static_cast<size_t>(n) * 3 + 3) / 4 * 4;
  std::vector<uint8_t> source(stride * static_cast<size_t>(n)), moved(stride * static_cast<size_t>(n));
  // The bitmap is taken out of the memory DC first, because GetDIBits needs a bitmap that is not
  // selected into any DC.
  SelectObject(memory, oldBitmap);
  const bool read = GetDIBits(memory, bitmap, 0, static_cast<UINT>(n), source.data(), &info, DIB_RGB_COLORS) != 0;
  if (read) {
    // Bottom-up DIB: row y of the picture, counted from the top, is stored at row n - 1 - y.
    auto at = [&](std::vector<uint8_t>& v, int x, int y) {
      return &v[static_cast<size_t>(n - 1 - y) * stride + static_cast<size_t>(x) * 3];
    };
    for (int k = 1; k < 8; ++k) {
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          int tx = x, ty = y;
          switch (k) {
            // With y counted downwards, orientations 1 to 3 turn the picture a quarter turn
            // clockwise, a half turn and a quarter turn anticlockwise. Orientation 4 mirrors it
            // left to right and 5 top to bottom; 6 and 7 mirror it about the anti-diagonal and the
            // main diagonal.
            case 1: tx = n - 1 - y, ty = x; break;
            case 2: tx = n - 1 - x, ty = n - 1 - y; break;
            case 3: tx = y, ty = n - 1 - x; break;
            case 4: tx = n - 1 - x, ty = y; break;
            case 5: tx = x, ty = n - 1 - y; break;
            case 6: tx = n - 1 - y, ty = n - 1 - x; break;
            default: tx = y, ty = x; break;
          }
          // Each mapping sends every pixel to a different place, so `moved` is completely
          // rewritten for each orientation and needs no clearing between them.
          memcpy(at(moved, tx, ty), at(source, x, y), 3);
        }
      SetDIBitsToDevice(dc, squares[k].left, squares[k].top, static_cast<DWORD>(n), static_cast<DWORD>(n), 0, 0, 0,
                        static_cast<UINT>(n), moved.data(), &info, DIB_RGB_COLORS);
    }
  }
  DeleteDC(memory);
  DeleteObject(bitmap);
  (void)dialog;
}

// Returns -1 for a point outside every thumbnail.
int ThumbAt(POINT p) {
  for (int k = 0; k < 8; ++k)
    if (PtInRect(&g_rotate.thumb[k], p)) return k;
  return -1;
}

INT_PTR CALLBACK RotateFlipProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  INT_PTR brush;
  if (Dlg_GreyBackground(msg, wParam, &brush)) return brush;
  switch (msg) {
    case WM_INITDIALOG: {
      Dlg_SetTitle(dialog, kTxtDlgRotateFlip);
      Dlg_CentreOnWorkArea(dialog);
      for (int k = 0; k < 8; ++k) {
        RECT r{};
        GetWindowRect(GetDlgItem(dialog, kThumbFirst + k), &r);
        MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
        InflateRect(&r, -3, -3);
        g_rotate.thumb[k] = r;
      }
      // An out-of-range stored value is clamped to 0-7.
      g_rotate.selected = g_rotate.marked = std::clamp(ValueInt(kValRotateFlip), 0, 7);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(dialog, &ps);
      for (int k = 0; k < 8; ++k) {
        const RECT r = Grown(g_rotate.thumb[k], 3);
        if (k == g_rotate.selected)
          Win_DrawEdgeBoxInverse(dc, r.left, r.top, r.right, r.bottom);
        else
          Win_DrawEdgeBox(dc, r.left, r.top, r.right, r.bottom);
      }
      // Only the selected thumbnail gets the red marker and the inverse edge box.
      DrawMarker(dc, Grown(g_rotate.thumb[g_rotate.selected], 3));
      DrawThumbnails(dialog, dc);
      EndPaint(dialog, &ps);
      return TRUE;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      const int k = ThumbAt(p);
      if (k < 0) return TRUE;
      if (k != g_rotate.selected) {
        g_rotate.selected = k;
        // The old and new thumbnails are invalidated 4 pixels wide, enough to cover the marker's
        // 2-pixel pen and its extra pixel.
        const RECT old = Grown(g_rotate.thumb[g_rotate.marked], 4), now = Grown(g_rotate.thumb[k], 4);
        InvalidateRect(dialog, &old, TRUE);
        InvalidateRect(dialog, &now, TRUE);
        g_rotate.marked = k;
        UpdateWindow(dialog);
      }
      // The OK is posted, so the choice is committed only after this click has been handled and
      // the new selection painted.
      if (msg == WM_LBUTTONDBLCLK) PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(kOk, BN_CLICKED), 0);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kOk:
          SetValueInt(kValRotateFlip, g_rotate.selected);
          EndDialog(dialog, 1);
          return TRUE;
        case kCancel: EndDialog(dialog, 2); return TRUE;
        case kHelp: UI_ShowHelp(nullptr, 0, 5110); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 2); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

// Returns the level between a and b where a curve of this gamma crosses one half: a + (b - a) *
// 0.5^(1/gamma), clamped to the range. For example, 0 to 255 at gamma 1.6 gives 165, and at gamma
// 1.0 gives 127. A gamma of zero or less gives 0.
int Dlg_GammaMidLevel(int a, int b, double gamma) {
  if (gamma <= 0.000001) return 0;
  const int v = static_cast<int>(a + (b - a) * pow(0.5, 1.0 / gamma));
  return std::clamp(v, std::min(a, b), std::max(a, b));
}

// Returns 0, with nothing changed, for any command that is not a preview-size preset. Sizes are in
// bed units, and CMD_PREVIEW_MAX takes the whole scan area.
int Dlg_SetPreviewSize(int command) {
  int w = 0, h = 0;
  switch (command) {
    case CMD_PREVIEW_3X5: w = 3600, h = 6000; break;
    case CMD_PREVIEW_4X5: w = 4800, h = 6000; break;
    case 2013: w = 7200, h = 8400; break;
    case CMD_PREVIEW_LETTER: w = 10200, h = 13200; break;
    case CMD_PREVIEW_LEGAL: w = 10200, h = 16800; break;
    case CMD_PREVIEW_MAX: w = ValueInt(kValScanAreaWidth), h = ValueInt(kValScanAreaHeight); break;
    default: return 0;
  }
  const int areaWidth = ValueInt(kValScanAreaWidth);
  SetValueInt(kValPreviewWidth, w);
  SetValueInt(kValPreviewHeight, h);
  // The preview area is centred across the scan area and starts at its top. For example, a scan
  // area 10200 wide with the 4x5 preset gives columns 2700 to 7500.
  RECT area{(areaWidth - w) / 2, 0, (w + areaWidth) / 2, h};
  UIValue_Set(kValPreviewArea, &area);
  Pvw_Invalidate(1, 1);
  return 1;
}

// Each of these returns the dialog's result: 1 for OK, and 2 for Cancel or close.
int Dlg_ShowMonitorGamma(void) {
  return static_cast<int>(Loc_DialogBox(g_resInstance, "IDD_MONITOR_GAMMA", Dlg_Owner(), MonitorGammaProc));
}

int Dlg_ShowPreference(void) {
  return static_cast<int>(Loc_DialogBox(g_resInstance, "IDD_PREFERENCE", Dlg_Owner(), PreferenceProc));
}

int Dlg_ShowCustomPreview(void) {
  return static_cast<int>(Loc_DialogBox(g_resInstance, "IDD_CUSTOM_PREVIEW", Dlg_Owner(), CustomPreviewProc));
}

int Dlg_ShowRotateFlip(void) {
  return static_cast<int>(Loc_DialogBox(g_resInstance, "IDD_ROTATE_FLIP", Dlg_Owner(), RotateFlipProc));
}
