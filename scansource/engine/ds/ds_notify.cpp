// The two notices the source sends the application through the source
// manager: MSG_XFERREADY and MSG_CLOSEDSREQ.
//
// DSM_Entry is found as a source manager on this platform offers it: the
// host's registered TWAIN_32.dll (ordinal 1) when there is one, else the
// DSM_Entry of an already loaded libtwaindsm.so.2. Without either the notice
// has nowhere to go and is dropped.
#include <dlfcn.h>

#include "ds/ds_state.h"

static bool SendToHost(TW_UINT16 msg) {
  HMODULE twain = LoadLibraryA("TWAIN_32.dll");
  if (!twain) return false;
  auto entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void (*)()>(GetProcAddress(twain, MAKEINTRESOURCEA(1))));
  if (entry && msg) entry(&g_session.dsIdentity, &g_session.appIdentity, DG_CONTROL, DAT_NULL, msg, nullptr);
  FreeLibrary(twain);
  return entry != nullptr;
}

static bool SendToLinuxManager(TW_UINT16 msg) {
  void* dsm = dlopen("libtwaindsm.so.2", RTLD_NOW | RTLD_NOLOAD);
  if (!dsm) return false;
  auto entry = reinterpret_cast<DSMENTRYPROC>(dlsym(dsm, "DSM_Entry"));
  if (entry && msg) entry(&g_session.dsIdentity, &g_session.appIdentity, DG_CONTROL, DAT_NULL, msg, nullptr);
  dlclose(dsm);
  return entry != nullptr;
}

static void SendNotice(TW_UINT16 msg) {
  if (!SendToHost(msg)) SendToLinuxManager(msg);
}

int DS_NoticesGoToLinuxManager(void) { return !SendToHost(0) && SendToLinuxManager(0); }

void DS_SendXferReady(void) {
  g_session.dsState = kDsXferReady;
  SendNotice(MSG_XFERREADY);
}

void DS_SendCloseRequest(void) {
  DS_OwnLoopCloseRequested();
  SendNotice(MSG_CLOSEDSREQ);
}
