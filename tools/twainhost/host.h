// A TWAIN application with its own source-manager stand-in: it loads one data
// source, assigns the identities, offers DSM_Entry to the source (as the
// built-in module "TWAIN_32.dll", ordinal 1) and records the notices the
// source sends through it.
#pragma once

#include <string>
#include <vector>

#include "twain.h"
#include "winhost/win32.h"

struct TwainNotice {
  TW_UINT16 msg;
  TW_UINT32 originId;
  TW_UINT32 destinationId;
};

class TwainHost {
 public:
  explicit TwainHost(const std::string& productName);
  ~TwainHost();
  TwainHost(const TwainHost&) = delete;
  TwainHost& operator=(const TwainHost&) = delete;

  // Loads the data source by its path: a Windows path in the machine root
  // (loaded as the Windows source manager does, through LoadLibrary), or a
  // Linux path, one that starts with '/' or '.' (opened with dlopen, as the
  // Linux source manager does). A failure says why.
  bool LoadSource(const std::string& path, std::string* error);
  void UnloadSource();

  // One request from the application to the source.
  TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
  // DAT_STATUS / MSG_GET: the condition code (which the request clears).
  TW_UINT16 ConditionCode();
  // MSG_OPENDS with the identity the manager assigns, and MSG_CLOSEDS.
  TW_UINT16 OpenSource();
  TW_UINT16 CloseSource();
  int DataSourceName(char* buffer);

  // The application's loop: hands every queued notice to `onNotice` until
  // none is left (notices may arrive while a request is still running).
  template <typename F>
  void RunEventLoop(F onNotice) {
    while (delivered_ < notices_.size()) onNotice(notices_[delivered_++]);
  }

  const std::vector<TwainNotice>& Notices() const { return notices_; }
  TW_IDENTITY& App() { return app_; }
  TW_IDENTITY& Source() { return source_; }

 private:
  static TW_UINT16 DsmEntry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                            TW_MEMREF data);

  TW_IDENTITY app_{};
  TW_IDENTITY source_{};
  HMODULE module_ = nullptr;  // loaded by a Windows path
  void* dl_ = nullptr;        // loaded by a Linux path
  DSENTRYPROC dsEntry_ = nullptr;
  int (*getName_)(char*) = nullptr;
  TW_UINT32 nextId_ = 1;
  std::vector<TwainNotice> notices_;
  size_t delivered_ = 0;
};
