// DS_Entry: the one TWAIN entry of the data source, and the dispatch of each
// triplet to its handler.
#include "ds/ds_state.h"
#include "window_hooks.h"
#include "window_seam.h"

DsSession g_session;
int g_networkMode;
int g_platform;
int g_versionAbove39;
char g_initScanPath[256];
char g_tempFilePath[256];
char g_batchFilePath[256];
HINSTANCE g_instance;
HINSTANCE g_resInstance;
HACCEL g_accelTable;

const DsOpEntry g_controlOps[] = {
    {DAT_IDENTITY, DS_OpIdentity},
    {DAT_USERINTERFACE, DS_OpUserInterface},
    {DAT_CAPABILITY, DS_OpCapability},
    {DAT_STATUS, DS_OpStatus},
    {DAT_PENDINGXFERS, DS_OpPendingXfers},
    {DAT_SETUPMEMXFER, DS_OpSetupMemXfer},
    {DAT_SETUPFILEXFER, DS_OpSetupFileXfer},
    {DAT_XFERGROUP, DS_OpXferGroup},
    {0, nullptr},
};

const DsOpEntry g_imageOps[] = {
    {DAT_IMAGEINFO, DS_OpImageInfo},
    {DAT_IMAGELAYOUT, DS_OpImageLayout},
    {DAT_IMAGEMEMXFER, DS_OpImageMemXfer},
    {DAT_IMAGENATIVEXFER, DS_OpImageNativeXfer},
    {DAT_IMAGEFILEXFER, DS_OpImageFileXfer},
    {DAT_PALETTE8, DS_OpPalette8},
    {0, nullptr},
};

TW_UINT16 DS_DispatchTable(DsOperation* op, const DsOpEntry* table, TW_UINT16 dat) {
  for (const DsOpEntry* row = table; row->handler; ++row) {
    if (row->dat == dat) return row->handler(op);
  }
  g_session.conditionCode = TWCC_BADPROTOCOL;
  return TWRC_FAILURE;
}

// DAT_EVENT / MSG_PROCESSEVENT: the application offers each message of its
// loop while the source is enabled; the scan window's dialog handling may
// take it.
static TW_UINT16 DS_ProcessEvent(TW_MEMREF data) {
  if (g_session.dsState < kDsEnabled || g_session.dsState > kDsTransferring) {
    g_session.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  HWND mainWnd = DS_MainWindow();
  if (!mainWnd) return TWRC_NOTDSEVENT;
  pTW_EVENT event = static_cast<pTW_EVENT>(data);
  if (!event) {
    g_session.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  if (!UIFx_TakeDialogMessage(mainWnd, g_accelTable, event->pEvent)) return TWRC_NOTDSEVENT;
  event->TWMessage = MSG_NULL;
  return TWRC_DSEVENT;
}

extern "C" WH_EXPORT TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                        TW_MEMREF data) {
  // While the source runs its own message loop, that loop's thread serves
  // every call.
  TW_UINT16 rc = TWRC_FAILURE;
  if (DS_OwnLoopTakes(origin, dg, dat, msg, data, &rc)) return rc;
  return DS_Serve(origin, dg, dat, msg, data);
}

TW_UINT16 DS_Serve(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
  // A second application is neither served nor answered; the connected
  // application's condition code stays as it is.
  if (g_session.appIdentity.Id != 0 && (!origin || origin->Id != g_session.appIdentity.Id)) return TWRC_SUCCESS;
  if (msg == MSG_PROCESSEVENT && dat == DAT_EVENT) return DS_ProcessEvent(data);
  // A DG_CONTROL request leaves the code of an earlier failure for DAT_STATUS.
  if (dg != DG_CONTROL && dat != DAT_STATUS) g_session.conditionCode = TWCC_SUCCESS;
  DsOperation op{origin, dg, dat, msg, data};
  switch (dg) {
    case DG_CONTROL: return DS_DispatchTable(&op, g_controlOps, dat);
    case DG_IMAGE: return DS_DispatchTable(&op, g_imageOps, dat);
    default: g_session.conditionCode = TWCC_BADPROTOCOL; return TWRC_FAILURE;
  }
}

extern "C" WH_EXPORT int GetDataSourceName(char* buffer) {
  if (!buffer) return 0;
  return LoadStringA(g_resInstance, 2, buffer, 21);
}
