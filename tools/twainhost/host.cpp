/*
 * Loads one data source and sends it the application's requests. A host path is opened with dlopen
 * and a Windows path with LoadLibraryA; either way DS_Entry, which is required, and
 * GetDataSourceName, which is optional, are looked up, and Call then passes every request with
 * app_ as the origin. The constructor fills app_ and registers the static DsmEntry as ordinal 1 of
 * a built-in "TWAIN_32.dll". A source that calls back into its manager therefore lands in
 * DsmEntry, which reaches the instance through g_host and queues notices for RunEventLoop. All
 * identity Ids come from nextId_: the application takes 1, and each OpenSource takes the next
 * value.
 */
#include "host.h"

#include <dlfcn.h>
#include <string.h>
#include <sys/stat.h>

#include "cli.h"
#include "winhost/host.h"

namespace {

// Set by the constructor and cleared by the destructor; the static DsmEntry has no instance of its
// own, so notices go to the host that was constructed last.
TwainHost* g_host = nullptr;

template <typename T>
T EntryOf(FARPROC proc) {
  // Casts through a plain function-pointer type, so the conversion is always from one
  // function-pointer type to another.
  return reinterpret_cast<T>(reinterpret_cast<void (*)()>(proc));
}

}  // namespace

TwainHost::TwainHost(const std::string& productName) {
  g_host = this;
  app_.Id = nextId_++;
  app_.Version.MajorNum = 1;
  app_.Version.Language = TWLG_USA;
  app_.Version.Country = TWCY_USA;
  // The copy stops one byte short of the field, and app_ starts zeroed, so each name stays
  // zero-terminated even when productName is too long and is cut.
  strncpy(app_.Version.Info, "twainhost", sizeof app_.Version.Info - 1);
  app_.ProtocolMajor = TWON_PROTOCOLMAJOR;
  app_.ProtocolMinor = TWON_PROTOCOLMINOR;
  app_.SupportedGroups = DG_CONTROL | DG_IMAGE;
  strncpy(app_.Manufacturer, "twainhost", sizeof app_.Manufacturer - 1);
  strncpy(app_.ProductFamily, "twainhost", sizeof app_.ProductFamily - 1);
  strncpy(app_.ProductName, productName.c_str(), sizeof app_.ProductName - 1);

  // The count passed on the next line must match the number of entries here, which is one.
  const WH_EXPORT_ENTRY exports[] = {{"DSM_Entry", 1, reinterpret_cast<const void*>(&TwainHost::DsmEntry)}};
  WhModule_RegisterBuiltin("TWAIN_32.dll", exports, 1);
}

TwainHost::~TwainHost() {
  UnloadSource();
  WhModule_UnregisterBuiltin("TWAIN_32.dll");
  g_host = nullptr;
}

namespace {

// A Linux path names a file on the host; a Windows path (a drive or a
// backslash) a file in the root, as for every path a tool is given.
bool IsLinuxPath(const std::string& path) { return !WhRoot_IsWindowsPath(path.c_str()); }

// Why a file the loader was pointed at cannot be loaded, or "" when it looks loadable.
std::string FileProblem(const std::string& linuxPath) {
  struct stat st {};
  if (stat(linuxPath.c_str(), &st) != 0) return "no such file";
  if (S_ISDIR(st.st_mode)) return "it is a folder, not a data source file";
  return "";
}

// What dlopen says about a file (the reason a load failed), "" when it loads.
std::string DlopenReason(const std::string& linuxPath) {
  void* dl = dlopen(linuxPath.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (dl) {
    dlclose(dl);
    return "";
  }
  const char* reason = dlerror();
  return reason ? reason : "not a loadable library";
}

}  // namespace

bool TwainHost::LoadSource(const std::string& path, std::string* error) {
  // Frees any source loaded before, so a second load never leaves the first library open.
  UnloadSource();
  if (IsLinuxPath(path)) {
    const std::string problem = FileProblem(path);
    if (!problem.empty()) {
      *error = "cannot load " + path + ": " + problem;
      return false;
    }
    // RTLD_NOW resolves every symbol now, so a missing import fails here with dlerror's reason
    // rather than at the first call.
    dl_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!dl_) {
      const char* reason = dlerror();
      *error = "cannot load " + path + ": " + (reason ? reason : "not a loadable library");
      return false;
    }
    dsEntry_ = reinterpret_cast<DSENTRYPROC>(dlsym(dl_, "DS_Entry"));
    getName_ = reinterpret_cast<int (*)(char*)>(dlsym(dl_, "GetDataSourceName"));
  } else {
    module_ = LoadLibraryA(path.c_str());
    if (!module_) {
      const DWORD code = GetLastError();
      char mapped[4096] = "";
      std::string reason;
      // The reason is found in order: a path outside the root, a missing file or folder, a failed
      // initialisation, then a dlopen of the mapped file for the loader's own message, and only
      // then the bare error number.
      if (!WhRoot_MapPath(path.c_str(), mapped, sizeof mapped)) {
        reason = "the path does not map into the machine root " + std::string(WhRoot_Dir());
      } else if (!(reason = FileProblem(mapped)).empty()) {
        reason += " (looked for " + std::string(mapped) + ")";
      } else if (code == ERROR_DLL_INIT_FAILED) {
        reason = "its initialisation failed";
      } else {
        reason = DlopenReason(mapped);
        if (reason.empty()) reason = "error " + std::to_string(code);
      }
      *error = "cannot load " + path + ": " + reason;
      return false;
    }
    dsEntry_ = EntryOf<DSENTRYPROC>(GetProcAddress(module_, "DS_Entry"));
    getName_ = EntryOf<int (*)(char*)>(GetProcAddress(module_, "GetDataSourceName"));
  }
  // Both branches end here; a library without DS_Entry is unloaded again so that no half-loaded
  // state remains.
  if (!dsEntry_) {
    *error = "cannot load " + path + ": it has no DS_Entry (not a data source)";
    UnloadSource();
    return false;
  }
  return true;
}

void TwainHost::UnloadSource() {
  if (module_) FreeLibrary(module_);
  if (dl_) dlclose(dl_);
  module_ = nullptr;
  dl_ = nullptr;
  dsEntry_ = nullptr;
  getName_ = nullptr;
}

TW_UINT16 TwainHost::Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // Valid only after LoadSource has succeeded; dsEntry_ is null otherwise.
  return dsEntry_(&app_, dg, dat, msg, data);
}

TW_UINT16 TwainHost::ConditionCode() {
  TW_STATUS status{};
  // The return code is ignored; if the request fails, the zero that status started with is
  // returned.
  Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  return status.ConditionCode;
}

TW_UINT16 TwainHost::OpenSource() {
  // The manager knows the source by the identity it answered, with an Id of
  // the manager's own.
  TW_IDENTITY identity{};
  Call(DG_CONTROL, DAT_IDENTITY, MSG_GET, &identity);
  // The source's own identity is kept, but the Id is replaced: with the application as 1, the
  // first OpenSource gives the source 2 and a second gives 3.
  identity.Id = nextId_++;
  source_ = identity;
  return Call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
}

TW_UINT16 TwainHost::CloseSource() { return Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_); }

int TwainHost::DataSourceName(char* buffer) { return getName_ ? getName_(buffer) : -1; }

TW_UINT16 TwainHost::DsmEntry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                              TW_MEMREF data) {
  // Accepts only DG_CONTROL / DAT_NULL with MSG_XFERREADY or MSG_CLOSEDSREQ and answers
  // TWRC_FAILURE to everything else; data is not read.
  if (!g_host || dg != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
  if (msg != MSG_XFERREADY && msg != MSG_CLOSEDSREQ) return TWRC_FAILURE;
  // A null origin or destination is recorded as Id 0.
  g_host->notices_.push_back(TwainNotice{msg, origin ? origin->Id : 0, dest ? dest->Id : 0});
  return TWRC_SUCCESS;
}
