// Value, range and stepping of the scan window's custom sliders and of
// scroll-bar controls. The sliders keep value, minimum and maximum in their
// window longs 32, 28 and 24.
#pragma once

#include "winhost/win32.h"

enum { kCtlLongMax = 24, kCtlLongMin = 28, kCtlLongValue = 32 };

// Step kinds (the low 16 bits of a step; kinds 4 and 5 carry the new value in
// the high 16 bits).
enum {
  kStepDown,
  kStepUp,
  kStepDownFive,
  kStepUpFive,
  kStepToValue,
  kStepDragTo,
  kStepToMin,
  kStepToMax,
};

int Ctl_GetValue(HWND control);
void Ctl_GetRange(HWND control, int* min, int* max);
void Ctl_SetRange(HWND control, int min, int max, int repaint);
int Ctl_SetValue(HWND control, int value, int repaint);
int Ctl_TrackSliderClick(HWND control, int x, int y, int dragging);
int Ctl_StepSliderValue(int* value, int min, int max, int step, HWND slider);
// Steps the position of a scroll-bar control (SB_CTL) within its range as
// Ctl_StepSliderValue steps a slider, sets it with redrawing and returns it.
int Ctl_StepScrollBar(HWND bar, int step);
