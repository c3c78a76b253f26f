// Text fit: whether the texts of a window's controls fit their controls in
// the controls' own fonts, as a person reading the window needs them to.
#pragma once

#include <string>
#include <vector>

#include "winhost/win32.h"

namespace whtest {

// Walks every visible window under `top` (top included) and answers one line
// per text that does not fit, naming `where`, the control's id and its text:
// static texts, push buttons, check boxes, radio buttons and group box
// captions measured with the control's WM_GETFONT font ('&' marks left out)
// against the room their control gives them (a push button's frame, the box
// of a check box or radio button, the inset of a group box caption), tab
// captions against their tabs, and texts that run under a sibling control
// above them that paints its whole window (the system's controls and the
// classes named in `opaque`).
// A window class of the program's own that draws its window text itself: in
// `font`, by DrawText's `format` in its client area.
struct DrawnText {
  std::string cls;
  HFONT font;
  UINT format;
};
std::vector<std::string> TextFitFaults(HWND top, const std::string& where, const std::vector<std::string>& opaque = {},
                                       const std::vector<DrawnText>& drawn = {});

}  // namespace whtest
