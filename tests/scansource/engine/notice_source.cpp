// A minimal data source for testing the host's source manager: enabling it
// sends MSG_XFERREADY and then MSG_CLOSEDSREQ through DSM_Entry, found as
// the built-in "TWAIN_32.dll" by ordinal 1.
#include "twain.h"
#include "winhost/win32.h"

static TW_IDENTITY g_self;

static void Send(pTW_IDENTITY app, TW_UINT16 msg) {
  HMODULE twain = LoadLibraryA("TWAIN_32.dll");
  if (!twain) return;
  auto entry = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void (*)()>(GetProcAddress(twain, MAKEINTRESOURCEA(1))));
  if (entry) entry(&g_self, app, DG_CONTROL, DAT_NULL, msg, nullptr);
  FreeLibrary(twain);
}

extern "C" WH_EXPORT TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                        TW_MEMREF data) {
  if (dg != DG_CONTROL) return TWRC_FAILURE;
  if (dat == DAT_IDENTITY && msg == MSG_GET) {
    *static_cast<pTW_IDENTITY>(data) = g_self;
    return TWRC_SUCCESS;
  }
  if (dat == DAT_IDENTITY && msg == MSG_OPENDS) {
    g_self = *static_cast<pTW_IDENTITY>(data);
    return TWRC_SUCCESS;
  }
  if (dat == DAT_USERINTERFACE && msg == MSG_ENABLEDS) {
    Send(origin, MSG_XFERREADY);
    Send(origin, MSG_CLOSEDSREQ);
    return TWRC_SUCCESS;
  }
  if (dat == DAT_STATUS && msg == MSG_GET) {
    *static_cast<pTW_STATUS>(data) = TW_STATUS{0, 0};
    return TWRC_SUCCESS;
  }
  return TWRC_FAILURE;
}
