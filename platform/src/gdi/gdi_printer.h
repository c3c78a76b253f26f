// Printer and information DCs: the registered printer device and its jobs.
#pragma once

#include "gdi_objects.h"

namespace wh::gdi {

struct PrinterJob {
  WH_PRN_DEVICE device{};
  void* context = nullptr;
  WH_PRN_CAPS caps{};
  bool info = false;  // CreateIC: no drawing, no documents
  int docState = 0;   // 0 none, 1 document started, 2 page started
  bool closed = false;
};

int PrinterCaps(const PrinterJob& job, int index);
void PrinterClose(Dc& dc);
// Hands a recorded operation to the device (only inside a page).
void PrinterDraw(Dc& dc, WH_PRN_OP& op);

}  // namespace wh::gdi
