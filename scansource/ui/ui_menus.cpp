// The menus of the scan window: the menu buttons and popup buttons that
// show them, the owner-drawn items and the texts of the command ids.
#include "window_seam.h"
#include "command_ids.h"
#include "ui_actions.h"
#include "ui_procs.h"
#include "value_access.h"
#include "ui_windows.h"
#include "text_ids.h"

// Loaded from resource 1000 in UI_CreateMenuButtons; its first three submenus back the three menu
// buttons, and every leaf item is made owner-drawn once the buttons exist.
HMENU g_mainMenu;
// The OPTION_MENU resource: each popup button shows one of its submenus, and submenus 2, 8, 9, 10
// and 11 are also kept in the handles below.
HMENU g_optionMenu;
// An empty popup inserted at position 0 of the dpi menu, under the kTxtPopResolutionHigher item,
// and filled by UI_AppendResolutionItems.
HMENU g_highResMenu;
// Created empty in UI_CreateMenuButtons; nothing in this file adds items to it.
HMENU g_printerMenu;
// Submenu 2 of the option menu, the one the resolution popup shows for jobs that are not line art
// or halftone.
HMENU g_dpiMenu;
// Submenu 11, which the resolution popup shows instead for line art and halftone jobs.
HMENU g_lineArtDpiMenu;
HMENU g_rgbProfileMenu;
HMENU g_cmykProfileMenu;

namespace {

// The first text ids of two runs that start where the localisation file has
// no text: the three custom resolutions (shown by their numbers) and the 25
// high resolutions (of which kTxtPopResolution1800 to kTxtPopResolution4800
// have texts); an item without a text keeps the resource's.
enum { kTxtRunUserDpi = 20530, kTxtRunHighDpi = 20540 };

// Runs of consecutive command ids with consecutive text ids.
struct TextRun {
  // Both ends are inclusive; a command id in the run gets text + (id - first), so the run's
  // command ids and text ids must keep the same order and spacing.
  int first, last, text;
};

// UI_GetCommandTextId scans these in order and the first run holding the id wins. For example, the
// command one past CMD_FRAME_NEW gets kTxtMenuFrameNew + 1.
const TextRun kTextRuns[] = {
    {CMD_SETTINGS_MENU, CMD_SCANNER_SETUP, kTxtMenuSettings},
    {CMD_HIGH_BIT_DEPTH, CMD_HIGH_BIT_DEPTH, 10001},
    {CMD_PREVIEW_SIZE_MENU, CMD_PREVIEW_CUSTOM, kTxtMenuSettingPreviewSize},
    {CMD_UNIT_MENU, CMD_UNIT_PERCENT, kTxtMenuSettingUnit},
    {CMD_PREFERENCE_MENU, CMD_LAMP_INTENSITY, kTxtMenuSettingPreference},
    {CMD_OUTPUT_RANGE, CMD_OUTPUT_RANGE, kTxtMenuSettingOutputRange},
    {CMD_DEVICE_SETUP, CMD_DEVICE_SETUP, kTxtMenuSettingDeviceSetup},
    {CMD_FRAME_MENU, CMD_FRAME_MENU, kTxtMenuFrame},
    {CMD_FRAME_NEW, CMD_FRAME_RENAME, kTxtMenuFrameNew},
    {CMD_INFO_MENU, CMD_SCANNER_INFO, kTxtMenuInfo},
    {CMD_SHOW_RULER, CMD_SHOW_RULER, kTxtMenuInfoShowRuler},
    {CMD_ABOUT, CMD_ABOUT, kTxtMenuInfoAbout},
    {CMD_PRESCAN, CMD_SCAN, kTxtMenuShortcutPreview},
    {CMD_SHOW_SCAN_CONTROL, CMD_SHOW_SCAN_CONTROL, kTxtMenuShortcutShowScanControl},
    {CMD_SHOW_JOB_LIST, CMD_SHOW_JOB_LIST, kTxtMenuShortcutShowJobList},
    {CMD_PREVIEW_WND, CMD_FOCUS_JOB_LIST, kTxtMenuShortcutPreviewWnd},
    {CMD_NORMAL_SIZE, CMD_MAX_SIZE, kTxtMenuShortcutNormalSize},
    {CMD_HIDE_SCAN_CONTROL, CMD_HIDE_SCAN_CONTROL, kTxtMenuShortcutHideScanControl},
    {CMD_HIDE_JOB_LIST, CMD_HIDE_JOB_LIST, kTxtMenuShortcutHideJobList},
    {MODE_RGB, MODE_LINEART, kTxtPopScanModeRGB},
    {MODE_OPTION_MENU, MODE_FAX_FINE, kTxtPopScanModeOption},
    {SRC_TRANSMISSIVE, SRC_TRANSMISSIVE, kTxtPopOriginalTransmissive},
    {SRC_NEGATIVE, SRC_NEGATIVE, kTxtPopOriginalNegative},
    {SRC_FEEDER, SRC_FEEDER, kTxtPopOriginalAutoDocFeeder},
    {SRC_SLIDE_TRAY, SRC_SLIDE_TRAY, kTxtPopOriginalSlideTray},
    {SRC_SHEET_LINE, SRC_FLATBED, kTxtPopOriginalSheetLine},
    {SRC_NEGATIVE_DEFAULT, SRC_NEGATIVE_DEFAULT, kTxtPopOriginalNegativeDefault},
    {SRC_NEGATIVE_AGFA, SRC_NEGATIVE_KONICA, kTxtPopOriginalNegativeAgfa},
    {RES_DPI_1400, RES_DPI_75, kTxtPopResolution1400},
    {RES_DPI_CUSTOM, RES_DPI_CUSTOM, kTxtPopResolutionCustom},
    {RES_DPI_USER1, RES_DPI_USER3, kTxtRunUserDpi},
    {RES_DPI_1600, RES_DPI_10000, kTxtRunHighDpi},
    {RES_DPI_HIGHER, RES_DPI_HIGHER, kTxtPopResolutionHigher},
    {RES_LPI_600, RES_LPI_55, 10070},
    {RES_LPI_CUSTOM, RES_LPI_USER3, 10090},
    {RES_KIND_DPI, RES_KIND_LPI, kTxtPopResolutionDpi},
    {DESCREEN_NONE, DESCREEN_NEWSPAPER, kTxtPopDescreenNone},
    {DESCREEN_CUSTOM, DESCREEN_CUSTOM, kTxtPopDescreenCustom},
    {FILTER_NONE, FILTER_BLUR_MORE, kTxtPopFilterNone},
    {FILTER_USM_MENU, FILTER_USM_MENU, kTxtPopFilterUnsharpMask},
    {FILTER_USM_HIGH, FILTER_USM_LOW, kTxtPopFilterUnsharpMaskHigh},
    {SCALE_400, SCALE_25, 10110},
    {SCALE_CUSTOM, SCALE_CUSTOM, kTxtPopScalingCustom},
    {ROTATE_NONE, ROTATE_270, kTxtPopFliprotateNone},
    {CMD_PRESET1, CMD_PRESET5, kTxtPopNewsavenone01},
    {AREA_LETTER, AREA_LETTER, kTxtPopImageAreaLETTER},
    {AREA_A4, AREA_B6, kTxtPopImageAreaA4},
    {AREA_LEGAL, AREA_CUSTOM, kTxtPopImageAreaLEGAL},
    {CMD_PRINTER_NONE, CMD_PRINTER_NONE, kTxtPopNoPrinter},
};

// Where one popup button sits and what it starts with; kPopups[kind] gives menu button 3 + kind.
struct PopupSpec {
  // The option-menu submenu the button shows; -1 means no control is made for this kind.
  int submenu;
  int caption;
  int x, y, w, h;  // w 0: empty rectangle
  // The command id the button starts showing, stored in its kLongExtra.
  int selected;
  // The help text id and help context stored in the button's window longs.
  int help, context;
};

// Indexed by popup kind; kind 6 (the colour-matching printer button) has no control.
const PopupSpec kPopups[] = {
    {0, kTxtPopOriginal, 0, 0, 0, 0, SRC_REFLECTIVE, 0, 0},
    {1, kTxtPopScanMode, 389, 180, 120, 22, MODE_RGB, 0, 0},
    {2, kTxtPopResolution, 389, 222, 120, 22, RES_DPI_300, 0, 0},
    {5, kTxtPopScaling, 389, 306, 102, 22, SCALE_100, 0, 0},
    {6, kTxtPopFilter, 380, 229, 120, 22, FILTER_NONE, kTxtTipPopFilter, 1040},
    {7, kTxtPopDescreen, 380, 265, 120, 22, DESCREEN_NONE, kTxtTipPopDescreen, 1050},
    {-1, 0, 0, 0, 0, 0, 0, 0, 0},
    {4, kTxtPopResolutionUnit, 514, 222, 43, 22, RES_KIND_DPI, kTxtTipPopResolutionUnit, 1020},
    {12, kTxtPopFliprotate, 380, 80, 120, 22, ROTATE_NONE, 0, 0},
    {13, kTxtPopNewsave, 389, 80, 120, 22, CMD_PRESET1, 0, 0},
    {14, kTxtPopImageArea, 389, 264, 120, 22, AREA_CUSTOM, 0, 0},
};

// The device's probe bits. This file tests 0x10, 0x20 and 0x40, which decide the original sources
// and image areas offered and the text of SRC_REFLECTIVE.
int ProbeByte(void) { return Dev_Caps().probeBits; }

// Stores the help text id, help context, action type and action kind in the control's window
// longs. For a menu button the kind is its menu index; for a popup button it is the popup kind.
void SetControlLongs(HWND wnd, int help, int context, int type, int kind) {
  SetWindowLongA(wnd, kLongHelpText, help);
  SetWindowLongA(wnd, kLongHelpContext, context);
  SetWindowLongA(wnd, kLongActionType, type);
  SetWindowLongA(wnd, kLongActionKind, kind);
}

}  // namespace

// Returns 0 when no rule gives a text, and UI_MakeMenuOwnerDrawn then leaves that item with the
// resource's own string.
int UI_GetCommandTextId(int commandId) {
  // Tested before the runs. SRC_REFLECTIVE has its own text only with probe bit 0x10; otherwise it
  // shares the sheet-line text.
  if (commandId == SRC_REFLECTIVE) return (ProbeByte() & 0x10) ? kTxtPopOriginalReflective : kTxtPopOriginalSheetLine;
  // All three user descreen entries share one text id. UI_MenuItemText shows their numbers
  // instead, when a job exists.
  if (commandId >= DESCREEN_USER1 && commandId <= DESCREEN_USER3) return kTxtDlgCustomDescreen;
  for (const TextRun& run : kTextRuns)
    if (commandId >= run.first && commandId <= run.last) return run.text + (commandId - run.first);
  return 0;
}

// Only the five preset commands have names. It returns true only when the slot's name is not
// empty, and UI_MenuItemText then shows that name.
bool UI_SavedSettingName(int commandId, char* out, int size) {
  if (commandId < CMD_PRESET1 || commandId > CMD_PRESET5 || !out || size <= 0) return false;
  Cfg_PresetName(commandId - CMD_PRESET1 + 1, out, size);
  return out[0] != 0;
}

// Recurses into submenus and converts only leaf items; the popup items themselves stay as they
// are. An item's data becomes its text id, which UI_MenuItemText looks up when the item is drawn.
void UI_MakeMenuOwnerDrawn(HMENU menu) {
  if (!menu) return;
  const int count = GetMenuItemCount(menu);
  for (int pos = 0; pos < count; ++pos) {
    if (HMENU sub = GetSubMenu(menu, pos)) {
      UI_MakeMenuOwnerDrawn(sub);
      continue;
    }
    const UINT id = GetMenuItemID(menu, pos);
    // ModifyMenu replaces all of an item's flags, so the grey, disabled and check states are read
    // first and passed back in.
    const UINT state = GetMenuState(menu, pos, MF_BYPOSITION) & (MF_GRAYED | MF_DISABLED | MF_CHECKED);
    if (id == 0) {
      // Separators (id 0) become owner-drawn with no data, and OnDrawItem draws them as a
      // two-pixel line.
      ModifyMenuA(menu, pos, MF_BYPOSITION | MF_OWNERDRAW | state, 0, nullptr);
    } else if (const int text = UI_GetCommandTextId(static_cast<int>(id))) {
      ModifyMenuA(menu, pos, MF_BYPOSITION | MF_OWNERDRAW | state, id,
                  reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(text)));
    }
  }
}

// Returns 0 as soon as a menu resource or a needed submenu is missing; controls made before that
// stay. A control that cannot be created is skipped, and the rest still go ahead.
int UI_CreateMenuButtons(HINSTANCE instance, UIHandleBlock* block) {
  // The main window must already be in the block; OnCreate stores it before this can run.
  const HWND parent = block->mainWnd;
  g_mainMenu = LoadMenuA(instance, MAKEINTRESOURCEA(1000));
  if (!g_mainMenu || !GetSubMenu(g_mainMenu, 0)) return 0;
  // The help text and context of menu buttons 0 to 2, in menu order.
  const int menuHelp[3][2] = {{kTxtTipMenuSetting, 6010}, {kTxtTipMenuFrame, 6160}, {kTxtTipMenuInfo, 6200}};
  const RECT empty{};
  for (int i = 0; i < 3; ++i) {
    ControlEntry& e = block->menuButtons[i];
    // The three menu buttons are made with an empty rectangle.
    e.rect = empty;
    e.wnd = UI_CreateControl("UI_MENU", "", WS_CHILD, &e.rect, parent);
    if (!e.wnd) continue;
    // The button's kLongState holds the handle of the submenu it shows.
    SetWindowLongA(e.wnd, kLongState, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(GetSubMenu(g_mainMenu, i))));
    SetControlLongs(e.wnd, menuHelp[i][0], menuHelp[i][1], kActMenuButton, i);
  }
  ScanJob* job = CurrentJob();
  // Without 10-bit or 12-bit output, the current job's high-bit-depth flag is cleared before any
  // popup reads the job.
  if (job && !(Dev_Caps().outputDepthFlags & (QX_OUTPUT_10BIT | QX_OUTPUT_12BIT))) job->highBitDepth = 0;

  g_optionMenu = LoadMenuA(instance, "OPTION_MENU");
  if (!g_optionMenu) return 0;
  const int probe = ProbeByte();
  const bool colour = Dev_Caps().colorBits & QX_COLOR_1PASS;
  for (int kind = 0; kind < static_cast<int>(sizeof kPopups / sizeof kPopups[0]); ++kind) {
    const PopupSpec& spec = kPopups[kind];
    if (spec.submenu < 0) continue;
    int submenuIndex = spec.submenu;
    // For a line art or halftone job, the resolution popup shows submenu 11 in place of its own
    // submenu 2.
    if (kind == 2 && job && (job->scanMode == MODE_LINEART || job->scanMode == MODE_HALFTONE)) submenuIndex = 11;
    HMENU sub = GetSubMenu(g_optionMenu, submenuIndex);
    // A missing submenu ends the whole build with 0, leaving the buttons already made.
    if (!sub) return 0;
    int selected = spec.selected;
    // Each original whose probe bit is clear loses its item. The popup still starts at
    // SRC_REFLECTIVE, even when that item has been removed.
    if (kind == 0) {
      if (!(probe & 0x10)) DeleteMenu(sub, SRC_REFLECTIVE, MF_BYCOMMAND);
      if (!(probe & 0x20)) DeleteMenu(sub, SRC_SHEET_LINE, MF_BYCOMMAND);
      if (!(probe & 0x40)) DeleteMenu(sub, SRC_FLATBED, MF_BYCOMMAND);
    } else if (kind == 1 && !colour) {
      DeleteMenu(sub, MODE_RGB, MF_BYCOMMAND);
      DeleteMenu(sub, MODE_256COLOR, MF_BYCOMMAND);
      if (job && job->scanMode == MODE_RGB) {
        job->scanMode = MODE_GRAY;
        selected = MODE_GRAY;
      }
    } else if (kind == 10 && (probe & 0x10)) {
      DeleteMenu(sub, AREA_A4, MF_BYCOMMAND);
      DeleteMenu(sub, AREA_LETTER, MF_BYCOMMAND);
    }
    char caption[64] = "";
    Loc_GetString(spec.caption, caption, sizeof caption);
    ControlEntry& e = block->menuButtons[3 + kind];
    // A width of 0 gives an empty rectangle; of the popups, only the original-source button (kind
    // 0) has one.
    if (spec.w)
      Win_SetRectFromSize(&e.rect, spec.x, spec.y, spec.w, spec.h);
    else
      e.rect = empty;
    e.wnd = UI_CreateControl("UI_POPUP_MENU", caption, WS_CHILD, &e.rect, parent);
    if (!e.wnd) continue;
    SetWindowLongA(e.wnd, kLongState, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(sub)));
    SetWindowLongA(e.wnd, kLongExtra, selected);
    SetControlLongs(e.wnd, spec.help, spec.context, kActPopup, kind);
    // The resolution-unit button (kind 7) starts hidden.
    if (kind == 7) ShowWindow(e.wnd, SW_HIDE);
  }

  g_dpiMenu = GetSubMenu(g_optionMenu, 2);
  g_highResMenu = CreatePopupMenu();
  if (g_dpiMenu && g_highResMenu) {
    // An owner-drawn popup item at the top of the dpi menu; its data is the text id
    // kTxtPopResolutionHigher.
    InsertMenuA(g_dpiMenu, 0, MF_BYPOSITION | MF_POPUP | MF_OWNERDRAW,
                static_cast<UINT_PTR>(reinterpret_cast<ULONG_PTR>(g_highResMenu)),
                reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(kTxtPopResolutionHigher)));
    UI_AppendResolutionItems(instance, g_dpiMenu, g_highResMenu, 0);
  }
  g_lineArtDpiMenu = GetSubMenu(g_optionMenu, 11);
  block->shortcutMenu = GetSubMenu(g_optionMenu, 8);
  g_rgbProfileMenu = GetSubMenu(g_optionMenu, 9);
  g_cmykProfileMenu = GetSubMenu(g_optionMenu, 10);
  g_printerMenu = CreatePopupMenu();

  // Run last, after all deletions and insertions, so the items converted are the final ones. The
  // high-resolution items are reached through the dpi menu, because g_highResMenu is one of its
  // submenus.
  UI_MakeMenuOwnerDrawn(g_optionMenu);
  UI_MakeMenuOwnerDrawn(g_mainMenu);
  return 1;
}
