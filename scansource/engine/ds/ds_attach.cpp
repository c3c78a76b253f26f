// The process-attach initialisation: the source's own identity, the network
// mode, the platform and the paths of the initial preview and scan files.
#include <string.h>

#include "dev/dev_network.h"
#include "ds/ds_state.h"
#include "job_predicates.h"
#include "window_seam.h"

// dir, a backslash unless it already ends with one, then name; cut to the
// 256-character buffer.
static void JoinPath(char (&out)[256], const char* dir, const char* name) {
  size_t n = strnlen(dir, sizeof out - 1);
  memcpy(out, dir, n);
  if ((n == 0 || out[n - 1] != '\\') && n < sizeof out - 1) out[n++] = '\\';
  const size_t rest = strnlen(name, sizeof out - 1 - n);
  memcpy(out + n, name, rest);
  out[n + rest] = 0;
}

void DS_ProcessAttach(HINSTANCE instance) {
  g_instance = instance;
  g_resInstance = instance;
  g_session.dsState = kDsClosed;
  g_session.conditionCode = TWCC_SUCCESS;
  g_session.appIdentity.Id = 0;
  g_session.dsIdentity.Id = 0;

  TW_IDENTITY& id = g_session.dsIdentity;
  id.Version.MajorNum = 3;
  id.Version.MinorNum = 1;
  id.Version.Language = TWLG_USA;
  id.Version.Country = TWCY_USA;
  id.ProtocolMajor = 1;
  id.ProtocolMinor = 5;
  id.SupportedGroups = DG_CONTROL | DG_IMAGE;
  LoadStringA(g_resInstance, 3, id.Version.Info, sizeof id.Version.Info);
  LoadStringA(g_resInstance, 0, id.Manufacturer, sizeof id.Manufacturer);
  LoadStringA(g_resInstance, 1, id.ProductFamily, sizeof id.ProductFamily);
  // The network entry is keyed by the product name as GetDataSourceName
  // gives it (at most 20 characters).
  LoadStringA(g_resInstance, 2, id.ProductName, 21);
  g_networkMode = Dev_GetNetworkFlag(id.ProductName);
  LoadStringA(g_resInstance, 2, id.ProductName, sizeof id.ProductName);

  g_platform = Util_GetPlatform();
  g_versionAbove39 = Util_IsWindowsVersionAbove39();

  char dir[MAX_PATH + 1] = "";
  GetCurrentDirectoryA(sizeof dir, dir);
  JoinPath(g_initScanPath, dir, "initscan.dib");
  dir[0] = 0;
  GetWindowsDirectoryA(dir, sizeof dir);
  JoinPath(g_tempFilePath, dir, "qorntmp.xxx");
  JoinPath(g_batchFilePath, dir, "qornbtch.xxx");
}
