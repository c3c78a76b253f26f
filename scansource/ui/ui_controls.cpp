// The controls of the scan window: the tables of what each control is,
// where it sits and what it reports, and the creators that make them.
#include <stdio.h>
#include <string.h>

#include "window_seam.h"
#include "command_ids.h"
#include "value_access.h"
#include "ui_procs.h"
#include "ui_windows.h"
#include "uivalue.h"
#include "value_ids.h"
#include "text_ids.h"

namespace {

// Parent selects the window that a table row's control is created inside.
enum Parent { kMain, kContainer };

// Returns whichever handle the block holds for the choice, so kContainer rows depend on
// previewContainer being set before the creators run.
HWND ParentWindow(const UIHandleBlock* block, Parent p) {
  return p == kMain ? block->mainWnd : block->previewContainer;
}

// Any row whose width and height are both zero gets an all-zero rect, and its x and y are dropped
// too; one nonzero size is enough to build the rect from all four values.
void SetRect4(RECT* r, const int (&xywh)[4]) {
  if (xywh[2] || xywh[3])
    Win_SetRectFromSize(r, xywh[0], xywh[1], xywh[2], xywh[3]);
  else
    *r = RECT{0, 0, 0, 0};
}

// The argument order matches the table fields: help text id, help context, then the action type
// and the kind that the control reports.
void SetControlLongs(HWND wnd, int help, int context, int type, int kind) {
  SetWindowLongA(wnd, kLongHelpText, help);
  SetWindowLongA(wnd, kLongHelpContext, context);
  SetWindowLongA(wnd, kLongActionType, type);
  SetWindowLongA(wnd, kLongActionKind, kind);
}

// Gives the control the block's shared UI font; the TRUE asks it to redraw at once.
void SetUIFont(HWND wnd, const UIHandleBlock* block) {
  SendMessageA(wnd, WM_SETFONT, reinterpret_cast<WPARAM>(block->uiFont), TRUE);
}

// Ignores a null handle, so a control whose creation failed can be passed without a check.
void Show(HWND wnd, bool show) {
  if (wnd) ShowWindow(wnd, show ? SW_SHOW : SW_HIDE);
}

// ---- push buttons ----

struct PushSpec {
  // Index into block->buttons, and also the action kind stored with the control.
  int kind;
  // x, y, width, height; all zero means the control is made with an empty rect.
  int rect[4];
  Parent parent;
  // Help text id and help context, written to the control by SetControlLongs.
  int help, context;
};

// Some kinds share a rect: each flip Off/On pair sits at one spot, and the look-alike channel and
// scale buttons repeat the positions of their plain counterparts.
const PushSpec kPushButtons[] = {
    {kButtonClose, {0, 0, 0, 0}, kMain, kTxtTipButtonExit, 4030},
    {kButtonMaster, {317, 62, 80, 23}, kMain, kTxtTipChannelSelector, 4000},
    {kButtonRed, {317, 87, 80, 23}, kMain, kTxtTipChannelSelector, 4000},
    {kButtonGreen, {317, 112, 80, 23}, kMain, kTxtTipChannelSelector, 4000},
    {kButtonBlue, {317, 137, 80, 23}, kMain, kTxtTipChannelSelector, 4000},
    {kButtonNone, {0, 0, 0, 0}, kMain, 0, 0},
    {kButtonVFlipOff, {310, 140, 15, 22}, kMain, kTxtTipToolFlipRotate, 5110},
    {kButtonVFlipOn, {310, 140, 15, 22}, kMain, kTxtTipToolFlipRotate, 5110},
    {kButtonHFlipOff, {400, 140, 15, 22}, kMain, kTxtTipToolFlipRotate, 5110},
    {kButtonHFlipOn, {400, 140, 15, 22}, kMain, kTxtTipToolFlipRotate, 5110},
    {kButtonWeb, {0, 0, 0, 0}, kMain, kTxtTipButtonNet, 0},
    {kButtonAboutPicture, {284, 45, 233, 318}, kMain, 0, 0},
    {kButtonCustomUnit, {0, 0, 0, 0}, kContainer, kTxtTipButtonUnit, 0},
    {kButtonScaleDown, {490, 317, 21, 13}, kMain, kTxtTipPopScaling, 1030},
    {kButtonScaleUp, {490, 306, 21, 13}, kMain, kTxtTipPopScaling, 1030},
    {kButtonLookAlike, {0, 0, 0, 0}, kMain, 0, 0},
    {kButtonZoomInLookAlike, {20, 10, 22, 22}, kContainer, 0, 0},
    {kButtonZoomOutLookAlike, {42, 10, 22, 22}, kContainer, 0, 0},
    {kButtonBlueLookAlike, {317, 137, 80, 23}, kMain, kTxtTipChannelSelector, 4000},
    {kButtonRedLookAlike, {317, 87, 80, 23}, kMain, kTxtTipChannelSelector, 4000},
    {kButtonGreenLookAlike, {317, 112, 80, 23}, kMain, kTxtTipChannelSelector, 4000},
    {kButtonScaleDownLookAlike, {490, 317, 21, 13}, kMain, 0, 0},
    {kButtonScaleUpLookAlike, {490, 306, 21, 13}, kMain, 0, 0},
};

// The system push buttons, told apart by their control ids; the main
// window maps a command from one of them to its button's action
// (UI_SystemButtonKind).
struct SystemButtonSpec {
  // Index into block->buttons where the created window is stored.
  int kind;
  // Passed as the HMENU of the window, so it is the control id that commands from the button
  // carry.
  int id;
  // Text id looked up through Loc_GetString for the caption.
  int caption;
  int rect[4];
  // Extended style passed straight to CreateWindowExA; Prescan and Scan use none.
  DWORD exStyle;
};

// UI_SystemButtonKind searches this table in order, so each id should appear once; the first match
// wins.
const SystemButtonSpec kSystemButtons[] = {
    {kButtonPrescan, kIdPrescanButton, kTxtDlgButtonPreview, {350, 380, 75, 26}, 0},
    {kButtonScan, kIdScanButton, kTxtDlgButtonScan, {250, 380, 75, 26}, 0},
    {kButtonDeleteSetting, kIdDeleteSettingButton, kTxtDlgButtonDelete, {356, 111, 75, 26}, WS_EX_TRANSPARENT},
    {kButtonDefaults, kIdDefaultsButton, kTxtDlgButtonDefaultAll, {9, 380, 75, 26}, WS_EX_TRANSPARENT},
    {kButtonAdvanced, kIdAdvancedButton, kTxtDlgButtonAdvanced, {400, 335, 103, 26}, WS_EX_TRANSPARENT},
    {kButtonSaveSetting, kIdSaveSettingButton, kTxtDlgButtonSaveAs, {434, 111, 75, 26}, WS_EX_TRANSPARENT},
    {kButtonHelp, kIdHelpButton, kTxtDlgButtonHelpMain, {450, 380, 75, 26}, WS_EX_TRANSPARENT},
};

// ---- tools ----

struct ToolSpec {
  // Index into block->tools; only indices 0, 3, 4, 5 and 8 are filled from the table below.
  int kind;
  const char* caption;
  Parent parent;
  int rect[4];
  // Stored in the tool's kLongExtra window long.
  int bitmap;
  int help, context;
};

// Tool 0 is the only one created with state 1, and UI_CreateControls later hides tool 8, one of
// the two zoom rows.
const ToolSpec kTools[] = {
    {0, "Create/Move/Resize Frame", kContainer, {0, 10, 20, 20}, 1821, kTxtTipToolFrame, 5010},
    {3, "Zoom In/Out", kContainer, {22, 10, 20, 20}, 824, kTxtTipToolZoom, 5040},
    {8, "Zoom In/Out", kContainer, {44, 10, 20, 20}, 1079, kTxtTipToolZoom, 5040},
    {4, "Highlight Picker", kContainer, {0, 0, 0, 0}, 811, kTxtTipToolHighlight, 5050},
    {5, "Shadow Picker", kMain, {0, 0, 0, 0}, 812, kTxtTipToolShadow, 5060},
};

// ---- texts ----

enum TextClass { kUIText, kStatic, kGroupBox };

// One row per text control; the kind indexes block->texts.
struct TextSpec {
  int kind;
  TextClass cls;
  // When both are set, the looked-up text comes first and the fixed text is appended, e.g. the red
  // channel label followed by ":0/0".
  int caption;        // a text id, or 0
  const char* fixed;  // a fixed caption, or null
  int rect[4];
  // Honoured only for kUIText rows; static and group-box rows ignore it.
  bool disabled;
  int help, context;
};

// Kinds 10 and 18 to 20 have no row, so this file makes no window for those slots of block->texts.
const TextSpec kTexts[] = {
    {0, kUIText, kTxtDlgTextChannelRed, ":0/0", {0, 0, 0, 0}, false, kTxtTipTextPixelValue, 9020},
    {1, kUIText, kTxtDlgTextChannelGreen, ":0/0", {0, 0, 0, 0}, false, kTxtTipTextPixelValue, 9020},
    {2, kUIText, kTxtDlgTextChannelBlue, ":0/0", {0, 0, 0, 0}, false, kTxtTipTextPixelValue, 9020},
    {40, kUIText, kTxtDlgTextChannelRed, nullptr, {0, 0, 0, 0}, false, 0, 0},
    {41, kUIText, kTxtDlgTextChannelGreen, nullptr, {0, 0, 0, 0}, false, 0, 0},
    {42, kUIText, kTxtDlgTextChannelBlue, nullptr, {0, 0, 0, 0}, false, 0, 0},
    {3, kUIText, 0, "X:", {0, 0, 0, 0}, false, kTxtTipTextPosition, 9020},
    {4, kUIText, 0, "Y:", {0, 0, 0, 0}, false, kTxtTipTextPosition, 9020},
    {5, kUIText, kTxtDlgTxtWidth, nullptr, {102, 11, 50, 18}, false, kTxtTipTextWidthHeight, 9020},
    {6, kUIText, kTxtDlgTxtHeight, nullptr, {157, 11, 50, 18}, false, kTxtTipTextWidthHeight, 9020},
    {7, kUIText, 0, nullptr, {212, 11, 50, 18}, false, kTxtTipTextImageSize, 9010},
    {8, kUIText, 0, nullptr, {0, 0, 0, 0}, false, kTxtTipTextFreeSpace, 9010},
    {9, kUIText, 0, "UNIT", {0, 0, 0, 0}, false, kTxtTipTextWidthHeight, 9020},
    {11, kUIText, kTxtDlgTxtSavedSetting, nullptr, {294, 80, 120, 22}, true, 0, 0},
    {12, kUIText, kTxtDlgTxtImageArea, nullptr, {294, 266, 120, 22}, true, 0, 0},
    {13, kGroupBox, kTxtDlgTxtJobSetting, nullptr, {283, 160, 236, 190}, false, 0, 0},
    {14, kGroupBox, kTxtDlgTxtJobType, nullptr, {283, 47, 236, 103}, false, 0, 0},
    {15, kGroupBox, kTxtDlgTxtRange, nullptr, {283, 172, 236, 153}, false, 0, 0},
    {16, kGroupBox, kTxtDlgTxtOrientation, nullptr, {283, 53, 236, 122}, false, 0, 0},
    {17, kGroupBox, kTxtDlgTxtEffects, nullptr, {283, 195, 236, 153}, false, 0, 0},
    {21, kStatic, kTxtDlgTxtGray, nullptr, {355, 67, 80, 23}, false, 0, 0},
    {22, kStatic, kTxtDlgTxtRed, nullptr, {355, 92, 80, 23}, false, 0, 0},
    {23, kStatic, kTxtDlgTxtGreen, nullptr, {355, 117, 80, 23}, false, 0, 0},
    {24, kStatic, kTxtDlgTxtBlue, nullptr, {355, 142, 80, 23}, false, 0, 0},
    {25, kGroupBox, kTxtDlgTxtColorChannel, nullptr, {283, 48, 236, 116}, false, 0, 0},
    {26, kUIText, kTxtDlgTxtShadow, nullptr, {317, 233, 168, 15}, true, 0, 0},
    {27, kUIText, kTxtDlgTxtHighlight, nullptr, {317, 188, 170, 15}, true, 0, 0},
    {28, kUIText, kTxtDlgTxtMidtone, nullptr, {317, 280, 168, 15}, true, 0, 0},
    {29, kUIText, kTxtDlgTxtImageType, nullptr, {294, 180, 120, 22}, true, 0, 0},
    {30, kUIText, kTxtDlgTxtResolution, nullptr, {294, 222, 120, 22}, true, 0, 0},
    // Reduce/Enlarge: 95 wide, not 120, so that its centred text ends before
    // the scale popup, which starts at 389 (the other popups are 120 wide).
    {31, kUIText, kTxtDlgTxtReduceEnlarge, nullptr, {294, 306, 95, 22}, true, 0, 0},
    {32, kUIText, kTxtDlgTxtDescreen, nullptr, {300, 265, 60, 22}, true, 0, 0},
    {33, kUIText, 0, nullptr, {0, 0, 0, 0}, true, 0, 0},
    {34, kUIText, kTxtDlgTxtSharpness, nullptr, {300, 229, 60, 22}, true, 0, 0},
    {35, kUIText, kTxtDlgTxtRotateImage, nullptr, {300, 80, 80, 22}, true, 0, 0},
    {36, kGroupBox, kTxtDlgTxtFlipImage, nullptr, {302, 125, 185, 40}, false, 0, 0},
    {37, kUIText, kTxtDlgTxtHorizontal, nullptr, {420, 140, 60, 22}, true, 0, 0},
    {38, kUIText, kTxtDlgTxtVertical, nullptr, {330, 140, 60, 22}, true, 0, 0},
    {39, kUIText, kTxtDlgTxtInvertImage, nullptr, {320, 305, 120, 22}, true, 0, 0},
    {43, kUIText, kTxtDlgTestDriverVer, nullptr, {365, 225, 120, 22}, true, 0, 0},
};

}  // namespace

// Only the "edit" and "UI_POPUP_MENU" classes get a client edge; every control is transparent.
// Controls are made with g_resInstance, not the caller's instance.
HWND UI_CreateControl(const char* className, const char* caption, DWORD style, const RECT* rect, HWND parent) {
  // Class names are compared exactly and case-sensitively, so "Edit" would not get the edge.
  const bool edged = strcmp(className, "edit") == 0 || strcmp(className, "UI_POPUP_MENU") == 0;
  HWND wnd = CreateWindowExA(edged ? WS_EX_CLIENTEDGE | WS_EX_TRANSPARENT : WS_EX_TRANSPARENT, className, caption,
                             style, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, parent,
                             nullptr, g_resInstance, nullptr);
  // The window is shown even when the style lacks WS_VISIBLE, so a plain WS_CHILD control still
  // appears.
  if (wnd) ShowWindow(wnd, SW_SHOW);
  return wnd;
}

// Returns -1 for an id that no system button uses.
int UI_SystemButtonKind(int id) {
  for (const SystemButtonSpec& spec : kSystemButtons)
    if (spec.id == id) return spec.kind;
  return -1;
}

// Each control gets the id base plus its index in its group, e.g. buttons[7] gets kIdButtons + 7.
// It must run after the creators, since it skips null handles.
void UI_AssignControlIds(UIHandleBlock* block) {
  // The system buttons keep the control ids they are made with.
  auto assign = [](HWND wnd, int id) {
    // GWL_ID reads 0 for a child made without an id. Only such windows are given one, so ids
    // passed as HMENU at creation are never overwritten.
    if (wnd && !GetWindowLongA(wnd, GWL_ID)) SetWindowLongA(wnd, GWL_ID, id);
  };
  auto group = [&](ControlEntry* entries, int count, int base) {
    for (int i = 0; i < count; ++i) assign(entries[i].wnd, base + i);
  };
  // The counts here are the group sizes this code relies on; each must not exceed the length of
  // its array in the block.
  group(block->buttons, 100, kIdButtons);
  group(block->menuButtons, 14, kIdMenuButtons);
  group(block->pageButtons, 4, kIdPageButtons);
  group(block->toggles, 5, kIdToggles);
  group(block->checkBoxes, 3, kIdCheckBoxes);
  group(block->tools, 9, kIdTools);
  group(block->texts, 44, kIdTexts);
  // Sliders and their edits take ids from two separate ranges, both indexed by the quick-edit
  // slot.
  for (int i = 0; i < 3; ++i) {
    assign(block->quickEdits[i].slider, kIdSliders + i);
    assign(block->quickEdits[i].edit, kIdQuickEdits + i);
  }
  assign(block->preview, kIdPreview);
  assign(block->previewContainer, kIdPreviewContainer);
  assign(block->xRuler, kIdXRuler);
  assign(block->yRuler, kIdYRuler);
  assign(block->magnifier, kIdMagnifier);
}

// Runs the creators in order and returns 0 at the first one that fails, leaving the controls
// already made in place. It then sets the first visibility, loads settings and brings the controls
// in line with them, returning 1.
int UI_CreateControls(HINSTANCE instance, UIHandleBlock* block) {
  if (!UI_CreateMenuButtons(instance, block)) return 0;
  if (!UI_CreateQuickEdits(instance, block)) return 0;
  if (!UI_CreateButtons(instance, block)) return 0;
  if (!UI_CreateTools(instance, block)) return 0;
  if (!UI_CreateTexts(instance, block)) return 0;

  ControlEntry* b = block->buttons;
  // Of the zoom controls, tool 8 and the zoom-in look-alike start hidden, while the zoom-out
  // look-alike is shown.
  Show(block->tools[8].wnd, false);
  Show(b[kButtonZoomInLookAlike].wnd, false);
  Show(b[kButtonZoomOutLookAlike].wnd, true);
  Show(block->menuButtons[3 + 5].wnd, false);
  // In line art the look-alike scale buttons show in place of the plain pair; otherwise the plain
  // pair shows.
  const bool lineArt = UI_IsLineArt();
  Show(b[kButtonScaleDown].wnd, !lineArt);
  Show(b[kButtonScaleUp].wnd, !lineArt);
  Show(b[kButtonScaleDownLookAlike].wnd, lineArt);
  Show(b[kButtonScaleUpLookAlike].wnd, lineArt);

  // Loads preset 1 when g_lastSettingsCurrent is set, else preset 0.
  Cfg_LoadPreset(&g_settings, g_lastSettingsCurrent ? 1 : 0);
  // The zoom value is read and written back unchanged through UIValue_Set, so whatever UIValue_Set
  // does for kValZoomPercent runs with the stored value.
  int zoom = ValueInt(kValZoomPercent);
  UIValue_Set(kValZoomPercent, &zoom);
  // A left press and release at (1, 1) are sent to the frame tool, so the tool's own handling of a
  // click runs rather than its state being set directly; nothing happens if it was not created.
  if (HWND frameTool = block->tools[0].wnd) {
    SendMessageA(frameTool, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
    SendMessageA(frameTool, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
  }
  // These steps run after the settings load and the frame tool click above, so they work on the
  // loaded values.
  UI_RefreshControls();
  Job_FitFrameToSource(0);
  UI_UpdateLensResolutionItems();

  // The quick-edit sliders and edits are shown at creation by UI_CreateControl, so all three pairs
  // are hidden here afterwards.
  for (QuickEditEntry& q : block->quickEdits) {
    Show(q.slider, false);
    Show(q.edit, false);
  }
  const int hiddenButtons[] = {kButtonMaster,         kButtonRed,           kButtonGreen,
                               kButtonBlue,           kButtonBlueLookAlike, kButtonRedLookAlike,
                               kButtonGreenLookAlike, kButtonAdvanced,      kButtonLookAlike,
                               kButtonVFlipOff,       kButtonVFlipOn,       kButtonHFlipOff,
                               kButtonHFlipOn,        kButtonAboutPicture,  kButtonWeb};
  for (int kind : hiddenButtons) Show(b[kind].wnd, false);
  // Kinds of text controls to hide; each must have a row in kTexts for its handle to be set here.
  const int hiddenTexts[] = {15, 16, 17, 21, 22, 23, 24, 25, 26, 27, 28, 32, 34, 35, 36, 37, 38, 39, 43};
  for (int kind : hiddenTexts) Show(block->texts[kind].wnd, false);
  Show(block->menuButtons[3 + 4].wnd, false);  // filter
  Show(block->menuButtons[3 + 8].wnd, false);  // flip and rotation
  Show(block->toggles[1].wnd, false);          // invert
  return 1;
}

// Each slider is 168 by 15 at x 317. Its edit is 38 by 22 and sits just above the slider's right
// end: for slot 0 the slider spans 317..485 at y 210, so the edit goes at x 447, y 188.
int UI_CreateQuickEdits(HINSTANCE, UIHandleBlock* block) {
  struct Spec {
    int y;
    int leftBitmap, rightBitmap;
    int help, context;
  };
  const Spec specs[3] = {{210, 861, 862, kTxtTipScrollHighlight, 2000},
                         {255, 861, 862, kTxtTipScrollShadow, 2010},
                         {300, 862, 861, kTxtTipScrollGamma, 2020}};
  const bool lineArt = UI_IsLineArt();
  for (int kind = 0; kind < 3; ++kind) {
    QuickEditEntry& q = block->quickEdits[kind];
    Win_SetRectFromSize(&q.sliderRect, 317, specs[kind].y, 168, 15);
    // Made in the main window, not the preview container.
    q.slider = UI_CreateControl("UI_SCROLL", "", WS_CHILD, &q.sliderRect, block->mainWnd);
    RECT editRect;
    Win_SetRectFromSize(&editRect, q.sliderRect.right - 38, q.sliderRect.top - 22, 38, 22);
    q.edit = UI_CreateControl("edit", "", WS_CHILD | WS_VISIBLE | WS_BORDER, &editRect, block->mainWnd);
    if (q.edit) SetUIFont(q.edit, block);
    // When the slider fails, the rest of the slot is skipped, so its edit keeps an empty text.
    if (!q.slider) continue;
    // The two bitmaps go in kLongExtra and kLongState; the third slot lists them in the opposite
    // order to the first two.
    SetWindowLongA(q.slider, kLongExtra, specs[kind].leftBitmap);
    SetWindowLongA(q.slider, kLongState, specs[kind].rightBitmap);
    SetControlLongs(q.slider, specs[kind].help, specs[kind].context, kActQuickAdjust, kind);
    // Defaults: slot 0 runs 1..255 at 255, slot 1 runs 0..254 at 0, and slot 2 runs 10..1000 at
    // 100.
    int min = 1, max = 255, value = 255;
    // In line art the first slider is the brightness, -2..2: the range its
    // typed value and the mode switch use too.
    if (kind == 0 && lineArt) min = -2, max = 2, value = 0;
    if (kind == 1) min = 0, max = 254, value = 0;
    // Slot 2 holds its value times 100, so 100 is shown as "1.00" and the range 10..1000 covers
    // 0.10 to 10.00.
    if (kind == 2) min = 10, max = 1000, value = 100;
    Ctl_SetRange(q.slider, min, max, 1);
    Ctl_SetValue(q.slider, value, 1);
    char text[32];
    if (kind == 2)
      snprintf(text, sizeof text, "%.2f", value / 100.0);
    else
      snprintf(text, sizeof text, "%d", value);
    if (q.edit) SetWindowTextA(q.edit, text);
  }
  return 1;
}

// Makes the system buttons, then the custom push buttons from kPushButtons, then the page, toggle
// and check-box controls.
int UI_CreateButtons(HINSTANCE instance, UIHandleBlock* block) {
  char caption[128];
  for (const SystemButtonSpec& spec : kSystemButtons) {
    ControlEntry& e = block->buttons[spec.kind];
    SetRect4(&e.rect, spec.rect);
    // Cleared first so the button gets an empty caption if Loc_GetString writes nothing.
    caption[0] = 0;
    Loc_GetString(spec.caption, caption, sizeof caption);
    // The id goes through HMENU, which is how UI_AssignControlIds later tells these buttons apart
    // and leaves them alone.
    e.wnd = CreateWindowExA(spec.exStyle, "button", caption, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, e.rect.left,
                            e.rect.top, e.rect.right - e.rect.left, e.rect.bottom - e.rect.top, block->mainWnd,
                            reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(spec.id)), instance, nullptr);
    if (e.wnd) SetUIFont(e.wnd, block);
  }

  // The stored channel is compared with each button kind below.
  const int channel = ValueInt(kValChannel);
  for (const PushSpec& spec : kPushButtons) {
    ControlEntry& e = block->buttons[spec.kind];
    SetRect4(&e.rect, spec.rect);
    e.wnd = UI_CreateControl("UI_PUSH_BUTTON", "", WS_CHILD, &e.rect, ParentWindow(block, spec.parent));
    if (!e.wnd) continue;
    SetControlLongs(e.wnd, spec.help, spec.context, kActButton, spec.kind);
    // SetClassLongA writes to the class, which every UI_PUSH_BUTTON window shares, so this resets
    // kClassPressed to 0 for all of them on each pass.
    SetClassLongA(e.wnd, kClassPressed, 0);
    // Only the button whose kind equals the stored channel, and only inside the Master..Blue
    // range, starts with state 1 and is stored as the class's kClassPartner. For example, a
    // channel of kButtonRed marks the red button, while the look-alike channel buttons are never
    // marked.
    if (spec.kind == channel && channel >= kButtonMaster && channel <= kButtonBlue) {
      SetWindowLongA(e.wnd, kLongState, 1);
      SetClassLongA(e.wnd, kClassPartner, static_cast<LONG>(reinterpret_cast<ULONG_PTR>(e.wnd)));
    }
  }

  // One row per page, toggle or check-box control, with a pointer to the block entry that receives
  // it.
  struct BitmapSpec {
    ControlEntry* entry;
    const char* cls;
    const char* caption;
    int rect[4];
    int state, extra, extra2;
    int help, context, type, kind;
  };
  const BitmapSpec specs[] = {
      {&block->pageButtons[0],
       "UI_BMP_BUTTON",
       "Level Adjustment",
       {0, 0, 0, 0},
       0,
       816,
       0,
       kTxtTipToolLevel,
       5070,
       kActPage,
       0},
      {&block->pageButtons[1],
       "UI_BMP_BUTTON",
       "Tonal Map",
       {0, 0, 0, 0},
       0,
       817,
       0,
       kTxtTipToolCurve,
       5080,
       kActPage,
       1},
      {&block->toggles[0],
       "UI_TOG_BUTTON",
       "Flip and Rotation",
       {0, 0, 0, 0},
       0,
       8,
       833,
       kTxtTipToolFlipRotate,
       5110,
       kActToggle,
       0},
      {&block->toggles[1], "UI_TOG_BUTTON", "", {297, 305, 22, 22}, 0, 2, 831, kTxtTipToolInvert, 5120, kActToggle, 1},
      {&block->checkBoxes[0], "UI_CHECK", "", {0, 0, 0, 0}, 0, 0, 0, kTxtTipCheckAutoAdjust, 3020, kActCheck, 0},
  };
  // All of these are made in the main window.
  for (const BitmapSpec& spec : specs) {
    ControlEntry& e = *spec.entry;
    SetRect4(&e.rect, spec.rect);
    e.wnd = UI_CreateControl(spec.cls, spec.caption, WS_CHILD, &e.rect, block->mainWnd);
    if (!e.wnd) continue;
    SetControlLongs(e.wnd, spec.help, spec.context, spec.type, spec.kind);
    SetWindowLongA(e.wnd, kLongState, spec.state);
    // Check boxes get no kLongExtra, and only toggles get kLongExtra2.
    if (spec.type != kActCheck) SetWindowLongA(e.wnd, kLongExtra, spec.extra);
    if (spec.type == kActToggle) SetWindowLongA(e.wnd, kLongExtra2, spec.extra2);
  }
  return 1;
}

// Each row's kind picks both the tools slot and the action kind the tool reports.
int UI_CreateTools(HINSTANCE, UIHandleBlock* block) {
  for (const ToolSpec& spec : kTools) {
    ControlEntry& e = block->tools[spec.kind];
    SetRect4(&e.rect, spec.rect);
    e.wnd = UI_CreateControl("UI_TOOL", spec.caption, WS_CHILD, &e.rect, ParentWindow(block, spec.parent));
    if (!e.wnd) continue;
    SetControlLongs(e.wnd, spec.help, spec.context, kActTool, spec.kind);
    SetWindowLongA(e.wnd, kLongExtra, spec.bitmap);
    // Only the frame tool (kind 0) starts with state 1.
    SetWindowLongA(e.wnd, kLongState, spec.kind == 0 ? 1 : 0);
  }
  return 1;
}

// Custom UI_TEXT rows go through UI_CreateControl and get the control longs. Static and group-box
// rows are made directly with the caller's instance and get only the font.
int UI_CreateTexts(HINSTANCE instance, UIHandleBlock* block) {
  char version[64] = "";
  // The version falls back to "1.0.0" when the profile file has no entry; only kind 43 uses it.
  GetPrivateProfileStringA("ZENTRO DRIVER", "Driver Version", "1.0.0", version, sizeof version, "Zentro.ini");
  for (const TextSpec& spec : kTexts) {
    // Each caption holds at most 63 characters; text past that is cut off by the bounded appends
    // below.
    char caption[64] = "";
    if (spec.caption) Loc_GetString(spec.caption, caption, sizeof caption);
    // The bound leaves room for the terminator after whatever Loc_GetString already wrote.
    if (spec.fixed) strncat(caption, spec.fixed, sizeof caption - strlen(caption) - 1);
    // Kind 43 gets two spaces and the version appended after its label.
    if (spec.kind == 43) {
      strncat(caption, "  ", sizeof caption - strlen(caption) - 1);
      strncat(caption, version, sizeof caption - strlen(caption) - 1);
    }
    ControlEntry& e = block->texts[spec.kind];
    SetRect4(&e.rect, spec.rect);
    if (spec.cls == kUIText) {
      e.wnd = UI_CreateControl("UI_TEXT", caption, WS_CHILD, &e.rect, block->mainWnd);
      if (!e.wnd) continue;
      SetControlLongs(e.wnd, spec.help, spec.context, kActText, spec.kind);
      // Disabled UI_TEXT labels are the section captions beside the popups and sliders.
      if (spec.disabled) EnableWindow(e.wnd, FALSE);
    } else {
      // Group boxes use the "button" class with BS_GROUPBOX, and the rest use "static" with
      // SS_LEFT. These windows get no control id here, so UI_AssignControlIds numbers them.
      const DWORD style = WS_CHILD | WS_VISIBLE | (spec.cls == kGroupBox ? BS_GROUPBOX : SS_LEFT);
      e.wnd = CreateWindowExA(0, spec.cls == kGroupBox ? "button" : "static", caption, style, e.rect.left, e.rect.top,
                              e.rect.right - e.rect.left, e.rect.bottom - e.rect.top, block->mainWnd, nullptr, instance,
                              nullptr);
      if (e.wnd) SetUIFont(e.wnd, block);
    }
  }
  return 1;
}
