// Building the scan window's windows and taking them down again.
#include <stdio.h>
#include <string.h>

#include "window_seam.h"
#include "ui_procs.h"
#include "ui_rulers.h"
#include "ui_actions.h"
#include "value_access.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

HWND Create(DWORD exStyle, const char* cls, const char* caption, DWORD style, int x, int y, int w, int h, HWND parent,
            HINSTANCE instance) {
  return CreateWindowExA(exStyle, cls, caption, style, x, y, w, h, parent, nullptr, instance, nullptr);
}

void SetLongs(HWND wnd, LONG help, LONG context, LONG type) {
  if (!wnd) return;
  if (help >= 0) SetWindowLongA(wnd, kLongHelpText, help);
  SetWindowLongA(wnd, kLongHelpContext, context);
  SetWindowLongA(wnd, kLongActionType, type);
}

HFONT MakeFont(LOGFONTA lf, int weight, int height) {
  lf.lfWeight = weight;
  if (height) lf.lfHeight = height;
  return CreateFontIndirectA(&lf);
}

void DestroyIfWindow(HWND* wnd) {
  if (*wnd && IsWindow(*wnd)) DestroyWindow(*wnd);
  *wnd = nullptr;
}

void DestroyMenuOnce(HMENU* menu) {
  if (*menu) DestroyMenu(*menu);
  *menu = nullptr;
}

}  // namespace

int UI_CreateWindows(HINSTANCE instance, UIHandleBlock* block) {
  int r = GetSystemMetrics(SM_CXHSCROLL);
  r = r < 15 ? 15 : r > 21 ? 21 : r;
  SetValueInt(kValRulerWidth, r);
  const int h = r + 420;
  const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
  const bool smallScreen = screenW < 800 && screenH < 600;
  g_viewDpi = ValueInt(kValModelType) == 10 ? 22 : 28;

  LOGFONTA lf{};
  Loc_GetUIFont(&lf);
  lf.lfPitchAndFamily |= 4;
  block->uiFont = MakeFont(lf, 500, 0);
  block->boldFont = MakeFont(lf, 800, 0);
  block->smallFont = MakeFont(lf, 500, -12);
  block->lightPen = CreatePen(PS_SOLID, 1, 0xDFDFDF);
  block->greyPen = CreatePen(PS_SOLID, 1, 0x808080);

  // The hidden owner keeps the main window off the task list; it is never seen.
  char caption[128] = "";
  LoadStringA(instance, 2, caption, sizeof caption);
  block->hiddenOwner = Create(0, "UI_MAIN_WND", caption, WS_VISIBLE | WS_DISABLED | WS_OVERLAPPEDWINDOW, -100, -100, 50,
                              20, nullptr, instance);
  SetLongs(block->hiddenOwner, -1, 0, 15);

  // An overlapped window always has a caption; the dialog frame keeps it fixed in size.
  Loc_GetString(kTxtMenuShortcutScanControlWnd, caption, sizeof caption);
  const int y = (screenH - h - GetSystemMetrics(SM_CYCAPTION)) / 2 - (smallScreen ? 5 : 0);
  HWND mainWnd = Create(0, "UI_MAIN_WND", caption, WS_CAPTION | WS_SYSMENU, (screenW - 527) / 2, y, 542, h,
                        block->hiddenOwner, instance);
  if (mainWnd && !block->mainWnd) block->mainWnd = mainWnd;
  SetLongs(block->mainWnd, kTxtTipWindowScanControl, 0, 15);
  UI_UpdateLensResolutionItems();
  // The colour-matching printers chosen in an earlier session.
  g_rgbPrinter = static_cast<int>(GetPrivateProfileIntA("NVK", "NVK_RGB", 0, CFG_WORKING_FILE));
  g_cmykPrinter = static_cast<int>(GetPrivateProfileIntA("NVK", "NVK_CMYK", 0, CFG_WORKING_FILE));

  Loc_GetString(kTxtMenuShortcutPreviewWnd, caption, sizeof caption);
  // The container has no title bar: the readouts of the main window lie
  // along its top, beside the tools. It and the preview clip their
  // children, so that a repaint of the preview leaves the rulers standing.
  block->previewContainer =
      Create(0, "UI_DUMMY_PREV", caption, WS_CHILD | WS_SYSMENU | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, 11, 0, 254, h - 66,
             block->mainWnd, instance);
  if (block->previewContainer) {
    EnableMenuItem(GetSystemMenu(block->previewContainer, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
    SetLongs(block->previewContainer, -1, 0, 23);
  }

  block->preview =
      Create(0, "UI_PREVIEW", "", WS_CHILD | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_BORDER | WS_HSCROLL | WS_VSCROLL, 0,
             34, 253, h - 100, block->previewContainer, instance);
  if (block->preview) {
    SetLongs(block->preview, kTxtTipWindowPreview, 0, 16);
    SetClassLongA(block->preview, 0, 0);
  }

  // A window without its controls (a menu resource missing, a creator that
  // failed) is built on so that the teardown finds what exists, but it is
  // never shown: a user would see a window that cannot scan.
  const bool whole = block->mainWnd && UI_CreateControls(instance, block);
  // The panels' controls lie over the tab control's display area: the tab
  // control goes below them, so that they get the clicks.
  if (g_tabCtrl) SetWindowPos(g_tabCtrl, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  block->magnifier = Create(0, "UI_MICRO_WND", "Magnification", WS_CHILD | WS_CLIPSIBLINGS, 133, 334, 53, 33,
                            block->previewContainer, instance);
  SetLongs(block->magnifier, kTxtTipWindowPixelViewer, 9030, 17);

  block->helpWnd = Create(WS_EX_TOPMOST, "UI_HELP_WND", "", WS_POPUP, 0, 0, 50, 20, nullptr, instance);
  SetLongs(block->helpWnd, -1, 0, 17);

  HGLOBAL work = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 32 * 1024);
  UIValue_Set(kValWorkBlock, &work);
  if (!work) Loc_MessageBox(GetFocus(), kTxtMsgNotEnoughMemory, kTxtMsgError, MB_OK);

  block->xRuler =
      Create(0, "UI_X_RULER", "X-Ruler", WS_CHILD | WS_CLIPSIBLINGS, 0, 0, 254 + r, r - 1, block->preview, instance);
  SetLongs(block->xRuler, kTxtTipRulerX, 0, 18);
  block->yRuler = Create(0, "UI_Y_RULER", "Y-Ruler", WS_CHILD | WS_CLIPSIBLINGS, 0, r - 5, r - 1, r + 420,
                         block->preview, instance);
  SetLongs(block->yRuler, kTxtTipRulerY, 0, 18);

  const int dpi = Rul_CreateWindows();
  if (dpi) g_viewDpi = static_cast<unsigned short>(dpi);
  JobList_Open();
  UI_AssignControlIds(block);
  if (!whole) return 0;

  if (block->mainWnd) ShowWindow(block->mainWnd, SW_SHOW);
  if (block->previewContainer) ShowWindow(block->previewContainer, SW_SHOW);
  if (block->preview) ShowWindow(block->preview, SW_SHOW);
  if (block->magnifier) ShowWindow(block->magnifier, SW_HIDE);
  const int rulers = ValueInt(kValShowRuler) ? SW_SHOW : SW_HIDE;
  if (block->xRuler) ShowWindow(block->xRuler, rulers);
  if (block->yRuler) ShowWindow(block->yRuler, rulers);
  if (block->previewContainer) SetFocus(block->previewContainer);
  return 1;
}

int Rul_CreateWindows(void) {
  UIHandleBlock& ui = g_uiHandles;
  if (!ui.preview || !ui.previewContainer || !ui.xRuler || !ui.yRuler) return 0;
  RECT a{}, p{};
  GetClientRect(ui.previewContainer, &a);
  GetWindowRect(ui.preview, &p);
  MapWindowPoints(nullptr, ui.previewContainer, reinterpret_cast<POINT*>(&p), 2);
  const int w = a.right - p.left - a.left;
  const int v = a.bottom - p.top - a.top;

  const double optical = Dev_OpticalResolution();
  const double areaW = Dev_Caps().areaWidth, areaH = Dev_Caps().areaHeight;
  // An area the device has not described yet gives the smallest resolution.
  const int dx = areaW > 0 ? static_cast<int>(w * 0.9 / (areaW / optical)) : 0;
  const int dy = areaH > 0 ? static_cast<int>(v * 0.9 / (areaH / optical)) : 0;
  int dpi = dx < dy ? dx : dy;
  if (dpi < 20) dpi = 20;
  g_viewDpi = static_cast<unsigned short>(dpi);

  RECT xr{}, yr{};
  GetWindowRect(ui.xRuler, &xr);
  GetWindowRect(ui.yRuler, &yr);
  MapWindowPoints(nullptr, ui.preview, reinterpret_cast<POINT*>(&xr), 2);
  MapWindowPoints(nullptr, ui.preview, reinterpret_cast<POINT*>(&yr), 2);
  DestroyWindow(ui.xRuler);
  DestroyWindow(ui.yRuler);
  const int shown = ValueInt(kValShowRuler);
  const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | (shown ? WS_VISIBLE : 0);
  const HINSTANCE instance = g_resInstance;
  ui.xRuler = Create(0, "UI_X_RULER", "X-Ruler", style, xr.left, xr.top, w - xr.left, ValueInt(kValRulerWidth) - 1,
                     ui.preview, instance);
  SetLongs(ui.xRuler, kTxtTipRulerX, 0, 18);
  ui.yRuler = Create(0, "UI_Y_RULER", "Y-Ruler", style, yr.left, yr.top, ValueInt(kValRulerWidth) - 1, v - xr.top,
                     ui.preview, instance);
  SetLongs(ui.yRuler, kTxtTipRulerY, 0, 18);
  UI_AssignControlIds(&ui);
  Rul_FitToPreview();

  const int unit = ValueInt(kValUnit);
  ScanJob* job = CurrentJob();
  const int resolution = job ? Job_GetOutputResolution(job) : 0;
  if (ui.xRuler) {
    SendMessageA(ui.xRuler, 1025, static_cast<WPARAM>(ValueInt(kValScanAreaWidth)), 0);
    SendMessageA(ui.xRuler, 1027, static_cast<WPARAM>(unit), resolution);
  }
  if (ui.yRuler) {
    SendMessageA(ui.yRuler, 1025, static_cast<WPARAM>(ValueInt(kValScanAreaHeight)), 0);
    SendMessageA(ui.yRuler, 1027, static_cast<WPARAM>(unit), resolution);
  }
  const int zoom = ValueInt(kValZoomPercent);
  if (zoom > 100) Pvw_SetScrollRanges(ui.preview, g_viewDpi * zoom / 100, shown);
  return dpi;
}

int UI_Destroy(void) {
  UIHandleBlock& ui = g_uiHandles;
  if (JobList_Window()) JobList_Destroy();

  // The menus go with their submenus; the handles kept of those go with them.
  DestroyMenuOnce(&g_mainMenu);
  // The high-resolution popup goes with the DPI menu that holds it.
  if (g_dpiMenu && GetSubMenu(g_dpiMenu, 0) == g_highResMenu) g_highResMenu = nullptr;
  DestroyMenuOnce(&g_optionMenu);
  DestroyMenuOnce(&g_highResMenu);
  DestroyMenuOnce(&g_printerMenu);
  g_dpiMenu = g_lineArtDpiMenu = g_rgbProfileMenu = g_cmykProfileMenu = nullptr;
  for (ControlEntry& e : ui.menuButtons)
    if (e.wnd) SetWindowLongA(e.wnd, kLongState, 0);
  ui.shortcutMenu = nullptr;

  HGDIOBJ gdi[] = {ui.uiFont, ui.smallFont, ui.boldFont, ui.lightPen, ui.greyPen};
  for (HGDIOBJ obj : gdi)
    if (obj) DeleteObject(obj);
  ui.uiFont = ui.smallFont = ui.boldFont = nullptr;
  ui.lightPen = ui.greyPen = nullptr;

  if (HGLOBAL shown = PreviewDib()) {
    if (ValueInt(kValKeepPreview) && ValueInt(kValPrescanDone)) {
      Dib_Save(g_initScanPath, shown);
      RECT prescan{};
      UIValue_Get(kValPrescanArea, &prescan);
      const LONG area[] = {prescan.top, prescan.left, prescan.bottom, prescan.right};
      const char* keys[] = {"PrescanTop", "PrescanLeft", "PrescanBottom", "PrescanRight"};
      for (int i = 0; i < 4; ++i) {
        char text[16];
        snprintf(text, sizeof text, "%u", static_cast<unsigned>(area[i]));
        WritePrivateProfileStringA("system", keys[i], text, CFG_WORKING_FILE);
      }
    }
  }
  Dib_FreePreviews(1);
  HGLOBAL work = nullptr;
  UIValue_Get(kValWorkBlock, &work);
  if (work) GlobalFree(work);
  work = nullptr;
  UIValue_Set(kValWorkBlock, &work);

  DestroyIfWindow(&ui.preview);
  DestroyIfWindow(&ui.previewContainer);
  DestroyIfWindow(&ui.mainWnd);
  // The controls went with their parents; no handle of them is kept.
  const UIHandleBlock kept = ui;
  ui = UIHandleBlock{};
  ui.hiddenOwner = kept.hiddenOwner;
  ui.helpWnd = kept.helpWnd;
  ui.previewContainer = kept.previewContainer;
  g_selectedTool = nullptr;
  g_toolPressed = 0;
  // The next window opens on its first tab.
  g_panelState = 0;
  // The next window applies its first scan mode in full.
  g_lastScanMode = 0;
  Ctl_ResetSliderState();
  return 0;
}
