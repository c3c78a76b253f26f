// The menu buttons, the popup buttons that show the chosen option, and the
// text readouts.
#include <stdio.h>
#include <string.h>

#include <string>

#include "window_seam.h"
#include "command_ids.h"
#include "ui_actions.h"
#include "ui_ctl_common.h"
#include "ui_procs.h"
#include "value_access.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

// One flag for all text readouts: it records that a press here took the capture, so only that
// press's release frees it.
int g_textPressed;

HFONT ValueFont(int id) {
  HFONT font = nullptr;
  UIValue_Get(id, &font);
  return font;
}

// A text by id: localised from kLocFirstTextId on, a module string below.
void TextById(int id, char* out, int size) {
  // An id of 0 or below leaves the text empty.
  out[0] = 0;
  if (id >= kLocFirstTextId)
    Loc_GetString(id, out, size);
  else if (id > 0)
    LoadStringA(g_resInstance, static_cast<UINT>(id), out, size);
}

// The text a popup button shows for its selected command.
std::string CommandText(int id) {
  // Custom resolutions pick their slot by offset within their own range plus 3 when the resolution
  // kind is LPI: RES_DPI_USER2 with kind LPI reads customRes[4]. Without a current job the numbers
  // show 0.
  char text[160] = "";
  ScanJob* job = CurrentJob();
  if ((id >= RES_DPI_USER1 && id <= RES_DPI_USER3) || (id >= RES_LPI_USER1 && id <= RES_LPI_USER3)) {
    int unit = RES_KIND_DPI;
    UIValue_Get(kValResolutionKind, &unit);
    const int k = (id >= RES_LPI_USER1 ? id - RES_LPI_USER1 : id - RES_DPI_USER1) + 3 * (unit == RES_KIND_LPI ? 1 : 0);
    snprintf(text, sizeof text, "%d", job ? job->customRes[k] : 0);
  } else if (id >= DESCREEN_USER1 && id <= DESCREEN_USER3) {
    char lpi[32] = "";
    Loc_GetString(kTxtPopResolutionLpi, lpi, sizeof lpi);
    snprintf(text, sizeof text, "%d %s", job ? job->descreenUser[id - DESCREEN_USER1] : 0, lpi);
  } else if (id >= SRC_NEGATIVE_DEFAULT && id <= SRC_NEGATIVE_KONICA) {
    Loc_GetString(kTxtPopOriginalNegative, text, sizeof text);
  } else if (id >= 2302 && id <= 2499) {
    char key[32];
    // Ids 2302 to 2499 read the profile key PrinterName0 to PrinterName197: 2305 reads
    // PrinterName3, and a missing key shows nothing.
    snprintf(key, sizeof key, "PrinterName%u", static_cast<unsigned>(id - 2302));
    GetPrivateProfileStringA("NVK", key, "", text, sizeof text, CFG_WORKING_FILE);
  } else if (!UI_SavedSettingName(id, text, sizeof text)) {
    TextById(UI_GetCommandTextId(id), text, sizeof text);
  }
  return text;
}

void PaintMenuButton(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT r{};
  GetClientRect(wnd, &r);
  HGDIOBJ old = SelectObject(dc, ValueFont(kValUiFont));
  char text[128] = "";
  GetWindowTextA(wnd, text, sizeof text);
  Ctl_DrawCaption(dc, text, r, DT_CENTER | DT_VCENTER, 0x000000, !IsWindowEnabled(wnd));
  SelectObject(dc, old);
  EndPaint(wnd, &ps);
}

void PaintPopupButton(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT r{};
  GetClientRect(wnd, &r);
  HWND parent = GetParent(wnd);
  // The parent's font comes first, with the shared UI font when the parent has none.
  HFONT font = parent ? reinterpret_cast<HFONT>(SendMessageA(parent, WM_GETFONT, 0, 0)) : nullptr;
  if (!font) font = ValueFont(kValUiFont);
  HGDIOBJ oldFont = SelectObject(dc, font);
  const bool enabled = IsWindowEnabled(wnd);
  FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(enabled ? WHITE_BRUSH : LTGRAY_BRUSH)));
  if (!g_versionAbove39) {
    // Without the system's client edge the button draws its own sunken frame.
    HGDIOBJ oldPen = SelectObject(dc, g_uiHandles.greyPen);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right, r.top);
    SelectObject(dc, g_uiHandles.lightPen);
    MoveToEx(dc, r.left + 1, r.bottom - 2, nullptr);
    LineTo(dc, r.left + 1, r.top + 1);
    LineTo(dc, r.right - 1, r.top + 1);
    SelectObject(dc, oldPen);
  }
  // The selected command id is in kLongExtra and the menu handle in kLongState.
  const int selected = CtlLong(wnd, kLongExtra);
  const std::string text = Ctl_FitPopupText(dc, CommandText(selected), r.right - r.left);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, enabled ? 0x000000 : 0x808080);
  SetBkColor(dc, enabled ? 0xFFFFFF : 0xC0C0C0);
  RECT area{r.left + 5, r.top, r.right, r.bottom};
  DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  // The 19-pixel arrow bitmap sits against the right edge; 881 when enabled, 981 when not.
  Win_StretchBitmap(dc, r.right - 19, r.top, r.right + 1, r.top + 19, enabled ? 881 : 981, 1);
  // Each paint marks the selected command as checked in the button's menu.
  if (HMENU menu = CtlMenuOf(CtlLong(wnd, kLongState)))
    CheckMenuItem(menu, static_cast<UINT>(selected), MF_BYCOMMAND | MF_CHECKED);
  SelectObject(dc, oldFont);
  EndPaint(wnd, &ps);
}

void PaintText(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  RECT r{};
  GetClientRect(wnd, &r);
  HGDIOBJ old = SelectObject(dc, g_uiHandles.smallFont ? g_uiHandles.smallFont : ValueFont(kValUiFont));
  // The readouts in texts slots 5 to 8 get bitmap 905 at their origin under the text.
  for (int kind = 5; kind <= 8; ++kind)
    if (g_uiHandles.texts[kind].wnd == wnd) Ctl_DrawBitmapAt(dc, 0, 0, 905);
  char text[101] = "";
  GetWindowTextA(wnd, text, sizeof text);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, 0x000000);
  DrawTextA(dc, text, -1, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  SelectObject(dc, old);
  EndPaint(wnd, &ps);
}

// The screen point at the button's left edge, `below` pixels under its top.
POINT BelowButton(HWND wnd, int below) {
  POINT at{0, below};
  ClientToScreen(wnd, &at);
  return at;
}

}  // namespace

// The menu opens 18 pixels below the button's top; without TPM_RETURNCMD the choice is sent to the
// parent as WM_COMMAND.
void Ctl_OpenMenuButtonMenu(HWND wnd) {
  HMENU menu = CtlMenuOf(CtlLong(wnd, kLongState));
  if (!menu) return;
  const POINT at = BelowButton(wnd, 18);
  TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, GetParent(wnd), nullptr);
}

void Ctl_OpenPopupMenu(HWND wnd) {
  HMENU menu = CtlMenuOf(CtlLong(wnd, kLongState));
  if (!menu) return;
  // Kind 3 is the scale popup: each of the seven items from SCALE_400 on is enabled only when the
  // current job allows that scale on both axes, so the item ids must follow the order 400 to 25 of
  // the array.
  if (CtlLong(wnd, kLongActionKind) == 3) {
    const int scales[] = {400, 250, 200, 150, 100, 50, 25};
    for (int i = 0; i < 7; ++i) {
      const bool allowed = Dlg_IsScaleWithinLimit(CurrentJob(), scales[i], scales[i]);
      EnableMenuItem(menu, static_cast<UINT>(SCALE_400 + i), MF_BYCOMMAND | (allowed ? MF_ENABLED : MF_GRAYED));
    }
  }
  const POINT at = BelowButton(wnd, 20);
  TrackPopupMenu(menu, TPM_LEFTBUTTON, at.x, at.y, 0, GetParent(wnd), nullptr);
}

// The menu buttons and the popup buttons answer the same messages; they
// differ in their painter, the menu they open and in the popup button taking
// the button-up itself.
static LRESULT MenuOpenerProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam, void (*paint)(HWND), void (*open)(HWND),
                              bool takesButtonUp) {
  switch (msg) {
    case WM_PAINT: paint(wnd); return 0;
    case WM_LBUTTONDOWN:
      UI_TrackHelpTip(nullptr);
      open(wnd);
      return 0;
    case WM_MOUSEMOVE:
      if (Ctl_Inside(wnd, CtlPoint(lParam))) UI_TrackHelpTip(wnd);
      return 0;
    case WM_LBUTTONUP:
      // The menu button hands the button-up to DefWindowProcA; the popup button swallows it.
      if (!takesButtonUp) break;
      return 0;
    case WM_ENABLE: InvalidateRect(wnd, nullptr, TRUE); return 0;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    default: break;
  }
  return DefWindowProcA(wnd, msg, wParam, lParam);
}

LRESULT CALLBACK Ctl_MenuWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MenuOpenerProc(wnd, msg, wParam, lParam, PaintMenuButton, Ctl_OpenMenuButtonMenu, false);
}

LRESULT CALLBACK Ctl_PopupMenuWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return MenuOpenerProc(wnd, msg, wParam, lParam, PaintPopupButton, Ctl_OpenPopupMenu, true);
}

LRESULT CALLBACK Ctl_TextWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // The repaint is only queued, so the default handler has stored the new text before PaintText
    // reads it.
    case WM_SETTEXT: InvalidateRect(wnd, nullptr, FALSE); return DefWindowProcA(wnd, msg, wParam, lParam);
    case WM_PAINT: PaintText(wnd); return 0;
    case WM_MOUSEMOVE:
      if (Ctl_Inside(wnd, CtlPoint(lParam))) UI_TrackHelpTip(wnd);
      return 0;
    // A press on a readout hides the help tip and holds the mouse until release; no action
    // follows.
    case WM_LBUTTONDOWN:
      UI_TrackHelpTip(nullptr);
      SetCapture(wnd);
      g_textPressed = 1;
      return 0;
    case WM_LBUTTONUP:
      if (g_textPressed) {
        g_textPressed = 0;
        ReleaseCapture();
      }
      return 0;
    case WM_CLOSE: DestroyWindow(wnd); return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}
