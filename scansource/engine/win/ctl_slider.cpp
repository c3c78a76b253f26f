/*
 * Keeps a slider's range and value in window longs of the control and turns clicks and step codes
 * into new values. Ctl_TrackSliderClick maps a click to a step code, Ctl_StepSliderValue computes
 * the stepped value, and Ctl_SetValue clamps it into the range and repaints the track before the
 * quick edit is updated. Ctl_StepScrollBar runs the same stepping on a standard scroll bar. When
 * the slider is one of the two quick-edit sliders, stepping keeps the current channel's highlight
 * above its shadow.
 */
#include "ctl_slider.h"

#include <math.h>

#include "engine_helpers.h"
#include "records.h"
#include "unit_codes.h"
#include "window_seam.h"

// The track between the two 15-pixel arrow ends.
static void RepaintTrack(HWND control) {
  RECT client;
  GetClientRect(control, &client);
  client.left += 15;
  client.right -= 15;
  Win_InvalidateRect(control, &client, TRUE);
}

int Ctl_GetValue(HWND control) { return GetWindowLongA(control, kCtlLongValue); }

void Ctl_GetRange(HWND control, int* min, int* max) {
  *min = GetWindowLongA(control, kCtlLongMin);
  *max = GetWindowLongA(control, kCtlLongMax);
}

void Ctl_SetRange(HWND control, int min, int max, int repaint) {
  SetWindowLongA(control, kCtlLongMin, min);
  SetWindowLongA(control, kCtlLongMax, max);
  if (repaint) RepaintTrack(control);
}

// Clamps into the stored range before storing, and returns the value held before, as
// SetWindowLongA gives it back.
int Ctl_SetValue(HWND control, int value, int repaint) {
  int min, max;
  Ctl_GetRange(control, &min, &max);
  if (value > max) value = max;
  if (value < min) value = min;
  const int old = SetWindowLongA(control, kCtlLongValue, value);
  if (repaint) RepaintTrack(control);
  return old;
}

int Ctl_TrackSliderClick(HWND control, int x, int y, int dragging) {
  RECT client;
  GetClientRect(control, &client);
  const POINT at{x, y};
  if (!PtInRect(&client, at)) return 0;
  int min, max;
  Ctl_GetRange(control, &min, &max);
  int value = Ctl_GetValue(control);
  const int width = client.right - client.left;
  // The track is the width less 44 pixels, with the thumb centre starting 21 pixels in. Example:
  // width 244, range 0 to 100 and value 50 give track 200 and thumb 50 * 200 / 100 + 21 = 121.
  const int track = width - 44;
  // A control without a range or without room for a track keeps its thumb at
  // the track's start instead of dividing by zero.
  const bool usable = max > min && track > 0;
  const int thumb = usable ? static_cast<int>(static_cast<long long>(value - min) * track / (max - min)) + 21 : 21;
  if (dragging) {
    // A drag maps x back onto the range, rounded: at x 121 in the example above, (121 - 21) * 100
    // / 200 = 50.
    int target = usable ? static_cast<int>(lround(static_cast<double>(x - 21) * (max - min) / track)) + min : min;
    if (target > max) target = max;
    if (target < min) target = min;
    Ctl_StepSliderValue(&value, min, max, MAKELONG(kStepDragTo, static_cast<WORD>(target)), control);
  } else if (x < thumb - 7) {
    Ctl_StepSliderValue(&value, min, max, x < 14 ? kStepDown : kStepDownFive, control);
  } else if (x > thumb + 7) {
    Ctl_StepSliderValue(&value, min, max, x >= width - 14 ? kStepUp : kStepUpFive, control);
  }
  Ctl_SetValue(control, value, 1);
  UI_UpdateQuickEdit(control);
  return 1;
}

int Ctl_StepSliderValue(int* value, int min, int max, int step, HWND slider) {
  const int kind = LOWORD(step);
  // Kinds above kStepToMax return 0 and leave *value untouched.
  if (kind > kStepToMax) return 0;
  // The high word is read as signed, so a target can be negative.
  const int given = static_cast<short>(HIWORD(step));
  // The highlight and shadow sliders are paired for the selected channel; in
  // line-art modes the first slider serves brightness and has no partner.
  const ScanJob* job = g_settings.currentJob;
  // Only current channels 3 to 6 have paired values, at indexes 0 to 3.
  const int channel = g_settings.currentChannel - 3;
  const bool paired = job && slider && channel >= 0 && channel < 4;
  const bool highlight = paired && slider == g_uiHandles.quickEdits[0].slider && !UI_IsLineArt();
  const bool shadow = paired && slider == g_uiHandles.quickEdits[1].slider;
  const int shadowValue = paired ? job->shadow[channel] : 0;
  const int highlightValue = paired ? job->highlight[channel] : 0;
  int v = *value;
  switch (kind) {
    case kStepDown:
    case kStepDownFive:
      v -= kind == kStepDown ? 1 : 5;
      if (v < min) v = min;
      // Example: with shadow 40, a highlight at 42 stepped down by 5 gives 37, which is raised to
      // 41.
      if (highlight && v <= shadowValue) v = shadowValue + 1;
      break;
    case kStepUp:
    case kStepUpFive:
      v += kind == kStepUp ? 1 : 5;
      if (v > max) v = max;
      if (shadow && v >= highlightValue) v = highlightValue - 1;
      break;
    case kStepToMin:
      v = min;
      // The highlight stays above the shadow, also when the shadow sits at
      // the minimum itself.
      if (highlight && shadowValue >= min) v = shadowValue + 1;
      break;
    case kStepToMax:
      v = max;
      if (shadow && highlightValue <= max) v = highlightValue - 1;
      break;
    default:  // kStepToValue, kStepDragTo
      v = given;
      if (highlight && v <= shadowValue) v = shadowValue + 1;
      if (shadow && v >= highlightValue) v = highlightValue - 1;
      break;
  }
  *value = v;
  return 1;
}

int Ctl_StepScrollBar(HWND bar, int step) {
  int min = 0, max = 0;
  GetScrollRange(bar, SB_CTL, &min, &max);
  int position = GetScrollPos(bar, SB_CTL);
  Ctl_StepSliderValue(&position, min, max, step, bar);
  SetScrollPos(bar, SB_CTL, position, TRUE);
  return position;
}
