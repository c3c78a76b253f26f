// What the scan window's controls do: the action dispatcher, the quick-adjust
// fields, the tool cursor, the four control panels and the UI timer.
#pragma once

#include "window_seam.h"
#include "winhost/win32.h"

// The selected tab of the main window (0 basic, 1 image quality, 2 filters,
// 3 about).
extern int g_panelState;
// The preset slot chosen last (1-5) and whether the scale popup may be used
// at the current resolution.
extern int g_presetSlot;
extern int g_scaleAllowed;
// The tool whose cursor was set last.
extern int g_toolCursorKind;
// The scan mode the command dispatcher applied last.
extern int g_lastScanMode;

int UI_SetToolCursor(int kind);
int UI_OnQuickEditChange(HWND edit);
int UI_ApplyQuickEditText(HWND edit, int index);
int UI_OnQuickEditFocus(HWND edit);
void UI_ShowPanelControls(void);
// On the Filters tab: of each flip pair, the button that shows the mirror's
// state (the "on" button while the mirror is set).
void UI_ShowFlipButtons(void);
// After the settings were reloaded (a reset, a preset, a setting file): the
// zoom, the frame tool, every control and the frame follow them.
void UI_ReloadSettings(void);
int UI_RebuildToneAndRedraw(int erase);
void UI_OpenWebPage(void);
// The help file named in kvds32.ini, or Zentro.hlp in the Windows directory.
void UI_HelpFilePath(char* out, int size);

// The channel (0 master, 1-3 red, green, blue) whose tone values the
// quick-adjust controls show: the current channel in the colour modes, the
// master channel in every other mode. A current channel outside 3-6 (it is
// read from setting files) counts as the master channel.
int UI_ToneChannel(void);
// Whether a scan mode is one of the colour modes (2081, 2082, 2087, 2096).
int UI_IsColourScanMode(int mode);
// The image-adjustment dialogs and the automatic adjustment (scansource/enhance).
int Enh_ShowDialog(int page);
int Enh_StartAutoAdjust(const RECT* frame);
int Enh_AutoAdjustFromPrescan(const RECT* frame);
int Enh_AutoAdjustQuietly(const RECT* frame);
int Dlg_ShowRotateFlip(void);
int Pvw_SetPaperSize(int area);
int UI_CheckScaleLimit(void);
int Cfg_ReadPresetDocumentType(int slot, const char* key);
// The text an owner-drawn item of the scan window's menus shows.
void UI_MenuItemText(UINT id, ULONG_PTR data, char* text, int size);
// For a preset command (2261-2265) whose slot holds a named setting: true
// with the name in `out`, which the Saved Setting popup shows for it.
bool UI_SavedSettingName(int commandId, char* out, int size);
// Makes `id` the selection of a menu button (its index in the UIHandleBlock)
// and repaints the button.
void UI_SelectOn(int menuButton, int id);
extern int g_rgbPrinter;
extern int g_cmykPrinter;
int UI_AppendResolutionItems(HINSTANCE instance, HMENU menu, HMENU popup, int limit);
void UI_UpdateLensResolutionItems(void);
// The main window's tab control and its display rectangle.
extern HWND g_tabCtrl;
extern RECT g_tabRect;
