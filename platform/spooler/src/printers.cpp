// Printers of the machine root, printer handles and the printer and driver queries.
#include <map>

#include "packer.h"
#include "spooler.h"

namespace spool {
namespace {

// Default that ReadKey answers for an absent key, so a key set to an empty value can be told apart
// from a missing one.
constexpr char kMissing[] = "\x01";

// A trailing backslash is removed so that the paths built by appending to it never hold a doubled
// separator.
std::string WindowsDir() {
  char dir[MAX_PATH] = {};
  GetWindowsDirectoryA(dir, MAX_PATH);
  std::string s = dir;
  if (!s.empty() && s.back() == '\\') s.pop_back();
  return s;
}

// Values are cut to 1023 characters; an absent key answers kMissing.
std::string ReadKey(const std::string& section, const char* key) {
  char value[1024] = {};
  GetPrivateProfileStringA(section.c_str(), key, kMissing, value, sizeof value, PrintersFile().c_str());
  return value;
}

// A bare file name lies in the driver directory.
std::string DriverFile(const std::string& value) {
  // A value holding a backslash or a colon is already a path and is kept as it is. An empty value
  // stays empty, so a printer without ConfigFile has no spool-side driver.
  if (value.empty() || value.find('\\') != std::string::npos || value.find(':') != std::string::npos) return value;
  return DriverDirectory() + "\\" + value;
}

// Open printer handles keyed by their numeric value. Shared ownership lets a call keep using a
// handle that another call removes meanwhile.
std::map<uintptr_t, std::shared_ptr<Handle>>& Handles() {
  static std::map<uintptr_t, std::shared_ptr<Handle>> handles;
  return handles;
}

// Loaded configuration files keyed by upper-cased path, each loaded once and kept until
// WhSpool_UnloadDrivers.
std::map<std::string, std::unique_ptr<Driver>>& Drivers() {
  static std::map<std::string, std::unique_ptr<Driver>> drivers;
  return drivers;
}

const std::string kEnvironment = "Windows NT x86";

// Copies at most `size` bytes of the path, terminated, and answers its length.
DWORD CopyPath(const std::string& path, char* out, DWORD size) {
  // lstrcpynA copies at most size-1 characters plus the terminator, while the full length is
  // answered: a 40-character path into 10 bytes gives 9 characters and answers 40, so callers can
  // see the cut and retry.
  if (out && size) lstrcpynA(out, path.c_str(), static_cast<int>(size));
  return static_cast<DWORD>(path.size());
}

}  // namespace

std::string PrintersFile() { return WindowsDir() + "\\system32\\spool\\printers.ini"; }
std::string DriverDirectory() { return WindowsDir() + "\\system32\\spool\\drivers\\w32x86\\2"; }

// A printer is a section of the printers file found by name, and a section without a Port key
// counts as no printer. Other absent keys answer empty strings.
bool FindPrinter(const std::string& name, PrinterDef& out) {
  if (name.empty()) return false;
  std::string port = ReadKey(name, "Port");
  if (port == kMissing) return false;
  auto key = [&](const char* k) {
    std::string v = ReadKey(name, k);
    return v == kMissing ? std::string() : v;
  };
  // Section names compare without case; the printer keeps its own spelling.
  out.name = key("Name");
  if (out.name.empty()) out.name = name;
  out.port = port;
  out.driverName = key("Driver");
  out.driverPath = DriverFile(key("DriverPath"));
  out.configFile = DriverFile(key("ConfigFile"));
  out.dataFile = DriverFile(key("DataFile"));
  return true;
}

// A library that fails to load is not cached and is tried again on the next call. One lacking
// entries is cached with hasEntries false. The pointer answered stays valid until the drivers are
// unloaded.
const Driver* LoadDriver(const std::string& configFile) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  std::string key = Upper(configFile);
  auto found = Drivers().find(key);
  if (found != Drivers().end()) return found->second.get();
  std::u16string path = Wide(configFile);
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return nullptr;
  auto driver = std::make_unique<Driver>();
  driver->module = module;
  driver->startDoc = Entry<PFN_DrvSplStartDoc>(module, "DrvSplStartDoc");
  driver->writePrinter = Entry<PFN_DrvSplWritePrinter>(module, "DrvSplWritePrinter");
  driver->startPage = Entry<PFN_DrvSplStartPage>(module, "DrvSplStartPage");
  driver->endPage = Entry<PFN_DrvSplEndPage>(module, "DrvSplEndPage");
  driver->endDoc = Entry<PFN_DrvSplEndDoc>(module, "DrvSplEndDoc");
  driver->abort = Entry<PFN_DrvSplAbort>(module, "DrvSplAbort");
  driver->close = Entry<PFN_DrvSplClose>(module, "DrvSplClose");
  // A driver takes jobs only with the whole set of entries.
  driver->hasEntries = driver->startDoc && driver->writePrinter && driver->startPage && driver->endPage &&
                       driver->endDoc && driver->abort && driver->close;
  const Driver* result = driver.get();
  Drivers()[key] = std::move(driver);
  return result;
}

// Values start at 0x5100 and grow by 4 and are not reused while the process runs: the first two
// handles are 0x5100 and 0x5104.
HANDLE AddHandle(std::shared_ptr<Handle> handle) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  static uintptr_t next = 0x5100;
  uintptr_t value = next;
  next += 4;
  Handles()[value] = std::move(handle);
  return reinterpret_cast<HANDLE>(value);
}

// The handle is checked before the level, so a bad handle with a bad level reports
// ERROR_INVALID_HANDLE.
std::shared_ptr<Handle> QueryHandle(HANDLE h, DWORD level, DWORD answered) {
  auto handle = GetHandle(h);
  if (!handle) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (level != answered) {
    SetLastError(ERROR_INVALID_LEVEL);
    return nullptr;
  }
  return handle;
}

std::shared_ptr<Handle> GetHandle(HANDLE h) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  auto found = Handles().find(reinterpret_cast<uintptr_t>(h));
  return found == Handles().end() ? nullptr : found->second;
}

void RemoveHandle(HANDLE h) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  Handles().erase(reinterpret_cast<uintptr_t>(h));
}

// Matches the job's own id or the id of any document started later on the port handle. Only port
// handles with a running job are searched, so a finished job is not found.
std::shared_ptr<Handle> FindJobPort(DWORD jobId) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  for (auto& [value, handle] : Handles())
    if (handle->isPort && handle->job)
      for (const auto& doc : handle->job->docs)
        if (doc.id == jobId) return handle;
  return nullptr;
}

}  // namespace spool

using namespace spool;

extern "C" {

// Name and port are required; other null values are written as empty strings.
BOOL WINAPI WhSpool_AddPrinter(const WH_PRINTER_DEF* printer) {
  if (!printer || !printer->name || !*printer->name || !printer->port) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string file = PrintersFile();
  const char* section = printer->name;
  // Deleting the section first drops keys left by an earlier printer of that name. A failing write
  // stops the chain and keeps the keys written so far.
  WritePrivateProfileStringA(section, nullptr, nullptr, file.c_str());
  auto put = [&](const char* key, const char* value) {
    return WritePrivateProfileStringA(section, key, value ? value : "", file.c_str());
  };
  return put("Name", printer->name) && put("Port", printer->port) && put("Driver", printer->driverName) &&
         put("DriverPath", printer->driverPath) && put("ConfigFile", printer->configFile) &&
         put("DataFile", printer->dataFile);
}

// Deletes the printer's whole section; open handles keep the definition they read when they were
// opened.
BOOL WINAPI WhSpool_RemovePrinter(const char* name) {
  if (!name || !*name) return FALSE;
  return WritePrivateProfileStringA(name, nullptr, nullptr, PrintersFile().c_str());
}

DWORD WINAPI WhSpool_PrintersFile(char* out, DWORD size) { return CopyPath(PrintersFile(), out, size); }

DWORD WINAPI WhSpool_DriverDirectory(char* out, DWORD size) { return CopyPath(DriverDirectory(), out, size); }

// Requires that no job is running, since the Driver records that jobs point to are destroyed here.
void WINAPI WhSpool_UnloadDrivers(void) {
  std::lock_guard<std::recursive_mutex> guard(Lock());
  for (auto& [path, driver] : Drivers()) FreeLibrary(driver->module);
  Drivers().clear();
}

// The defaults are not read. The handle keeps a copy of the printer's definition taken now, so
// later edits of the printers file do not reach it.
BOOL WINAPI OpenPrinterA(LPSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSA defaults) {
  if (!printer) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *printer = nullptr;
  if (WhFault_Check("OpenPrinter")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  auto handle = std::make_shared<Handle>();
  if (!printerName || !FindPrinter(printerName, handle->printer)) {
    SetLastError(ERROR_INVALID_PRINTER_NAME);
    return FALSE;
  }
  *printer = AddHandle(handle);
  return TRUE;
}

// The wide defaults are not passed on; a null name stays null so that the A entry reports an
// invalid printer name.
BOOL WINAPI OpenPrinterW(LPWSTR printerName, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults) {
  std::string name = Ansi(printerName);
  return OpenPrinterA(printerName ? name.data() : nullptr, printer, nullptr);
}

BOOL WINAPI ClosePrinter(HANDLE printer) {
  auto handle = GetHandle(printer);
  if (!handle || handle->isPort) {
    // The port handle of a job belongs to the spooler, which closes it at the end of the job.
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // A job still running on the handle is aborted first, which also ends its document and removes
  // its port handle.
  if (handle->job) AbortPrinter(printer);
  RemoveHandle(printer);
  return TRUE;
}

// Fields not set below, such as pServerName, pDevMode and the status counts, stay null or zero
// from the zeroed record.
BOOL WINAPI GetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed) {
  auto handle = QueryHandle(printer, level, 2);
  if (!handle) return FALSE;
  if (WhFault_Check("GetPrinter")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const PrinterDef& p = handle->printer;
  static const std::string empty, processor = "WinPrint", raw = "RAW";
  return PackRecord<PRINTER_INFO_2W>(buffer, size, needed, [&](Packer& pack, PRINTER_INFO_2W& info) {
    info.pPrinterName = pack.Add(&p.name);
    info.pShareName = pack.Add(&empty);
    info.pPortName = pack.Add(&p.port);
    info.pDriverName = pack.Add(&p.driverName);
    info.pComment = pack.Add(&empty);
    info.pLocation = pack.Add(&empty);
    info.pSepFile = pack.Add(&empty);
    info.pPrintProcessor = pack.Add(&processor);
    info.pDatatype = pack.Add(&raw);
    info.pParameters = pack.Add(&empty);
    info.Priority = 1;
    info.DefaultPriority = 1;
  });
}

BOOL WINAPI GetPrinterDriverW(HANDLE printer, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                              LPDWORD needed) {
  auto handle = QueryHandle(printer, level, 2);
  if (!handle) return FALSE;
  // A null environment means the current one; any other name, compared without case, is refused.
  if (environment && lstrcmpiA(Ansi(environment).c_str(), kEnvironment.c_str()) != 0) {
    SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
    return FALSE;
  }
  if (WhFault_Check("GetPrinterDriver")) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  const PrinterDef& p = handle->printer;
  return PackRecord<DRIVER_INFO_2W>(buffer, size, needed, [&](Packer& pack, DRIVER_INFO_2W& info) {
    info.cVersion = 3;
    info.pName = pack.Add(&p.driverName);
    info.pEnvironment = pack.Add(&kEnvironment);
    info.pDriverPath = pack.Add(&p.driverPath);
    info.pDataFile = pack.Add(&p.dataFile);
    info.pConfigFile = pack.Add(&p.configFile);
  });
}

// The server and environment are not read, so each call answers the one driver directory. The size
// counts the terminator in bytes: a 40-character path needs 82.
BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR server, LPWSTR environment, DWORD level, LPBYTE buffer, DWORD size,
                                       LPDWORD needed) {
  if (level != 1) {
    SetLastError(ERROR_INVALID_LEVEL);
    return FALSE;
  }
  std::u16string dir = Wide(DriverDirectory());
  DWORD total = static_cast<DWORD>((dir.size() + 1) * sizeof(WCHAR));
  if (needed) *needed = total;
  if (!buffer || size < total) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  std::memcpy(buffer, dir.c_str(), total);
  return TRUE;
}

}  // extern "C"
