// The end of a transfer as the user interface sees it, and the resolution
// rule of whole-image passes.
#include <initializer_list>

#include "dev_command.h"
#include "records.h"
#include "util_timers.h"
#include "xfer_run.h"
#include "dev/dev_scanner.h"
#include "window_seam.h"

void Xfer_EndTransferUI(void) {
  for (int button : {kButtonPrescan, kButtonScan})
    if (g_uiHandles.buttons[button].wnd) EnableWindow(g_uiHandles.buttons[button].wnd, TRUE);
  UI_SetBusy(0);
  if (g_uiHandles.preview) SendMessageA(g_uiHandles.preview, UIM_MARQUEE_ON, 0, 0);
  g_scanner.devStatus.transferEnded = 1;
}

int Xfer_ReduceResolution(int dpi) {
  if (dpi <= 400) return dpi;
  static const int kSteps[][2] = {{300, 600}, {400, 800}, {500, 500}, {700, 700}, {1100, 550}, {1300, 650}};
  for (const auto& step : kSteps)
    if (dpi % step[0] == 0) return step[1];
  return dpi / 2;
}
