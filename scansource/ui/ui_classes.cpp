// The scan window's window classes.
#include <string.h>

#include "window_seam.h"
#include "ui_procs.h"
#include "ui_windows.h"

// Manual tone values per channel (indexes 0 to 3), filled by SetManualToneDefaults once every
// class is registered.
int g_manualHighlight[4];
int g_manualShadow[4];
int g_manualGamma[4];

namespace {

enum Look { kArrow, kHand, kSlide };

// One window class. classBytes and windowBytes become cbClsExtra and cbWndExtra, `icon` selects
// the module's icon resource 700, and `cursor` picks one of the three cursors loaded in
// UI_RegisterClasses.
struct ClassSpec {
  const char* name;
  WNDPROC proc;
  UINT style;
  int classBytes;
  int windowBytes;
  bool icon;
  Look cursor;
  bool whiteBackground;
};

// Every class here repaints fully when resized. The preview-type classes also receive
// double-clicks.
constexpr UINT kSize = CS_HREDRAW | CS_VREDRAW;
constexpr UINT kPreview = CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS;

const ClassSpec kClasses[] = {
    {"UI_MAIN_WND", UI_MainWndProc, kSize, 0, 16, true, kArrow, false},
    {"UI_PREVIEW", Pvw_WndProc, kPreview, 20, 20, false, kArrow, false},
    {"UI_DUMMY_PREV", Pvw_ContainerWndProc, kPreview, 20, 16, true, kArrow, false},
    {"UI_JOB_LIST", JobList_WndProc, kPreview, 20, 16, false, kArrow, false},
    {"UI_X_RULER", Rul_XWndProc, kSize, 0, 16, false, kArrow, false},
    {"UI_Y_RULER", Rul_YWndProc, kSize, 0, 16, false, kArrow, false},
    {"UI_MICRO_WND", Pvw_MicroWndProc, kSize, 0, 16, false, kArrow, true},
    {"UI_HELP_WND", UI_HelpWndProc, kSize, 0, 16, false, kArrow, true},
    {"UI_SCROLL", Ctl_ScrollWndProc, CS_DBLCLKS, 8, 40, false, kSlide, false},
    {"UI_PUSH_BUTTON", Ctl_ButtonWndProc, CS_DBLCLKS, 8, 20, false, kHand, false},
    {"UI_RADIO", Ctl_ButtonWndProc, CS_DBLCLKS, 8, 28, false, kHand, false},
    {"UI_CHECK", Ctl_ButtonWndProc, CS_DBLCLKS, 8, 28, false, kHand, false},
    {"UI_BMP_BUTTON", Ctl_ButtonWndProc, CS_DBLCLKS, 8, 36, false, kHand, false},
    {"UI_ICON_BUTTON", Ctl_ButtonWndProc, CS_DBLCLKS, 4, 28, false, kHand, false},
    {"UI_TOG_BUTTON", Ctl_ButtonWndProc, CS_DBLCLKS, 4, 28, false, kHand, false},
    {"UI_TOOL", Ctl_ToolWndProc, CS_DBLCLKS, 4, 24, false, kHand, false},
    {"UI_TEXT", Ctl_TextWndProc, CS_DBLCLKS, 0, 16, false, kArrow, false},
    {"UI_MENU", Ctl_MenuWndProc, CS_DBLCLKS, 0, 20, false, kArrow, false},
    {"UI_POPUP_MENU", Ctl_PopupMenuWndProc, CS_DBLCLKS, 0, 28, false, kArrow, false},
};

void SetManualToneDefaults(void) {
  const bool qualityGammas = Dev_Caps().probeBits & QX_PROBE_QUALITY_GAMMAS;
  // Highlight 255 and shadow 0 for all four channels. Gamma of entry 0 is always 150. Entries 1 to
  // 3 are 120, 105 and 90 when the device reports the probe bit, and 100 each without it.
  for (int c = 0; c < 4; ++c) {
    g_manualHighlight[c] = 255;
    g_manualShadow[c] = 0;
  }
  g_manualGamma[0] = 150;
  g_manualGamma[1] = qualityGammas ? 120 : 100;
  g_manualGamma[2] = qualityGammas ? 105 : 100;
  g_manualGamma[3] = qualityGammas ? 90 : 100;
}

}  // namespace

int UI_RegisterClasses(HINSTANCE instance) {
  // The three cursors are loaded once and shared by every class that names them.
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR hand = LoadCursorA(instance, MAKEINTRESOURCEA(750));
  const HCURSOR slide = LoadCursorA(instance, MAKEINTRESOURCEA(751));
  for (const ClassSpec& spec : kClasses) {
    WNDCLASSA wc{};
    wc.style = spec.style;
    wc.lpfnWndProc = spec.proc;
    wc.cbClsExtra = spec.classBytes;
    wc.cbWndExtra = spec.windowBytes;
    wc.hInstance = instance;
    wc.hIcon = spec.icon ? LoadIconA(instance, MAKEINTRESOURCEA(700)) : nullptr;
    wc.hCursor = spec.cursor == kHand ? hand : spec.cursor == kSlide ? slide : arrow;
    wc.hbrBackground = spec.whiteBackground ? static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)) : nullptr;
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = spec.name;
    // Registration stops at the first failure and returns 0. Classes registered before it stay
    // registered, and the tone defaults are not set.
    if (!RegisterClassA(&wc)) return 0;
  }
  SetManualToneDefaults();
  return 1;
}

int UI_UnregisterClasses(HINSTANCE instance) {
  // Returns 1 whatever UnregisterClassA reports for each class.
  for (const ClassSpec& spec : kClasses) UnregisterClassA(spec.name, instance);
  return 1;
}
