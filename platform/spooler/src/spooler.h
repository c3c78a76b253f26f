// Internals of the spooler stand-in: printers, handles, jobs and the recorder.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "winhost/host.h"
#include "winhost/spoolhost.h"
#include "winhost/winsplp.h"

namespace spool {

std::recursive_mutex& Lock();

// ---- text ----
std::u16string Wide(const std::string& ansi);
std::string Ansi(const WCHAR* wide);
std::string Upper(std::string s);

// ---- printers ----
struct PrinterDef {
  std::string name, port, driverName, driverPath, configFile, dataFile;  // paths in full
};
std::string PrintersFile();
std::string DriverDirectory();
bool FindPrinter(const std::string& name, PrinterDef& out);

// ---- drivers ----
// An entry of a loaded driver file, as the function type it has.
template <class Proc>
Proc Entry(HMODULE module, const char* name) {
  return reinterpret_cast<Proc>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

struct Driver {
  HMODULE module = nullptr;
  bool hasEntries = false;
  PFN_DrvSplStartDoc startDoc = nullptr;
  PFN_DrvSplWritePrinter writePrinter = nullptr;
  PFN_DrvSplStartPage startPage = nullptr;
  PFN_DrvSplEndPage endPage = nullptr;
  PFN_DrvSplEndDoc endDoc = nullptr;
  PFN_DrvSplAbort abort = nullptr;
  PFN_DrvSplClose close = nullptr;
};
// The driver of a configuration file, loaded once; null when it does not load.
const Driver* LoadDriver(const std::string& configFile);

// ---- handles and jobs ----
struct Job {
  DWORD id = 0;  // the job id the driver was started with
  // Every document of the job: the first, and those the driver started on
  // its port handle, each with its own job id.
  struct Doc {
    DWORD id;
    std::string name, datatype;
  };
  std::vector<Doc> docs;
  const Driver* driver = nullptr;  // null: the job's writes go straight to the port
  HANDLE driverJob = nullptr;
  HANDLE portHandle = nullptr;
};

struct Handle {
  bool isPort = false;  // the handle a driver writes to the port through
  PrinterDef printer;
  std::shared_ptr<Job> job;  // the job started on it (application handle) or served by it (port handle)
  int document = -1;         // recorder index of the document open on it (port handle)
};

HANDLE AddHandle(std::shared_ptr<Handle> handle);
std::shared_ptr<Handle> GetHandle(HANDLE h);
// The handle of a query answered at level `answered` only; null (with the
// last error set) for an unknown handle or another level.
std::shared_ptr<Handle> QueryHandle(HANDLE h, DWORD level, DWORD answered);
void RemoveHandle(HANDLE h);
DWORD NewJobId();
// The port handle of the running job that has a document with that id.
std::shared_ptr<Handle> FindJobPort(DWORD jobId);

// ---- recorder ----
int BeginDocument(const std::string& printer, DWORD jobId, const std::string& name, const std::string& datatype,
                  const std::string& outputFile);
// False with errno set when the recorder cannot keep the bytes (its host
// file is full) or cannot pass them on (the printer's sink refused a write).
bool AppendWrite(const std::string& printer, int document, const void* data, DWORD size);
// False with errno set when the document could not be passed on whole to
// its sink or written whole to its output file.
bool EndDocument(const std::string& printer, int document, bool aborted);
// Passes on to the printer's sink the bytes of an open document that are
// still gathered, when the document is the one writing there; false with
// errno set when the sink refused them.
bool PassOn(const std::string& printer, int document);
// The system's error for a write the recorder could not make (errno).
DWORD WriteErrorOf(int error);
void DropDocument(const std::string& printer, int document);

}  // namespace spool
