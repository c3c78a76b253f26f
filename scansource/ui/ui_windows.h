// The scan window: its window classes, its construction and teardown, and
// the custom controls it is built from.
#pragma once

#include "window_seam.h"
#include "winhost/win32.h"

// Window longs of the custom controls (byte offsets).
enum {
  kLongHelpText = 0,
  kLongHelpContext = 4,
  kLongActionType = 8,
  kLongActionKind = 12,
  kLongState = 16,   // state, menu handle, or the slider's right-end bitmap
  kLongExtra = 20,   // selected command, state count, face bitmap, left-end bitmap
  kLongExtra2 = 24,  // first toggle bitmap, or the slider's maximum
};
// Class longs of the custom controls.
enum { kClassPressed = 0, kClassPartner = 4 };

// Action types a control reports with.
enum {
  kActMenuButton = 0,
  kActTool = 1,
  kActRadio = 2,
  kActCheck = 3,
  kActQuickAdjust = 4,
  kActButton = 5,
  kActPopup = 6,
  kActFrameButton = 8,
  kActPage = 9,
  kActText = 10,
  kActToggle = 21,
};

enum { kSliderTimerId = 299, kSliderTimerPeriod = 100 };

// Control ids of the scan window's own controls, so that a script (or a
// test) can find them by id: the base of each group plus the control's index
// in its group of UIHandleBlock. Apart from the command ids (2000-2499), so
// that no id reads as a command; the system buttons keep the ids they are
// made with (kIdPrescanButton to kIdHelpButton).
enum {
  kIdPrescanButton = 9001,
  kIdScanButton = 9002,
  kIdDefaultsButton = 9003,
  kIdAdvancedButton = 9004,
  kIdSaveSettingButton = 9005,
  kIdDeleteSettingButton = 9006,
  kIdHelpButton = 9007,
  kIdButtons = 4000,      // buttons[k] without a system id
  kIdMenuButtons = 4100,  // menuButtons[i]: 4100-4102 menu buttons, 4103-4113 popups
  kIdPageButtons = 4120,
  kIdToggles = 4130,
  kIdCheckBoxes = 4140,
  kIdTools = 4150,       // tools[k]: 4150 frame, 4153 zoom in, 4154/4155 pickers, 4158 zoom out
  kIdSliders = 4160,     // quickEdits[i].slider
  kIdQuickEdits = 4170,  // quickEdits[i].edit
  kIdTexts = 4200,       // texts[k]
  kIdPreview = 4300,
  kIdPreviewContainer = 4301,
  kIdXRuler = 4302,
  kIdYRuler = 4303,
  kIdMagnifier = 4304,
};
void UI_AssignControlIds(UIHandleBlock* block);
// The button kind of a system button's control id, or -1.
int UI_SystemButtonKind(int id);

int UI_CreateControls(HINSTANCE instance, UIHandleBlock* block);
int UI_CreateMenuButtons(HINSTANCE instance, UIHandleBlock* block);
int UI_CreateTools(HINSTANCE instance, UIHandleBlock* block);
int UI_CreateButtons(HINSTANCE instance, UIHandleBlock* block);
int UI_CreateQuickEdits(HINSTANCE instance, UIHandleBlock* block);
int UI_CreateTexts(HINSTANCE instance, UIHandleBlock* block);
HWND UI_CreateControl(const char* className, const char* caption, DWORD style, const RECT* rect, HWND parent);
void UI_MakeMenuOwnerDrawn(HMENU menu);
int UI_GetCommandTextId(int commandId);
int Rul_CreateWindows(void);

// The menus the construction loaded, destroyed by UI_Destroy.
extern HMENU g_mainMenu;     // menu 1000
extern HMENU g_optionMenu;   // OPTION_MENU
extern HMENU g_highResMenu;  // the high-resolution popup of the DPI menu
extern HMENU g_printerMenu;  // the colour-matching printer list
extern HMENU g_dpiMenu;
extern HMENU g_lineArtDpiMenu;
extern HMENU g_rgbProfileMenu;
extern HMENU g_cmykProfileMenu;

// The manual tone defaults (master, red, green, blue); gamma times 100.
extern int g_manualHighlight[4];
extern int g_manualShadow[4];
extern int g_manualGamma[4];

// The custom controls.
LRESULT CALLBACK Ctl_ButtonWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Ctl_ToolWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Ctl_ScrollWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Ctl_MenuWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Ctl_PopupMenuWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK Ctl_TextWndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);
void Ctl_PaintButton(HWND wnd);
void Ctl_ButtonDown(HWND wnd);
void Ctl_ButtonMove(HWND wnd, int x, int y);
void Ctl_ButtonUp(HWND wnd, int x, int y);
void Ctl_DrawFace(HWND wnd, int type, HDC dc, int left, int top, int right, int bottom, int state, int pressed);
void Ctl_OpenMenuButtonMenu(HWND wnd);
void Ctl_OpenPopupMenu(HWND wnd);
int Win_StretchBitmap(HDC dc, int left, int top, int right, int bottom, int bitmapId, int naturalSize);

// The module state of the controls.
extern HWND g_selectedTool;
extern int g_toolPressed;
// Forgets a press of the slider (its window is gone).
void Ctl_ResetSliderState(void);
