// A Linux TWAIN client that enables the source with its window again and
// again in one process, as desktop scanning programs do: it loads the
// source manager given first, opens the first source it lists, and runs
// the steps that follow, printing a line at each so that a test can follow:
//
//   window_client MANAGER.so STEP...
//     scan     enable with the window; a notice follows (the person's Scan
//              brings MSG_XFERREADY: one native transfer; the window's close
//              brings MSG_CLOSEDSREQ); then disable
//     reopen   close the source and open it again
//     wait     enable with the window and wait until the process is ended
//
// Each enable first reads a line from stdin, so that a test can look at the
// desktop between two enables.
//
// The client has no message loop of its own: the notices come through the
// manager's callback, on whatever thread the source sends them.
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <string>

#include "twaindsm/twaindsm.h"

namespace {

std::mutex g_lock;
std::condition_variable g_noticed;
TW_UINT16 g_notice = 0;

TW_UINT16 Notified(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dg == DG_CONTROL && dat == DAT_NULL && (msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ)) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_notice = msg;
    g_noticed.notify_all();
  }
  return TWRC_SUCCESS;
}

DSMENTRYPROC g_dsm;
TW_IDENTITY g_app{}, g_source{};

int Fail(const char* what, TW_UINT16 rc) {
  TW_STATUS status{};
  g_dsm(&g_app, &g_source, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
  printf("%s failed rc %u cc %u\n", what, rc, status.ConditionCode);
  return 1;
}

bool Open() {
  TW_UINT16 rc = g_dsm(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &g_source);
  if (rc != TWRC_SUCCESS) return Fail("MSG_OPENDS", rc), false;
  TW_CALLBACK callback{};
  callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&Notified);
  rc = g_dsm(&g_app, &g_source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback);
  if (rc != TWRC_SUCCESS) return Fail("MSG_REGISTER_CALLBACK", rc), false;
  printf("opened\n");
  return true;
}

TW_UINT16 Enable(TW_USERINTERFACE* ui, int round) {
  // Each enable waits for a line on stdin (a test's go-ahead; none at its end).
  for (int c = getchar(); c != EOF && c != '\n'; c = getchar()) {
  }
  {
    std::lock_guard<std::mutex> lock(g_lock);
    g_notice = 0;
  }
  ui->ShowUI = 1;
  TW_UINT16 rc = g_dsm(&g_app, &g_source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, ui);
  if (rc == TWRC_SUCCESS) printf("enabled %d\n", round);
  return rc;
}

int Scan(int round) {
  TW_USERINTERFACE ui{};
  TW_UINT16 rc = Enable(&ui, round);
  if (rc != TWRC_SUCCESS) return Fail("MSG_ENABLEDS", rc);
  TW_UINT16 notice;
  {
    std::unique_lock<std::mutex> lock(g_lock);
    g_noticed.wait(lock, [] { return g_notice != 0; });
    notice = g_notice;
  }
  if (notice == MSG_XFERREADY) {
    TW_HANDLE handle = nullptr;
    rc = g_dsm(&g_app, &g_source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle);
    if (rc != TWRC_XFERDONE || !handle) return Fail("DAT_IMAGENATIVEXFER", rc);
    const unsigned char* dib = static_cast<const unsigned char*>(handle);
    auto u32 = [](const unsigned char* p) { return (unsigned)(p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24); };
    printf("image %d %ux%u\n", round, u32(dib + 4), u32(dib + 8));
    free(handle);
    TW_PENDINGXFERS pending{};
    g_dsm(&g_app, &g_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    if (pending.Count != 0) g_dsm(&g_app, &g_source, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  } else {
    printf("close requested %d\n", round);
  }
  rc = g_dsm(&g_app, &g_source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  if (rc != TWRC_SUCCESS) return Fail("MSG_DISABLEDS", rc);
  printf("disabled %d\n", round);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  setvbuf(stdout, nullptr, _IONBF, 0);
  if (argc < 2) {
    fprintf(stderr, "usage: window_client MANAGER.so STEP...\n");
    return 2;
  }
  void* manager = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!manager) {
    fprintf(stderr, "window_client: %s\n", dlerror());
    return 1;
  }
  g_dsm = reinterpret_cast<DSMENTRYPROC>(dlsym(manager, "DSM_Entry"));
  strcpy(g_app.ProductName, "window_client");
  g_app.ProtocolMajor = 2;
  TW_UINT16 rc;
  if ((rc = g_dsm(&g_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr)) != TWRC_SUCCESS)
    return Fail("MSG_OPENDSM", rc);
  if ((rc = g_dsm(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &g_source)) != TWRC_SUCCESS)
    return Fail("MSG_GETFIRST", rc);
  if (!Open()) return 1;
  int round = 0;
  for (int i = 2; i < argc; i++) {
    const std::string step = argv[i];
    if (step == "scan") {
      if (Scan(++round) != 0) return 1;
    } else if (step == "reopen") {
      if ((rc = g_dsm(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_source)) != TWRC_SUCCESS)
        return Fail("MSG_CLOSEDS", rc);
      printf("closed\n");
      if (!Open()) return 1;
    } else if (step == "wait") {
      TW_USERINTERFACE ui{};
      if ((rc = Enable(&ui, ++round)) != TWRC_SUCCESS) return Fail("MSG_ENABLEDS", rc);
      for (;;) pause();  // until a signal ends the process
    } else {
      fprintf(stderr, "window_client: unknown step %s\n", step.c_str());
      return 2;
    }
  }
  g_dsm(&g_app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &g_source);
  g_dsm(&g_app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
  printf("done\n");
  return 0;
}
