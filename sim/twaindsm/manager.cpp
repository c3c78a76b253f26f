// The stand-in TWAIN source manager: it finds the data sources of its search
// root, loads one for a client with dlopen and unloads it with dlclose after
// MSG_CLOSEDS, hands the client calloc/free memory calls, forwards the
// client's triplets to the open source, and passes a source's notices
// (DG_CONTROL DAT_NULL through DSM_Entry) to the callback the client
// registered. It is a plain Linux library: no part of the Windows layer.
#include <dirent.h>
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "twaindsm/twaindsm.h"

namespace {

// One found data source. It holds the path and the identity reported when probed (with the
// manager's Id written in), plus, while open, the library handle, its DS_Entry and the client's
// callback; a non-null library is what marks a source as open everywhere below.
struct Source {
  std::string path;
  TW_IDENTITY identity{};
  void* library = nullptr;  // while open
  DSENTRYPROC entry = nullptr;
  TW_CALLBACK callback{};
  bool hasCallback = false;
};

// The one manager state of the process, with no lock around it. The source list is rebuilt at each
// MSG_OPENDSM and emptied at MSG_CLOSEDSM. cc holds the condition code that Fail sets and that
// DAT_STATUS MSG_GET reports and then resets.
struct Manager {
  bool open = false;
  TW_IDENTITY client{};
  std::vector<Source> sources;
  size_t next = 0;  // MSG_GETNEXT's position
  TW_UINT16 cc = TWCC_SUCCESS;
};

Manager g_manager;

// A later failure overwrites a code the client has not yet read with DAT_STATUS.
TW_UINT16 Fail(TW_UINT16 cc) {
  g_manager.cc = cc;
  return TWRC_FAILURE;
}

// Memory is zero-filled, and a zero size asks for one byte. Handles are plain pointers, so locking
// answers the handle itself and unlocking does nothing.
TW_HANDLE MemAllocate(TW_UINT32 size) { return calloc(size ? size : 1, 1); }
void MemFree(TW_HANDLE handle) { free(handle); }
TW_MEMREF MemLock(TW_HANDLE handle) { return handle; }
void MemUnlock(TW_HANDLE) {}

// lstat reports a symlink as S_IFLNK, so a linked folder or a linked .ds file matches neither
// S_IFDIR nor S_IFREG and is skipped.
bool IsKind(const char* path, mode_t kind) {
  struct stat st {};
  return lstat(path, &st) == 0 && (st.st_mode & S_IFMT) == kind;
}

// A folder that cannot be opened gives no names. Sorting makes the probe order, and so the Ids,
// the same for the same folder contents.
std::vector<std::string> Names(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (strcmp(e->d_name, ".") != 0 && strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Case-sensitive: "scan.DS" does not end with ".ds".
bool EndsWith(const std::string& s, const char* tail) {
  const size_t n = strlen(tail);
  return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Loads a candidate just long enough to ask for its identity.
void Probe(const std::string& path) {
  // A file that fails to load, has no DS_Entry or refuses DAT_IDENTITY MSG_GET is dropped without
  // any condition code.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) return;
  auto entry = reinterpret_cast<DSENTRYPROC>(dlsym(library, "DS_Entry"));
  Source source;
  source.path = path;
  if (entry && entry(&g_manager.client, DG_CONTROL, DAT_IDENTITY, MSG_GET, &source.identity) == TWRC_SUCCESS) {
    // Only accepted candidates take an Id, in probe order: the first 2, the next 3, and a rejected
    // file uses up none.
    source.identity.Id = static_cast<TW_UINT32>(g_manager.sources.size() + 2);  // the client is 1
    g_manager.sources.push_back(source);
  }
  // Only the path and identity are kept, so MSG_OPENDS loads the library again.
  dlclose(library);
}

// Only one folder level is searched: root/<folder>/<name>.ds. A .ds file lying directly in the
// root or deeper down is never probed. An empty variable falls back to the default root.
void FindSources() {
  const char* configured = getenv(TWAINDSM_SEARCH_ROOT_VARIABLE);
  const std::string root = configured && *configured ? configured : TWAINDSM_DEFAULT_SEARCH_ROOT;
  for (const std::string& folder : Names(root)) {
    const std::string dir = root + "/" + folder;
    if (!IsKind(dir.c_str(), S_IFDIR)) continue;
    for (const std::string& name : Names(dir)) {
      const std::string path = dir + "/" + name;
      if (EndsWith(name, ".ds") && IsKind(path.c_str(), S_IFREG)) Probe(path);
    }
  }
}

// Source Ids start at 2, so 0, the client's 1 or an unknown Id all give nullptr.
Source* ById(TW_UINT32 id) {
  for (Source& s : g_manager.sources)
    if (s.identity.Id == id) return &s;
  return nullptr;
}

// Answers a source only when exactly one is open; with none or with several it gives nullptr
// rather than pick one.
Source* OnlyOpenSource() {
  Source* found = nullptr;
  for (Source& s : g_manager.sources) {
    if (!s.library) continue;
    if (found) return nullptr;
    found = &s;
  }
  return found;
}

// The source a client names at MSG_OPENDS: by id, else by product name,
// else the first.
Source* Chosen(const TW_IDENTITY& wanted) {
  // A non-zero Id decides alone: an unknown Id gives nullptr without trying the name.
  if (wanted.Id) return ById(wanted.Id);
  for (Source& s : g_manager.sources)
    if (wanted.ProductName[0] && strncmp(s.identity.ProductName, wanted.ProductName, sizeof wanted.ProductName) == 0)
      return &s;
  // A name that matches no source gives nullptr. Only an empty name with Id 0 takes the first
  // source, so for example Id 0 with "" opens Id 2.
  return wanted.ProductName[0] || g_manager.sources.empty() ? nullptr : &g_manager.sources.front();
}

// Clearing hasCallback drops the registration, so after a reopen the client must register its
// callback again.
void Unload(Source& s) {
  if (s.library) dlclose(s.library);
  s.library = nullptr;
  s.entry = nullptr;
  s.hasCallback = false;
}

TW_UINT16 OpenSource(pTW_IDENTITY origin, pTW_IDENTITY wanted) {
  Source* s = Chosen(*wanted);
  if (!s) return Fail(TWCC_NODS);
  // A source already open fails with TWCC_SEQERROR.
  if (s->library) return Fail(TWCC_SEQERROR);
  // A reopen may map the library at another address: nothing of the last
  // load is kept but the identity.
  s->library = dlopen(s->path.c_str(), RTLD_NOW | RTLD_LOCAL);
  s->entry = s->library ? reinterpret_cast<DSENTRYPROC>(dlsym(s->library, "DS_Entry")) : nullptr;
  // A library that will not load and a library without DS_Entry both end as TWCC_OPERATIONERROR.
  if (!s->entry) {
    Unload(*s);
    return Fail(TWCC_OPERATIONERROR);
  }
  const TW_UINT16 rc = s->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &s->identity);
  if (rc != TWRC_SUCCESS) {
    // The status is asked of the source before it is unloaded, since it holds its own code. A zero
    // code becomes TWCC_OPERATIONERROR.
    TW_STATUS status{};
    s->entry(origin, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    Unload(*s);
    return Fail(status.ConditionCode ? status.ConditionCode : TWCC_OPERATIONERROR);
  }
  *wanted = s->identity;
  return TWRC_SUCCESS;
}

// The source is found by Id only. Its return code is passed back, but it is unloaded whatever that
// code is.
TW_UINT16 CloseSource(pTW_IDENTITY origin, pTW_IDENTITY which) {
  Source* s = which ? ById(which->Id) : nullptr;
  if (!s || !s->library) return Fail(TWCC_NODS);
  const TW_UINT16 rc = s->entry(origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &s->identity);
  Unload(*s);
  return rc;
}

// With two sources, MSG_GETFIRST answers index 0, MSG_GETNEXT index 1, and the next MSG_GETNEXT
// TWRC_ENDOFLIST. MSG_GETDEFAULT is MSG_GETFIRST except that an empty list fails with TWCC_NODS.
TW_UINT16 Identity(pTW_IDENTITY origin, TW_UINT16 msg, pTW_IDENTITY data) {
  if (!g_manager.open) return Fail(TWCC_SEQERROR);
  if (!data) return Fail(TWCC_BADVALUE);
  switch (msg) {
    case MSG_GETDEFAULT:
    case MSG_GETFIRST: g_manager.next = 0; [[fallthrough]];
    case MSG_GETNEXT:
      if (g_manager.next >= g_manager.sources.size()) {
        if (msg == MSG_GETDEFAULT) return Fail(TWCC_NODS);
        return TWRC_ENDOFLIST;
      }
      *data = g_manager.sources[g_manager.next++].identity;
      return TWRC_SUCCESS;
    case MSG_OPENDS: return OpenSource(origin, data);
    case MSG_CLOSEDS: return CloseSource(origin, data);
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

// MSG_OPENDSM writes Id 1 into the caller's record and keeps a copy as the destination of notices.
// Opening twice without MSG_CLOSEDSM fails with TWCC_SEQERROR.
TW_UINT16 Parent(pTW_IDENTITY origin, TW_UINT16 msg) {
  if (!origin) return Fail(TWCC_BADVALUE);
  if (msg == MSG_OPENDSM) {
    if (g_manager.open) return Fail(TWCC_SEQERROR);
    origin->Id = 1;
    g_manager.client = *origin;
    g_manager.sources.clear();
    g_manager.open = true;
    FindSources();
    return TWRC_SUCCESS;
  }
  if (msg == MSG_CLOSEDSM) {
    if (!g_manager.open) return Fail(TWCC_SEQERROR);
    // Each open source is closed, with its return codes ignored, before the list is forgotten.
    for (Source& s : g_manager.sources)
      if (s.library) CloseSource(origin, &s.identity);
    g_manager.sources.clear();
    g_manager.open = false;
    return TWRC_SUCCESS;
  }
  return Fail(TWCC_BADPROTOCOL);
}

// A notice from a source, for the client's callback.
TW_UINT16 Notice(pTW_IDENTITY origin, TW_UINT16 msg) {
  // The origin's Id picks the source. An unknown or closed one falls back to the only open source,
  // and the callback's answer is returned to the caller.
  Source* s = origin ? ById(origin->Id) : nullptr;
  if (!s || !s->library) s = OnlyOpenSource();
  if (!s || !s->hasCallback || !s->callback.CallBackProc) return Fail(TWCC_BADPROTOCOL);
  auto callback = reinterpret_cast<DSMENTRYPROC>(s->callback.CallBackProc);
  return callback(&s->identity, &g_manager.client, DG_CONTROL, DAT_NULL, msg, nullptr);
}

// The manager's own triplets (no destination).
TW_UINT16 ManagerTriplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // DAT_STATUS and DAT_ENTRYPOINT are answered even before MSG_OPENDSM.
  if (dg != DG_CONTROL) return Fail(TWCC_BADPROTOCOL);
  switch (dat) {
    case DAT_PARENT: return Parent(origin, msg);
    case DAT_IDENTITY: return Identity(origin, msg, static_cast<pTW_IDENTITY>(data));
    case DAT_STATUS: {
      if (msg != MSG_GET || !data) return Fail(TWCC_BADVALUE);
      auto status = static_cast<pTW_STATUS>(data);
      // Every field but ConditionCode reads zero. Clearing cc means a second query reports
      // TWCC_SUCCESS.
      memset(status, 0, sizeof *status);
      status->ConditionCode = g_manager.cc;
      g_manager.cc = TWCC_SUCCESS;
      return TWRC_SUCCESS;
    }
    case DAT_ENTRYPOINT: {
      if (msg != MSG_GET || !data) return Fail(TWCC_BADVALUE);
      auto entry = static_cast<pTW_ENTRYPOINT>(data);
      entry->Size = sizeof(TW_ENTRYPOINT);
      entry->DSM_Entry = &DSM_Entry;
      entry->DSM_MemAllocate = &MemAllocate;
      entry->DSM_MemFree = &MemFree;
      entry->DSM_MemLock = &MemLock;
      entry->DSM_MemUnlock = &MemUnlock;
      return TWRC_SUCCESS;
    }
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

}  // namespace

// The order matters. DAT_NULL notices come first, whatever the destination; a null destination
// goes to the manager; anything else needs an open manager and an open destination. DAT_CALLBACK
// stops here, and all other triplets reach the source's DS_Entry unchanged.
extern "C" __attribute__((visibility("default"))) TW_UINT16 DSM_Entry(pTW_IDENTITY origin, pTW_IDENTITY destination,
                                                                      TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                                                      TW_MEMREF data) {
  // A source's notice: DAT_NULL through the manager, for the client.
  if (dg == DG_CONTROL && dat == DAT_NULL) return Notice(origin, msg);
  if (!destination) return ManagerTriplet(origin, dg, dat, msg, data);
  if (!g_manager.open) return Fail(TWCC_SEQERROR);
  Source* s = ById(destination->Id);
  if (!s || !s->library) return Fail(TWCC_BADDEST);
  if (dg == DG_CONTROL && dat == DAT_CALLBACK) {
    if (msg != MSG_REGISTER_CALLBACK || !data) return Fail(TWCC_BADPROTOCOL);
    // The record is copied, so the client's struct need not outlive the call.
    s->callback = *static_cast<pTW_CALLBACK>(data);
    s->hasCallback = true;
    return TWRC_SUCCESS;
  }
  return s->entry(origin, dg, dat, msg, data);
}
