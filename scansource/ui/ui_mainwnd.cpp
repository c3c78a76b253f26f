// The scan window's main window: the tab control that switches the control
// panels, the background picture, the owner-drawn menu items, the system
// push buttons and accelerators, and closing through the application.
#include <stdio.h>
#include <string.h>

#include "window_seam.h"
#include "command_ids.h"
#include "tabdialog.h"
#include "ui_actions.h"
#include "ui_dialogs.h"
#include "value_access.h"
#include "ui_procs.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "winhost/commctrl.h"
#include "text_ids.h"

HWND g_tabCtrl;
RECT g_tabRect;

namespace {

enum { kTabCtrlId = 101, kMsgNextJob = 1051 };

HFONT g_hangulFont;
HBRUSH g_buttonBrush;

// The tab control's font: a Korean system gets a Hangul font of its own.
HFONT TabFont(bool* redraw) {
  char language[64] = "";
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE, language, sizeof language);
  if (strncmp(language, "Korean", 6) != 0) {
    *redraw = true;
    return g_uiHandles.uiFont;
  }
  *redraw = false;
  if (!g_hangulFont) {
    LOGFONTA lf{};
    lf.lfHeight = -12;
    lf.lfWeight = 400;
    lf.lfCharSet = HANGUL_CHARSET;
    lf.lfOutPrecision = OUT_STRING_PRECIS;
    const char face[] = {'\xB5', '\xB8', '\xBF', '\xF2', '\xC3', '\xBC', 0};
    memcpy(lf.lfFaceName, face, sizeof face);
    g_hangulFont = CreateFontIndirectA(&lf);
  }
  return g_hangulFont;
}

void OnCreate(HWND wnd) {
  InitCommonControls();
  g_tabCtrl = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, 0, 0, 10, 10, wnd,
                              reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kTabCtrlId)), g_resInstance, nullptr);
  if (g_tabCtrl) {
    bool redraw = true;
    HFONT font = TabFont(&redraw);
    SendMessageA(g_tabCtrl, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
    for (int i = 0; i < 4; ++i) {
      char text[100] = "";
      Loc_GetString(kTxtDlgTabsBasic + i, text, sizeof text);
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      SendMessageA(g_tabCtrl, TCM_INSERTITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
    }
  }
  // The second window of the class is the main window: the block already
  // holds the hidden owner.
  if (!g_uiHandles.hiddenOwner || g_uiHandles.mainWnd) return;
  g_uiHandles.mainWnd = wnd;
  UI_ShowAbout(wnd);
  if (ValueInt(kValKeepPreview)) {
    HGLOBAL dib = Dib_Load(g_initScanPath);
    if (dib) UIValue_Set(kValPreviewDib, &dib);
  }
  g_accelTable = LoadAcceleratorsA(g_resInstance, "QORN_ACCE_KEY");
  SetWindowPos(wnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

void OnPaint(HWND wnd) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(wnd, &ps);
  // The preview paints every pixel of its rectangle itself, its rulers at
  // once when their unit or area changes: the picture is not drawn under
  // it, or a repaint of this window still to come would cover rulers that
  // have no repaint of their own left.
  if (HWND preview = g_uiHandles.preview; preview && IsWindowVisible(preview)) {
    RECT r{};
    GetWindowRect(preview, &r);
    MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&r), 2);
    ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
  }
  HGDIOBJ oldFont = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(wnd, WM_GETFONT, 0, 0)));
  if (HBITMAP picture = LoadBitmapA(g_resInstance, MAKEINTRESOURCEA(887))) {
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture);
    BitBlt(dc, 0, 0, 545, 412, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(picture);
  }
  // The labels and group boxes of the tab pages are this window's children
  // over the tab control and leave their inside to what lies under them:
  // under the tab control that is the tab page's face, not the picture.
  if (g_tabCtrl && IsWindowVisible(g_tabCtrl)) {
    RECT tab{};
    GetWindowRect(g_tabCtrl, &tab);
    MapWindowPoints(nullptr, wnd, reinterpret_cast<POINT*>(&tab), 2);
    FillRect(dc, &tab, GetSysColorBrush(COLOR_BTNFACE));
  }
  SelectObject(dc, oldFont);
  EndPaint(wnd, &ps);
}

int CheckWidth() { return LOWORD(GetMenuCheckMarkDimensions()); }

void OnMeasureItem(HWND wnd, MEASUREITEMSTRUCT* m) {
  HDC dc = GetDC(wnd);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageA(wnd, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32A(dc, "Agj", 3, &size);
  SelectObject(dc, old);
  ReleaseDC(wnd, dc);
  const UINT id = m->itemID;
  m->itemHeight = static_cast<UINT>(size.cy + 2);
  const int width = id >= CMD_PRESCAN && id <= CMD_SHOW_SCAN_CONTROL ? 180
                    : id >= SCALE_400 && id <= SCALE_CUSTOM          ? 93
                                                                     : 113;
  m->itemWidth = static_cast<UINT>(width - CheckWidth());
}

}  // namespace

// The text an owner-drawn item of the scan window's menus shows.
void UI_MenuItemText(UINT id, ULONG_PTR data, char* text, int size) {
  text[0] = 0;
  ScanJob* job = CurrentJob();
  const bool customDpi = id >= RES_DPI_USER1 && id <= RES_DPI_USER3,
             customLpi = id >= RES_LPI_USER1 && id <= RES_LPI_USER3;
  if ((customDpi || customLpi) && job) {
    // A unit other than dpi or lpi (it comes from files) shows the dpi entries.
    const int unit = job->resolutionKind == RES_KIND_LPI ? 1 : 0;
    const int k = static_cast<int>(id - (customDpi ? RES_DPI_USER1 : RES_LPI_USER1)) + 3 * unit;
    snprintf(text, static_cast<size_t>(size), "%d", job->customRes[k]);
  } else if (id >= DESCREEN_USER1 && id <= DESCREEN_USER3 && job) {
    snprintf(text, static_cast<size_t>(size), "%d", job->descreenUser[id - DESCREEN_USER1]);
  } else if (UI_SavedSettingName(static_cast<int>(id), text, size)) {
    // A slot with a named setting shows its name.
  } else {
    char buffer[100] = "";
    if (!Loc_GetString(static_cast<int>(data), buffer, sizeof buffer) && id >= 2302 && id < 2500) {
      char key[32];
      snprintf(key, sizeof key, "PrinterName%u", id - 2302);
      GetPrivateProfileStringA("NVK", key, "", buffer, sizeof buffer, CFG_WORKING_FILE);
    }
    snprintf(text, static_cast<size_t>(size), "%s", buffer[0] == '&' ? buffer + 1 : buffer);
  }
}

namespace {

void OnDrawItem(const DRAWITEMSTRUCT* source) {
  DRAWITEMSTRUCT d = *source;
  HDC dc = d.hDC;
  RECT r = d.rcItem;
  if (d.itemID == 0) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    const int y = (r.top + r.bottom) / 2;
    HPEN black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0)), white = CreatePen(PS_SOLID, 1, RGB(255, 255, 255));
    HGDIOBJ old = SelectObject(dc, black);
    MoveToEx(dc, r.left, y, nullptr);
    LineTo(dc, r.right, y);
    SelectObject(dc, white);
    MoveToEx(dc, r.left, y + 1, nullptr);
    LineTo(dc, r.right, y + 1);
    SelectObject(dc, old);
    DeleteObject(black);
    DeleteObject(white);
    return;
  }
  char text[128];
  UI_MenuItemText(d.itemID, d.itemData, text, sizeof text);
  const int saved = SaveDC(dc);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(strlen(text)), &size);
  const int check = CheckWidth();
  const int textY = (r.top + r.bottom - size.cy) / 2;
  SetBkMode(dc, TRANSPARENT);
  if (d.itemState & (ODS_GRAYED | ODS_DISABLED)) {
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
    SetTextColor(dc, RGB(255, 255, 255));
    TextOutA(dc, r.left + check + 1, textY + 1, text, static_cast<int>(strlen(text)));
    SetTextColor(dc, RGB(128, 128, 128));
    TextOutA(dc, r.left + check, textY, text, static_cast<int>(strlen(text)));
  } else if (d.itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
    const bool selected = d.itemState & ODS_SELECTED;
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(selected ? GRAY_BRUSH : LTGRAY_BRUSH)));
    SetTextColor(dc, selected ? RGB(255, 255, 255) : RGB(0, 0, 0));
    TextOutA(dc, r.left + check, textY, text, static_cast<int>(strlen(text)));
    InflateRect(&r, -1, -1);
    if (d.itemState & ODS_CHECKED) {
      const COLORREF dot = selected ? RGB(255, 255, 255) : RGB(0, 0, 0);
      HBRUSH brush = CreateSolidBrush(dot);
      HGDIOBJ oldBrush = SelectObject(dc, brush);
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      const int cx = r.left + check / 2, cy = (r.top + r.bottom) / 2;
      Ellipse(dc, cx - 3, cy - 3, cx + 3, cy + 2);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      DeleteObject(brush);
    }
  }
  RestoreDC(dc, saved);
}

void OnCommand(HWND wnd, WPARAM wParam, LPARAM lParam) {
  const int id = LOWORD(wParam);
  const int kind = UI_SystemButtonKind(id);
  if (kind >= 0) UI_DoAction(kActButton, kind, g_uiHandles.buttons[kind].wnd);
  (void)wnd;
  switch (HIWORD(wParam)) {
    case 0:
    case 1: UI_OnCommand(id); break;
    case EN_UPDATE: {
      HWND edit = reinterpret_cast<HWND>(lParam);
      UI_OnQuickEditChange(edit);
      UI_OnQuickEditFocus(edit);
      break;
    }
    default: break;
  }
}

}  // namespace

LRESULT CALLBACK UI_MainWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: OnCreate(wnd); return 0;
    case WM_DESTROY:
      if (wnd == g_uiHandles.mainWnd || !g_uiHandles.mainWnd) g_tabCtrl = nullptr;
      // The tabbed-dialog class goes with the window; the next build of the
      // window registers it afresh.
      if (wnd == g_uiHandles.mainWnd) Tab_Unregister();
      if (g_hangulFont && wnd == g_uiHandles.mainWnd) {
        DeleteObject(g_hangulFont);
        g_hangulFont = nullptr;
      }
      if (g_buttonBrush && wnd == g_uiHandles.mainWnd) {
        DeleteObject(g_buttonBrush);
        g_buttonBrush = nullptr;
      }
      return 0;
    case WM_MOVE: return 1;
    case WM_SIZE:
      if (g_tabCtrl) {
        GetClientRect(wnd, &g_tabRect);
        SendMessageA(g_tabCtrl, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&g_tabRect));
        MoveWindow(g_tabCtrl, 277, 11, 248, 360, TRUE);
      }
      return 0;
    case WM_PAINT: OnPaint(wnd); return 0;
    case WM_CLOSE:
      // The application closes the source; the window only asks it to.
      Cfg_SaveFile(CFG_WORKING_FILE, 1, &g_settings);
      DS_SendCloseRequest();
      return 0;
    case WM_SHOWWINDOW: return 0;
    case WM_DRAWITEM: OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)); return 1;
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (m->itemID == 0) return 0;
      OnMeasureItem(wnd, m);
      return 1;
    }
    case WM_GETFONT: return reinterpret_cast<LRESULT>(g_uiHandles.uiFont);
    case WM_NOTIFY: {
      const NMHDR* n = reinterpret_cast<const NMHDR*>(lParam);
      if (!n || static_cast<int>(n->code) != static_cast<int>(TCN_SELCHANGE)) return 0;
      if (g_tabCtrl) {
        InvalidateRect(g_tabCtrl, &g_tabRect, TRUE);
        UpdateWindow(g_tabCtrl);
        const int selected = static_cast<int>(SendMessageA(g_tabCtrl, TCM_GETCURSEL, 0, 0));
        if (selected >= 0 && selected <= 3) g_panelState = selected;
      }
      UI_ShowPanelControls();
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_F1) {
        const int context = g_panelState >= 0 && g_panelState <= 3 ? 100 + 10 * g_panelState : 0;
        UI_ShowHelp(nullptr, 0, context);
      }
      return 0;
    case WM_SYSKEYDOWN:
      // No system key reaches the default processing: Alt+F4 does not close.
      if (wParam == 'P') UI_DoAction(kActButton, kButtonPrescan, g_uiHandles.buttons[kButtonPrescan].wnd);
      if (wParam == 'J' || wParam == 'S') UI_DoAction(kActButton, kButtonScan, g_uiHandles.buttons[kButtonScan].wnd);
      return 0;
    case WM_COMMAND: OnCommand(wnd, wParam, lParam); return 0;
    case WM_CTLCOLORBTN:
      SetBkColor(reinterpret_cast<HDC>(wParam), 0xC0C0C0);
      if (!g_buttonBrush) g_buttonBrush = CreateSolidBrush(0xC0C0C0);
      return reinterpret_cast<LRESULT>(g_buttonBrush);
    case WM_MOUSEMOVE: {
      const POINT p{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      RECT client{};
      GetClientRect(wnd, &client);
      if (PtInRect(&client, p)) UI_TrackHelpTip(wnd);
      return 0;
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED: return g_uiHandles.preview ? SendMessageA(g_uiHandles.preview, msg, wParam, lParam) : 0;
    case kMsgNextJob: Xfer_RunJobs(0); return 0;
    default: return DefWindowProcA(wnd, msg, wParam, lParam);
  }
}
