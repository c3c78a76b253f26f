// Jobs and documents. A job started on an application's printer handle runs
// through the driver's spool-side entries when it has them; the driver (or,
// without one, the job itself) writes to the port through the job's port
// handle, whose documents the recorder keeps.
#include <cerrno>

#include "packer.h"
#include "spooler.h"

namespace spool {
namespace {

DWORD g_nextJobId = 1;

bool ReadDocInfo(DWORD level, LPBYTE docInfo, bool wide, std::string& name, std::string& output,
                 std::string& datatype) {
  if (level != 1 || !docInfo) {
    SetLastError(level != 1 ? ERROR_INVALID_LEVEL : ERROR_INVALID_PARAMETER);
    return false;
  }
  if (wide) {
    auto* info = reinterpret_cast<DOC_INFO_1W*>(docInfo);
    name = Ansi(info->pDocName);
    output = Ansi(info->pOutputFile);
    datatype = Ansi(info->pDatatype);
  } else {
    auto* info = reinterpret_cast<DOC_INFO_1A*>(docInfo);
    name = info->pDocName ? info->pDocName : "";
    output = info->pOutputFile ? info->pOutputFile : "";
    datatype = info->pDatatype ? info->pDatatype : "";
  }
  if (!datatype.empty() && lstrcmpiA(datatype.c_str(), "RAW") != 0) {
    SetLastError(ERROR_INVALID_DATATYPE);
    return false;
  }
  return true;
}

// A new document on the driver's port handle, in the middle of a job.
DWORD StartPortDocument(Handle& port, const std::string& name, const std::string& output, const std::string& datatype) {
  if (port.document >= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (WhFault_Check("StartDocPrinter")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  DWORD id = NewJobId();
  port.job->docs.push_back({id, name, datatype.empty() ? "RAW" : datatype});
  port.document = BeginDocument(port.printer.name, id, name, datatype, output);
  return id;
}

DWORD StartJob(HANDLE printer, Handle& app, const std::string& name, const std::string& output,
               const std::string& datatype) {
  if (app.job) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const Driver* driver = nullptr;
  if (!app.printer.configFile.empty()) {
    driver = LoadDriver(app.printer.configFile);
    if (!driver) {
      SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
      return 0;
    }
    if (!driver->hasEntries) driver = nullptr;
  }
  auto job = std::make_shared<Job>();
  job->id = NewJobId();
  job->docs.push_back({job->id, name, datatype.empty() ? "RAW" : datatype});
  job->driver = driver;
  auto port = std::make_shared<Handle>();
  port->isPort = true;
  port->printer = app.printer;
  port->job = job;
  port->document = BeginDocument(app.printer.name, job->id, name, datatype, output);
  job->portHandle = AddHandle(port);
  app.job = job;
  if (driver) {
    job->driverJob = driver->startDoc(job->portHandle, job->id);
    if (!job->driverJob) {
      // The driver refused the job: nothing of it reached the printer.
      DropDocument(port->printer.name, port->document);
      RemoveHandle(job->portHandle);
      app.job.reset();
      SetLastError(ERROR_PRINT_CANCELLED);
      return 0;
    }
  }
  return job->id;
}

// False with the last error set when what the job printed could not be
// passed on whole (the printer's output refused a write: a full disk).
bool FinishJob(Handle& app, bool aborted) {
  std::shared_ptr<Job> job = app.job;
  if (!job) return true;
  int error = 0;
  if (job->driver) {
    if (aborted) job->driver->abort(job->driverJob);
    job->driver->endDoc(job->driverJob);
    // The driver's end of the document has sent the job: it is at the
    // printer before the driver's close tidies up (and removes its files),
    // so that a spooler that dies there has printed the whole job.
    if (auto port = GetHandle(job->portHandle);
        port && port->document >= 0 && !PassOn(port->printer.name, port->document))
      error = errno;
    job->driver->close(job->driverJob);
  }
  if (auto port = GetHandle(job->portHandle)) {
    if (port->document >= 0 && !EndDocument(port->printer.name, port->document, aborted) && !error) error = errno;
    port->document = -1;
    port->job.reset();
  }
  RemoveHandle(job->portHandle);
  app.job.reset();
  if (error) SetLastError(WriteErrorOf(error));
  return error == 0;
}

}  // namespace

DWORD NewJobId() {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  return g_nextJobId++;
}

}  // namespace spool

using namespace spool;

namespace {

DWORD StartDoc(HANDLE printer, DWORD level, LPBYTE docInfo, bool wide) {
  auto handle = GetHandle(printer);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  std::string name, output, datatype;
  if (!ReadDocInfo(level, docInfo, wide, name, output, datatype)) return 0;
  if (handle->isPort) return StartPortDocument(*handle, name, output, datatype);
  return StartJob(printer, *handle, name, output, datatype);
}

// A page call on an application's handle goes to the job's driver (`entry`
// is its StartPage or EndPage); on a port handle it does nothing.
template <class Entry>
BOOL PageCall(HANDLE printer, Entry Driver::*entry) {
  auto handle = GetHandle(printer);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (handle->isPort) return TRUE;
  if (!handle->job) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  const Job& job = *handle->job;
  return job.driver ? (job.driver->*entry)(job.driverJob) : TRUE;
}

}  // namespace

extern "C" {

DWORD WINAPI StartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo) {
  return StartDoc(printer, level, docInfo, true);
}

DWORD WINAPI StartDocPrinterA(HANDLE printer, DWORD level, LPBYTE docInfo) {
  return StartDoc(printer, level, docInfo, false);
}

BOOL WINAPI WritePrinter(HANDLE printer, LPVOID data, DWORD size, LPDWORD written) {
  DWORD scratch = 0;
  if (!written) written = &scratch;
  *written = 0;
  auto handle = GetHandle(printer);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!data && size) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!handle->isPort) {
    std::shared_ptr<Job> job = handle->job;
    if (!job) {
      SetLastError(ERROR_SPL_NO_STARTDOC);
      return FALSE;
    }
    if (job->driver) return job->driver->writePrinter(job->driverJob, data, size, written);
    handle = GetHandle(job->portHandle);
    if (!handle) return FALSE;
  }
  if (handle->document < 0) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  if (WhFault_Check("WritePrinter")) {
    SetLastError(ERROR_WRITE_FAULT);
    return FALSE;
  }
  if (!AppendWrite(handle->printer.name, handle->document, data, size)) {
    SetLastError(WriteErrorOf(errno));
    return FALSE;
  }
  *written = size;
  return TRUE;
}

BOOL WINAPI StartPagePrinter(HANDLE printer) { return PageCall(printer, &Driver::startPage); }

BOOL WINAPI EndPagePrinter(HANDLE printer) { return PageCall(printer, &Driver::endPage); }

BOOL WINAPI EndDocPrinter(HANDLE printer) {
  auto handle = GetHandle(printer);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (handle->isPort) {
    if (handle->document < 0) {
      SetLastError(ERROR_SPL_NO_STARTDOC);
      return FALSE;
    }
    const bool ended = EndDocument(handle->printer.name, handle->document, false);
    const int error = errno;
    handle->document = -1;
    if (!ended) SetLastError(WriteErrorOf(error));
    return ended ? TRUE : FALSE;
  }
  if (!handle->job) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  // A job whose output could not be written whole has not printed.
  return FinishJob(*handle, false) ? TRUE : FALSE;
}

BOOL WINAPI AbortPrinter(HANDLE printer) {
  auto handle = GetHandle(printer);
  if (!handle || handle->isPort) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (!handle->job) {
    SetLastError(ERROR_SPL_NO_STARTDOC);
    return FALSE;
  }
  FinishJob(*handle, true);
  return TRUE;
}

BOOL WINAPI GetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  if (!QueryHandle(printer, level, 1)) return FALSE;
  if (WhFault_Check("GetJob")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto port = FindJobPort(jobId);
  if (!port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string name, datatype;
  for (const auto& doc : port->job->docs)
    if (doc.id == jobId) {
      name = doc.name;
      datatype = doc.datatype;
    }
  static const std::string empty;
  std::string printerName = port->printer.name;
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return PackRecord<JOB_INFO_1W>(buffer, size, needed, [&](Packer& pack, JOB_INFO_1W& info) {
    info.JobId = jobId;
    info.pPrinterName = pack.Add(&printerName);
    info.pMachineName = pack.Add(&empty);
    info.pUserName = pack.Add(&empty);
    // A job without a document name answers NULL, as the spooler does.
    info.pDocument = name.empty() ? nullptr : pack.Add(&name);
    info.pDatatype = pack.Add(&datatype);
    info.Status = JOB_STATUS_SPOOLING;
    info.Priority = 1;
    info.Position = 1;
    info.Submitted = now;
  });
}

}  // extern "C"
