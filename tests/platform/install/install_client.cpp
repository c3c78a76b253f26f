// A Linux TWAIN client that knows nothing of the layer: it loads the source
// manager given on its command line, opens the data source the manager lists
// at INDEX (the first by default), scans one page by native transfer and
// prints what it got, where the layer it pulled in came from and which layer
// each loaded source is bound to, and whether the layer's display back end
// was loaded. With --show-ui it enables with the window and prints the answer.
//
//   install_client MANAGER.so [INDEX] [--show-ui]
#include <dlfcn.h>
#include <link.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "twaindsm/twaindsm.h"

namespace {

int g_xferReady = 0;

TW_UINT16 Notified(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF) {
  if (dg == DG_CONTROL && dat == DAT_NULL && msg == MSG_XFERREADY) g_xferReady++;
  return TWRC_SUCCESS;
}

// Whether the layer's desktop back end was loaded into the process.
int DisplayLoaded(dl_phdr_info* info, size_t, void* data) {
  const char* name = info->dlpi_name;
  if (name && strstr(name, "libwinhost_display")) *static_cast<bool*>(data) = true;
  return 0;
}

int LoadedFrom(dl_phdr_info* info, size_t, void* data) {
  const char* name = info->dlpi_name;
  if (name && strstr(name, "/libwinhost.so")) *static_cast<std::string*>(data) = name;
  return 0;
}

// Each loaded data source and the layer its own imports resolve to (the first
// definition in its dependency order).
int SourcesAndTheirLayers(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  const size_t n = name ? strlen(name) : 0;
  if (n < 3 || strcmp(name + n - 3, ".ds") != 0) return 0;
  void* source = dlopen(name, RTLD_NOW | RTLD_NOLOAD);
  if (!source) return 0;
  Dl_info where{};
  void* symbol = dlsym(source, "GetTickCount");
  if (symbol && dladdr(symbol, &where) && where.dli_fname) printf("source %s layer %s\n", name, where.dli_fname);
  dlclose(source);
  return 0;
}

int Fail(const char* what, TW_UINT16 rc) {
  fprintf(stderr, "install_client: %s failed (%u)\n", what, rc);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  int index = 0;
  bool showUi = false;
  for (int i = 2; i < argc; i++) {
    if (strcmp(argv[i], "--show-ui") == 0)
      showUi = true;
    else
      index = atoi(argv[i]);
  }
  if (argc < 2 || index < 0) {
    fprintf(stderr, "usage: install_client MANAGER.so [INDEX] [--show-ui]\n");
    return 2;
  }
  void* manager = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!manager) {
    fprintf(stderr, "install_client: %s\n", dlerror());
    return 1;
  }
  auto dsm = reinterpret_cast<DSMENTRYPROC>(dlsym(manager, "DSM_Entry"));
  TW_IDENTITY app{}, source{};
  strcpy(app.ProductName, "install_client");
  app.ProtocolMajor = 2;
  TW_UINT16 rc;
  if ((rc = dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, nullptr)) != TWRC_SUCCESS)
    return Fail("MSG_OPENDSM", rc);
  if ((rc = dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &source)) != TWRC_SUCCESS)
    return Fail("MSG_GETFIRST (no source installed)", rc);
  for (int i = 0; i < index; i++)
    if ((rc = dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &source)) != TWRC_SUCCESS)
      return Fail("MSG_GETNEXT (too few sources)", rc);
  printf("source %s\n", source.ProductName);
  if ((rc = dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source)) != TWRC_SUCCESS)
    return Fail("MSG_OPENDS", rc);
  std::string layer;
  dl_iterate_phdr(LoadedFrom, &layer);
  printf("layer %s\n", layer.c_str());
  dl_iterate_phdr(SourcesAndTheirLayers, nullptr);
  TW_CALLBACK callback{};
  callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&Notified);
  if ((rc = dsm(&app, &source, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback)) != TWRC_SUCCESS)
    return Fail("MSG_REGISTER_CALLBACK", rc);
  TW_USERINTERFACE ui{};
  if (showUi) {
    ui.ShowUI = 1;
    rc = dsm(&app, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    TW_STATUS status{};
    dsm(&app, &source, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    printf("enable with the window: rc %u cc %u\n", rc, status.ConditionCode);
    dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source);
    dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
    return 0;
  }
  if ((rc = dsm(&app, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui)) != TWRC_SUCCESS)
    return Fail("MSG_ENABLEDS", rc);
  if (!g_xferReady) return Fail("MSG_XFERREADY", 0);
  TW_HANDLE handle = nullptr;
  if ((rc = dsm(&app, &source, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &handle)) != TWRC_XFERDONE || !handle)
    return Fail("DAT_IMAGENATIVEXFER", rc);
  const unsigned char* dib = static_cast<const unsigned char*>(handle);
  auto u32 = [](const unsigned char* p) { return (unsigned)(p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24); };
  printf("page %ux%u %u bits\n", u32(dib + 4), u32(dib + 8), (unsigned)(dib[14] | dib[15] << 8));
  free(handle);
  TW_PENDINGXFERS pending{};
  dsm(&app, &source, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  dsm(&app, &source, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  if ((rc = dsm(&app, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source)) != TWRC_SUCCESS)
    return Fail("MSG_CLOSEDS", rc);
  dsm(&app, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, nullptr);
  bool display = false;
  dl_iterate_phdr(DisplayLoaded, &display);
  if (display) printf("the display back end was loaded\n");
  dlclose(manager);
  return 0;
}
