// Printer and information DCs: CreateDC / CreateIC through the registered
// printer device, its capabilities, documents and pages, and the recorded
// drawing operations handed to it.
#include <algorithm>
#include <cstring>

#include "gdi_printer.h"

namespace wh::gdi {

namespace {
std::optional<WH_PRN_DEVICE>& Registered() {
  // The registered device table is stored as a copy. Like Screen, it is allocated once and never
  // freed.
  static auto* d = new std::optional<WH_PRN_DEVICE>();
  return *d;
}
std::shared_ptr<Surface>& Screen() {
  static auto* s = new std::shared_ptr<Surface>();
  return *s;
}
}  // namespace

// Sets the surface that display DCs draw on. Until one is set, each display DC gets a newly
// created surface.
void SetScreenSurface(std::shared_ptr<Surface> screen) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  Screen() = std::move(screen);
}

int PrinterCaps(const PrinterJob& job, int index) {
  const WH_PRN_CAPS& c = job.caps;
  // Converts device units to millimetres as units*254/(dpi*10). For example, 4800 dots at 600 dpi
  // gives 4800*254/6000 = 203 mm, and a dpi of 0 gives 0.
  auto mm = [](int units, int dpi) { return dpi > 0 ? (int)((long long)units * 254 / (dpi * 10LL)) : 0; };
  switch (index) {
    case DRIVERVERSION: return 0x0400;
    case TECHNOLOGY: return DT_RASPRINTER;
    case HORZSIZE: return mm(c.horzRes, c.dpiX);
    case VERTSIZE: return mm(c.vertRes, c.dpiY);
    case HORZRES: return c.horzRes;
    case VERTRES: return c.vertRes;
    case BITSPIXEL: return c.bitsPixel;
    case PLANES: return 1;
    case NUMBRUSHES:
    case NUMPENS: return -1;
    // Only a 1-bit device reports a colour count, 2; every other depth reports -1.
    case NUMCOLORS: return c.bitsPixel == 1 ? 2 : -1;
    case RASTERCAPS: return RC_BITBLT | RC_DI_BITMAP | RC_STRETCHBLT | RC_STRETCHDIB;
    case ASPECTX:
    case ASPECTY: return 100;
    case ASPECTXY: return 141;
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    case PHYSICALWIDTH: return c.physWidth;
    case PHYSICALHEIGHT: return c.physHeight;
    case PHYSICALOFFSETX: return c.offsetX;
    case PHYSICALOFFSETY: return c.offsetY;
    case COLORRES: return c.bitsPixel == 1 ? 1 : 24;
    default: return 0;
  }
}

void PrinterClose(Dc& dc) {
  PrinterJob& job = *dc.printer;
  // The closed flag makes a second call do nothing, and JobOf rejects this DC from then on.
  if (job.closed) return;
  job.closed = true;
  // A DC deleted in the middle of a document abandons it.
  if (job.docState != 0 && job.device.abortDoc) job.device.abortDoc(job.context);
  job.docState = 0;
  if (job.device.close) job.device.close(job.context);
}

void PrinterDraw(Dc& dc, WH_PRN_OP& op) {
  PrinterJob* job = dc.printer.get();
  // Operations on information DCs, or outside a StartPage/EndPage pair, are dropped. A clipped op
  // carries only the clip region's bounding box.
  if (!job || job->info || job->docState != 2 || !job->device.draw) return;
  if (dc.st.clip) {
    op.clipped = TRUE;
    op.clip = dc.st.clip->Box();
  }
  job->device.draw(job->context, &op);
}

}  // namespace wh::gdi

using namespace wh::gdi;
using wh::ProfileInt;

// kernel.h does not carry the spooler's error codes.
#ifndef ERROR_INVALID_PRINTER_NAME
#define ERROR_INVALID_PRINTER_NAME 1801L
#endif

static std::u16string W(LPCSTR s) { return s ? wh::ToWide(s) : std::u16string(); }
static std::u16string W(LPCWSTR s) { return s ? std::u16string(s, wh::WLen(s)) : std::u16string(); }

static bool IsDisplay(const std::u16string& s) {
  std::u16string u;
  // The comparison is case-insensitive for ASCII letters only.
  for (char16_t c : s) u += (c >= 'a' && c <= 'z') ? (char16_t)(c - 32) : c;
  return u == u"DISPLAY";
}

static HDC Create(const std::u16string& driver, const std::u16string& device, const std::u16string& port,
                  const void* devMode, LPCWSTR portPtr, bool info) {
  // A DISPLAY driver, or a DISPLAY device with no driver, gives a DC on the screen surface. This
  // path skips the fault hook and the printer device.
  if (IsDisplay(driver) || (driver.empty() && IsDisplay(device))) {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    std::shared_ptr<Surface> screen = Screen();
    if (!screen)
      screen = SurfaceCreate((int)ProfileInt("screenwidth", 1024), (int)ProfileInt("screenheight", 768), 0xFFFFFF);
    return CreateSurfaceDC(screen, POINT{0, 0}, std::nullopt);
  }
  if (WhFault_Check(info ? "CreateIC" : "CreateDC")) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return nullptr;
  }
  WH_PRN_DEVICE dev;
  {
    std::lock_guard<std::recursive_mutex> lock(Lock());
    if (!Registered() || !Registered()->open) {
      SetLastError(ERROR_INVALID_PRINTER_NAME);
      return nullptr;
    }
    // The device table is copied under the lock, so a later registration does not affect a job
    // that is being opened.
    dev = *Registered();
  }
  auto job = std::make_shared<PrinterJob>();
  job->device = dev;
  job->info = info;
  // The device is called without the GDI lock: it may call back into GDI.
  if (!dev.open(driver.c_str(), device.c_str(), portPtr ? port.c_str() : nullptr, devMode, &job->caps, &job->context))
    return nullptr;
  // Missing printable sizes are derived from the physical size minus a margin on both sides: 5100
  // wide with offset 150 gives 4800.
  if (job->caps.horzRes <= 0) job->caps.horzRes = job->caps.physWidth - 2 * job->caps.offsetX;
  if (job->caps.vertRes <= 0) job->caps.vertRes = job->caps.physHeight - 2 * job->caps.offsetY;
  if (job->caps.bitsPixel <= 0) job->caps.bitsPixel = 24;
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = std::make_shared<Dc>();
  dc->type = info ? Dc::Type::Info : Dc::Type::Printer;
  SetDefaults(*dc);
  dc->printer = job;
  return (HDC)AddObject(dc);
}

static std::shared_ptr<PrinterJob> JobOf(HDC h) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  auto dc = FindDc(h);
  // Information DCs and closed jobs cannot hold documents, so every document call treats them as
  // invalid.
  if (!dc || !dc->printer || dc->printer->info || dc->printer->closed) return nullptr;
  return dc->printer;
}

static int StartDocImpl(HDC h, const std::u16string& name, const std::u16string& output, bool hasOutput) {
  auto job = JobOf(h);
  if (!job) {
    SetLastError(ERROR_INVALID_HANDLE);
    return SP_ERROR;
  }
  // A second StartDoc before EndDoc fails. Without a startDoc callback the call fails as well, and
  // only a positive id starts the document.
  if (job->docState != 0 || WhFault_Check("StartDoc")) return SP_ERROR;
  int id = job->device.startDoc ? job->device.startDoc(job->context, name.c_str(), hasOutput ? output.c_str() : nullptr)
                                : SP_ERROR;
  if (id > 0) job->docState = 1;
  return id;
}

WH_BEGIN_C

WH_EXPORT void WINAPI WhGdi_RegisterPrinterDevice(const WH_PRN_DEVICE* device) {
  std::lock_guard<std::recursive_mutex> lock(Lock());
  if (device)
    Registered() = *device;
  else
    Registered().reset();
}

WH_EXPORT HDC WINAPI CreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR port, const void* devMode) {
  return Create(W(driver), W(device), W(port), devMode, port, false);
}

WH_EXPORT HDC WINAPI CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devMode) {
  std::u16string p = W(port);
  // The ANSI port is widened, but a null port stays null through portPtr, so the device can tell
  // an absent port from an empty one.
  return Create(W(driver), W(device), p, devMode, port ? p.c_str() : nullptr, false);
}

WH_EXPORT HDC WINAPI CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devMode) {
  std::u16string p = W(port);
  return Create(W(driver), W(device), p, devMode, port ? p.c_str() : nullptr, true);
}

WH_EXPORT int WINAPI StartDocW(HDC h, const DOCINFOW* info) {
  if (!info) return SP_ERROR;
  return StartDocImpl(h, W(info->lpszDocName), W(info->lpszOutput), info->lpszOutput != nullptr);
}

WH_EXPORT int WINAPI StartDocA(HDC h, const DOCINFOA* info) {
  if (!info) return SP_ERROR;
  return StartDocImpl(h, W(info->lpszDocName), W(info->lpszOutput), info->lpszOutput != nullptr);
}

WH_EXPORT int WINAPI StartPage(HDC h) {
  auto job = JobOf(h);
  if (!job || job->docState != 1) return SP_ERROR;
  // A missing callback counts as success (1); the page starts only on a positive result.
  int r = job->device.startPage ? job->device.startPage(job->context) : 1;
  if (r > 0) job->docState = 2;
  return r;
}

WH_EXPORT int WINAPI EndPage(HDC h) {
  auto job = JobOf(h);
  if (!job || job->docState != 2) return SP_ERROR;
  int r = job->device.endPage ? job->device.endPage(job->context) : 1;
  // The document returns to state 1 whatever endPage reports.
  job->docState = 1;
  return r;
}

WH_EXPORT int WINAPI EndDoc(HDC h) {
  auto job = JobOf(h);
  if (!job || job->docState == 0) return SP_ERROR;
  // An open page is ended before the document.
  if (job->docState == 2) EndPage(h);
  int r = job->device.endDoc ? job->device.endDoc(job->context) : 1;
  job->docState = 0;
  return r;
}

WH_EXPORT int WINAPI AbortDoc(HDC h) {
  auto job = JobOf(h);
  if (!job || job->docState == 0) return SP_ERROR;
  int r = job->device.abortDoc ? job->device.abortDoc(job->context) : 1;
  // The job is left without a document even when the callback reports failure.
  job->docState = 0;
  return r;
}

WH_END_C
