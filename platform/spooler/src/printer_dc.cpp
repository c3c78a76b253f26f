// The printer device of the spooler: printer DCs on the printers of the
// printers file. The drawing of a document is handed to the rendering part
// of the printer's driver (its DriverPath DLL), which writes the job through
// a printer handle of the spooler, so that a DC's document is a job like any
// other and passes the driver's spool-side entries.
#include <cstring>
#include <string>
#include <vector>

#include "spooler.h"
#include "winhost/prnrender.h"

namespace spool {
namespace {

// Entries of the renderer DLL; Open refuses a DLL that lacks any of the seven.
struct Renderer {
  HMODULE module = nullptr;
  PFN_DrvRenderCaps caps = nullptr;
  PFN_DrvRenderStartDoc startDoc = nullptr;
  PFN_DrvRenderStartPage startPage = nullptr;
  PFN_DrvRenderDraw draw = nullptr;
  PFN_DrvRenderEndPage endPage = nullptr;
  PFN_DrvRenderEndDoc endDoc = nullptr;
  PFN_DrvRenderAbort abort = nullptr;
  bool complete() const { return caps && startDoc && startPage && draw && endPage && endDoc && abort; }
};

// One printer DC. handle is the spooler printer handle opened for the current document and render
// is the renderer's document context; both are null between documents. inPage is true between a
// successful StartPg and its EndPg.
struct PrinterDc {
  PrinterDef printer;
  Renderer renderer;
  std::vector<uint8_t> devMode;  // the caller's settings block, copied
  HANDLE handle = nullptr;
  void* render = nullptr;
  bool inPage = false;
};

// Reads the two little-endian header words at their offsets in the wide device mode: dmSize 220
// with dmDriverExtra 8 gives 228 bytes to copy.
size_t DevModeSize(const void* devMode) {
  // dmSize and dmDriverExtra of the public part (wide device mode).
  const auto* p = static_cast<const uint8_t*>(devMode);
  WORD size = static_cast<WORD>(p[68] | (p[69] << 8));
  WORD extra = static_cast<WORD>(p[70] | (p[71] << 8));
  return static_cast<size_t>(size) + extra;
}

// On success the caller owns *context until Close. Each failure returns before release, so the
// unique_ptr frees the DC, and a library already loaded is freed first.
BOOL WINAPI Open(const WCHAR*, const WCHAR* device, const WCHAR*, const void* devMode, WH_PRN_CAPS* caps,
                 void** context) {
  auto dc = std::make_unique<PrinterDc>();
  if (!device || !FindPrinter(Ansi(device), dc->printer)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  std::u16string path = Wide(dc->printer.driverPath);
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  Renderer& r = dc->renderer;
  r.module = module;
  r.caps = Entry<PFN_DrvRenderCaps>(module, "DrvRenderCaps");
  r.startDoc = Entry<PFN_DrvRenderStartDoc>(module, "DrvRenderStartDoc");
  r.startPage = Entry<PFN_DrvRenderStartPage>(module, "DrvRenderStartPage");
  r.draw = Entry<PFN_DrvRenderDraw>(module, "DrvRenderDraw");
  r.endPage = Entry<PFN_DrvRenderEndPage>(module, "DrvRenderEndPage");
  r.endDoc = Entry<PFN_DrvRenderEndDoc>(module, "DrvRenderEndDoc");
  r.abort = Entry<PFN_DrvRenderAbort>(module, "DrvRenderAbort");
  if (!r.complete()) {
    FreeLibrary(module);
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  // Copied so the caller's block may go away after Open; without a block the copy stays empty and
  // the renderer is passed null.
  if (devMode) {
    size_t size = DevModeSize(devMode);
    const auto* p = static_cast<const uint8_t*>(devMode);
    dc->devMode.assign(p, p + size);
  }
  if (!r.caps(dc->devMode.empty() ? nullptr : dc->devMode.data(), caps)) {
    FreeLibrary(module);
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *context = dc.release();
  return TRUE;
}

// A second document is refused while one is open on the DC. The renderer writes through the
// printer handle it is given, so the document runs through the driver's spool-side entries like
// any job.
int WINAPI StartDocument(void* context, const WCHAR* docName, const WCHAR* output) {
  auto* dc = static_cast<PrinterDc*>(context);
  if (dc->handle) return SP_ERROR;
  std::string name = dc->printer.name;
  if (!OpenPrinterA(name.data(), &dc->handle, nullptr)) return SP_ERROR;
  std::string doc = Ansi(docName), out = Ansi(output);
  DOC_INFO_1A info{};
  info.pDocName = doc.data();
  info.pOutputFile = out.empty() ? nullptr : out.data();
  info.pDatatype = const_cast<char*>("RAW");
  DWORD job = StartDocPrinterA(dc->handle, 1, reinterpret_cast<LPBYTE>(&info));
  // When the job started but the renderer refuses, the job is aborted before the handle is closed,
  // so no document stays open on the printer.
  if (job) dc->render = dc->renderer.startDoc(dc->handle, dc->devMode.empty() ? nullptr : dc->devMode.data());
  if (!job || !dc->render) {
    if (job) AbortPrinter(dc->handle);
    ClosePrinter(dc->handle);
    dc->handle = nullptr;
    return SP_ERROR;
  }
  return static_cast<int>(job);
}

// Pages do not nest; inPage becomes true only when the renderer starts the page.
int WINAPI StartPg(void* context) {
  auto* dc = static_cast<PrinterDc*>(context);
  if (!dc->render || dc->inPage) return SP_ERROR;
  dc->inPage = dc->renderer.startPage(dc->render) != FALSE;
  return dc->inPage ? 1 : SP_ERROR;
}

// Operations outside a page or a document are dropped without an error.
void WINAPI Draw(void* context, const WH_PRN_OP* op) {
  auto* dc = static_cast<PrinterDc*>(context);
  if (dc->render && dc->inPage) dc->renderer.draw(dc->render, op);
}

// inPage is cleared before the renderer's end, so a failed end still leaves the DC ready for the
// next page.
int WINAPI EndPg(void* context) {
  auto* dc = static_cast<PrinterDc*>(context);
  if (!dc->render || !dc->inPage) return SP_ERROR;
  dc->inPage = false;
  return dc->renderer.endPage(dc->render) ? 1 : SP_ERROR;
}

// Fails when either the renderer or EndDocPrinter fails, the latter when the job's output could
// not be written whole. The handle is closed in both cases, so the DC can start another document.
int WINAPI EndDocument(void* context) {
  auto* dc = static_cast<PrinterDc*>(context);
  if (!dc->render) return SP_ERROR;
  BOOL ok = dc->renderer.endDoc(dc->render);
  dc->render = nullptr;
  dc->inPage = false;
  if (!EndDocPrinter(dc->handle)) ok = FALSE;
  ClosePrinter(dc->handle);
  dc->handle = nullptr;
  return ok ? 1 : SP_ERROR;
}

// Answers 1 whenever a document was open, whatever the renderer and the spooler report.
int WINAPI AbortDocument(void* context) {
  auto* dc = static_cast<PrinterDc*>(context);
  if (!dc->render) return SP_ERROR;
  dc->renderer.abort(dc->render);
  dc->render = nullptr;
  dc->inPage = false;
  AbortPrinter(dc->handle);
  ClosePrinter(dc->handle);
  dc->handle = nullptr;
  return 1;
}

// An open document is aborted first, so its job does not stay open on the printer after the
// library is freed.
void WINAPI Close(void* context) {
  auto* dc = static_cast<PrinterDc*>(context);
  if (dc->render) AbortDocument(dc);
  FreeLibrary(dc->renderer.module);
  delete dc;
}

// The spooler library registers its printer device when it is loaded.
struct Registration {
  // Runs when the static object is constructed as the spooler library loads; the device's entries
  // are the functions of this file.
  Registration() {
    WH_PRN_DEVICE device{Open, StartDocument, StartPg, Draw, EndPg, EndDocument, AbortDocument, Close};
    WhGdi_RegisterPrinterDevice(&device);
  }
} g_registration;

}  // namespace
}  // namespace spool
