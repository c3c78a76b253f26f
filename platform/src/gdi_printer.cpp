// Printer DCs.
#include "gdi_printer.h"

namespace wh::gdi {

int PrinterCaps(const PrinterJob& job, int index) { return 0; }
void PrinterClose(Dc& dc) {}
void PrinterDraw(Dc& dc, WH_PRN_OP& op) {}

}  // namespace wh::gdi
