// The menus of the scan window: the menu buttons and popup buttons that
// show them, the owner-drawn items and the texts of the command ids.
#include "dev_blocks.h"
#include "ds_state.h"
#include "loc_table.h"
#include "records.h"
#include "ui_pending.h"
#include "ui_windows.h"
#include "win_helpers.h"

HMENU g_mainMenu;
HMENU g_optionMenu;
HMENU g_highResMenu;
HMENU g_printerMenu;
HMENU g_dpiMenu;
HMENU g_lineArtDpiMenu;
HMENU g_rgbProfileMenu;
HMENU g_cmykProfileMenu;

namespace {

// Runs of consecutive command ids with consecutive text ids.
struct TextRun {
  int first, last, text;
};

const TextRun kTextRuns[] = {
    {2000, 2008, 20020}, {2009, 2009, 10001}, {2010, 2017, 20050}, {2018, 2025, 20060}, {2026, 2030, 20070},
    {2031, 2031, 20076}, {2032, 2032, 20075}, {2040, 2040, 20080}, {2042, 2045, 20081}, {2050, 2052, 20090},
    {2053, 2053, 20094}, {2054, 2054, 20093}, {2061, 2062, 20100}, {2064, 2064, 20105}, {2065, 2065, 20110},
    {2067, 2069, 20115}, {2071, 2072, 20120}, {2075, 2075, 20106}, {2076, 2076, 20111}, {2081, 2084, 20201},
    {2086, 2098, 20210}, {2102, 2102, 20232}, {2103, 2103, 20240}, {2104, 2104, 20234}, {2105, 2105, 20233},
    {2106, 2107, 20235}, {2111, 2111, 20241}, {2113, 2116, 20242}, {2131, 2143, 20510}, {2145, 2145, 20251},
    {2146, 2148, 20530}, {2150, 2174, 20540}, {2175, 2175, 20252}, {2181, 2192, 10070}, {2194, 2197, 10090},
    {2206, 2207, 20261}, {2211, 2214, 20271}, {2216, 2216, 20275}, {2223, 2227, 20281}, {2229, 2229, 20290},
    {2232, 2234, 20291}, {2241, 2247, 10110}, {2249, 2249, 20301}, {2251, 2254, 20321}, {2261, 2265, 20331},
    {2271, 2271, 20345}, {2272, 2275, 20341}, {2276, 2277, 20346}, {2300, 2300, 20310},
};

struct PopupSpec {
  int submenu;
  int caption;
  int x, y, w, h;  // w 0: empty rectangle
  int selected;
  int help, context;
};

// Indexed by popup kind; kind 6 (the colour-matching printer button) has no control.
const PopupSpec kPopups[] = {
    {0, 20230, 0, 0, 0, 0, 2101, 0, 0},          {1, 20200, 389, 180, 120, 22, 2081, 0, 0},
    {2, 20250, 389, 222, 120, 22, 2139, 0, 0},   {5, 20300, 389, 306, 102, 22, 2245, 0, 0},
    {6, 20280, 380, 229, 120, 22, 2223, 20406, 1040}, {7, 20270, 380, 265, 120, 22, 2211, 20405, 1050},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0},                {4, 20260, 514, 222, 43, 22, 2206, 20403, 1020},
    {12, 20320, 380, 80, 120, 22, 2251, 0, 0},   {13, 20330, 389, 80, 120, 22, 2261, 0, 0},
    {14, 20340, 389, 264, 120, 22, 2277, 0, 0},
};

int ProbeByte(void) { return Dev_CapsU8(15); }

void SetControlLongs(HWND wnd, int help, int context, int type, int kind) {
  SetWindowLongA(wnd, kLongHelpText, help);
  SetWindowLongA(wnd, kLongHelpContext, context);
  SetWindowLongA(wnd, kLongActionType, type);
  SetWindowLongA(wnd, kLongActionKind, kind);
}

}  // namespace

int UI_GetCommandTextId(int commandId) {
  if (commandId == 2101) return (ProbeByte() & 0x10) ? 20231 : 20235;
  if (commandId >= 2217 && commandId <= 2219) return 22160;
  for (const TextRun& run : kTextRuns)
    if (commandId >= run.first && commandId <= run.last) return run.text + (commandId - run.first);
  return 0;
}

void UI_MakeMenuOwnerDrawn(HMENU menu) {
  if (!menu) return;
  const int count = GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    if (HMENU sub = GetSubMenu(menu, pos)) {
      UI_MakeMenuOwnerDrawn(sub);
      continue;
    }
    const UINT id = GetMenuItemID(menu, pos);
    const UINT state = GetMenuState(menu, pos, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (id == 0) {
      ModifyMenuA(menu, pos, MF_BYPOSITION | MF_OWNERDRAW | state, 0, nullptr);
    } else if (const int text = UI_GetCommandTextId(static_cast<int>(id))) {
      ModifyMenuA(menu, pos, MF_BYPOSITION | MF_OWNERDRAW | state, id,
                  reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(text)));
    }
  }
}

int UI_CreateMenuButtons(HINSTANCE instance, UIHandleBlock* block) {
  const HWND parent = block->mainWnd;
  g_mainMenu = LoadMenuA(instance, MAKEINTRESOURCEA(1000));
  if (!g_mainMenu || !GetSubMenu(g_mainMenu, 0)) return 0;
  const int menuHelp[3][2] = {{20472, 6010}, {20473, 6160}, {20474, 6200}};
  const RECT empty{};
  for (int i = 0; i < 3; ++i) {
    ControlEntry& e = block->menuButtons[i];
    e.rect = empty;
    e.wnd = UI_CreateControl("UI_MENU", "", WS_CHILD, &e.rect, parent);
    if (!e.wnd) continue;
    SetWindowLongA(e.wnd, kLongState, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(GetSubMenu(g_mainMenu, i))));
    SetControlLongs(e.wnd, menuHelp[i][0], menuHelp[i][1], kActMenuButton, i);
  }
  ScanJob* job = g_settings.currentJob;
  if (job && !(Dev_CapsU16(12) & (0x200 | 0x800))) job->highBitDepth = 0;

  g_optionMenu = LoadMenuA(instance, "OPTION_MENU");
  if (!g_optionMenu) return 0;
  const int probe = ProbeByte();
  const bool colour = Dev_CapsU8(66) & 0x08;
  for (int kind = 0; kind < static_cast<int>(sizeof kPopups / sizeof kPopups[0]); ++kind) {
    const PopupSpec& spec = kPopups[kind];
    if (spec.submenu < 0) continue;
    int submenuIndex = spec.submenu;
    if (kind == 2 && job && (job->scanMode == 2084 || job->scanMode == 2094)) submenuIndex = 11;
    HMENU sub = GetSubMenu(g_optionMenu, submenuIndex);
    if (!sub) return 0;
    int selected = spec.selected;
    if (kind == 0) {
      if (!(probe & 0x10)) DeleteMenu(sub, 2101, MF_BYCOMMAND);
      if (!(probe & 0x20)) DeleteMenu(sub, 2106, MF_BYCOMMAND);
      if (!(probe & 0x40)) DeleteMenu(sub, 2107, MF_BYCOMMAND);
    } else if (kind == 1 && !colour) {
      DeleteMenu(sub, 2081, MF_BYCOMMAND);
      DeleteMenu(sub, 2087, MF_BYCOMMAND);
      if (job && job->scanMode == 2081) {
        job->scanMode = 2083;
        selected = 2083;
      }
    } else if (kind == 10 && (probe & 0x10)) {
      DeleteMenu(sub, 2272, MF_BYCOMMAND);
      DeleteMenu(sub, 2271, MF_BYCOMMAND);
    }
    char caption[64] = "";
    Loc_GetString(spec.caption, caption, sizeof caption);
    ControlEntry& e = block->menuButtons[3 + kind];
    if (spec.w)
      Win_SetRectFromSize(&e.rect, spec.x, spec.y, spec.w, spec.h);
    else
      e.rect = empty;
    e.wnd = UI_CreateControl("UI_POPUP_MENU", caption, WS_CHILD, &e.rect, parent);
    if (!e.wnd) continue;
    SetWindowLongA(e.wnd, kLongState, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(sub)));
    SetWindowLongA(e.wnd, kLongExtra, selected);
    SetControlLongs(e.wnd, spec.help, spec.context, kActPopup, kind);
    if (kind == 7) ShowWindow(e.wnd, SW_HIDE);
  }

  g_dpiMenu = GetSubMenu(g_optionMenu, 2);
  g_highResMenu = CreatePopupMenu();
  if (g_dpiMenu && g_highResMenu) {
    InsertMenuA(g_dpiMenu, 0, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW,
                static_cast<UINT_PTR>(reinterpret_cast<ULONG_PTR>(g_highResMenu)),
                reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(20252)));
    UI_AppendResolutionItems(instance, g_dpiMenu, g_highResMenu, 0);
  }
  g_lineArtDpiMenu = GetSubMenu(g_optionMenu, 11);
  block->shortcutMenu = GetSubMenu(g_optionMenu, 8);
  g_rgbProfileMenu = GetSubMenu(g_optionMenu, 9);
  g_cmykProfileMenu = GetSubMenu(g_optionMenu, 10);
  g_printerMenu = CreatePopupMenu();

  UI_MakeMenuOwnerDrawn(g_optionMenu);
  UI_MakeMenuOwnerDrawn(g_mainMenu);
  return 1;
}
