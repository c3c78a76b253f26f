// The DG_CONTROL requests around a transfer: pending transfers and the end of
// a transfer, the memory and file transfer set-up, and the transfer group.
#include <string.h>

#include "bronvik.h"
#include "command_ids.h"
#include "dev_blocks.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "unit_codes.h"
#include "uivalue.h"
#include "value_ids.h"
#include "xfer.h"
#include "xfer_run.h"
#include "dev/dev_scanner.h"
#include "xfer/xfer_state.h"

static const char kDefaultXferFile[] = "QORNXFER.BMP";

// The default name until the application names a file: a file transfer
// without DAT_SETUPFILEXFER writes it (a bare name, in the working folder).
char g_xferFileName[256] = "QORNXFER.BMP";

static TW_UINT16 Fail(TW_UINT16 cc) {
  g_session.conditionCode = cc;
  return TWRC_FAILURE;
}

static bool StateIn(int low, int high) { return g_session.dsState >= low && g_session.dsState <= high; }

int g_xfersLeft;

// The end of a transfer from states 6 and 7: back to 5, nothing pending.
static TW_UINT16 EndToStateFive(pTW_PENDINGXFERS pending) {
  g_xfersLeft = 0;
  g_session.dsState = kDsEnabled;
  pending->Count = 0;
  if (!g_disabledOnce) Xfer_EndTransferUI();
  Xfer_ContinueRun();
  return TWRC_SUCCESS;
}

// The end of one transfer of an enable without the window: while the
// transfer count allows more and, scanning from the feeder, a sheet is
// left, the next transfer is pending (state 6). A count of -1 takes what
// the source has: every sheet of the feeder, one image of the flatbed. The
// feeder is asked again once its scan has ended, so that its capabilities
// follow the sheets.
static TW_UINT16 EndOneTransfer(pTW_PENDINGXFERS pending) {
  if (g_xfersLeft > 0) --g_xfersLeft;
  int source = 0;
  UIValue_Get(kValSource, &source);
  if (source != SRC_FEEDER && g_xfersLeft < 0) g_xfersLeft = 0;
  if (source == SRC_FEEDER) {
    int32_t handle = 0;
    UIValue_Get(kValDeviceHandle, &handle);
    g_scanner.devStatus.length = sizeof(DevStatus);
    if (!Dev_IsPaperInFeeder(static_cast<uint32_t>(handle), &g_scanner.devStatus)) g_xfersLeft = 0;
  }
  if (g_xfersLeft == 0) return EndToStateFive(pending);
  g_session.dsState = kDsXferReady;
  pending->Count = static_cast<TW_UINT16>(g_xfersLeft);
  return TWRC_SUCCESS;
}

void Xfer_EndDeviceScan(void) {
  if (g_session.dsState != kDsTransferring) return;
  if (g_xferState.phase == kXferPhaseReading) {
    // The transfer stops before its end (a pass half read, or between the
    // passes of a three-pass scan): the strip reader's end handling ends
    // the device scan as an abandoned one, once.
    g_xferState.phase = kXferPhaseEnded;
    Xfer_ReadStrip(nullptr);
  }
  if (!g_scanEnded) {
    uint8_t endByte = g_scanner.endScanByte;
    Xfer_DeviceCommand(QX_CMD_END, &endByte, nullptr);
    g_scanEnded = 1;
  }
  // Whatever was read, the transfer is over: the next one starts afresh.
  g_xferState.phase = kXferPhaseEnded;
}

TW_UINT16 DS_OpPendingXfers(DsOperation* op) {
  pTW_PENDINGXFERS pending = static_cast<pTW_PENDINGXFERS>(op->data);
  if (op->msg != MSG_GET && op->msg != MSG_RESET && op->msg != MSG_ENDXFER) return Fail(TWCC_BADPROTOCOL);
  if (!pending) return Fail(TWCC_BADVALUE);
  switch (op->msg) {
    case MSG_GET:
      if (!StateIn(kDsOpen, kDsTransferring)) return Fail(TWCC_SEQERROR);
      // The feeder's paper as the device last reported it.
      if (Dev_Caps().probeBits & QX_PROBE_FEEDER_PAPER) {
        g_session.dsState = kDsXferReady;
        pending->Count = static_cast<TW_UINT16>(-1);
      } else {
        g_session.dsState = kDsEnabled;
        pending->Count = 1;
      }
      return TWRC_SUCCESS;
    case MSG_RESET:
      if (!StateIn(kDsXferReady, kDsTransferring)) return Fail(TWCC_SEQERROR);
      Xfer_EndDeviceScan();
      g_xferState.phase = kXferPhaseEnded;
      return EndToStateFive(pending);
    default:  // MSG_ENDXFER
      if (g_session.dsState == kDsEnabled) {
        Xfer_EndTransferUI();
        pending->Count = 0;
        Xfer_ContinueRun();
        return TWRC_SUCCESS;
      }
      if (g_session.dsState == kDsXferReady) {
        g_xferState.phase = kXferPhaseEnded;
        return EndOneTransfer(pending);
      }
      if (g_session.dsState != kDsTransferring) return Fail(TWCC_SEQERROR);
      Xfer_EndDeviceScan();
      return EndOneTransfer(pending);
  }
}

TW_UINT16 DS_OpSetupMemXfer(DsOperation* op) {
  if (!StateIn(kDsOpen, kDsXferReady)) return Fail(TWCC_SEQERROR);
  switch (op->msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: {
      pTW_SETUPMEMXFER setup = static_cast<pTW_SETUPMEMXFER>(op->data);
      if (!setup) return Fail(TWCC_BADVALUE);
      setup->MinBufSize = 65536;
      setup->MaxBufSize = 16777215;
      setup->Preferred = 1048576;
      return TWRC_SUCCESS;
    }
    case MSG_SET:
    case MSG_RESET: return TWRC_SUCCESS;
    default: return Fail(TWCC_BADPROTOCOL);
  }
}

static void FillFileRecord(pTW_SETUPFILEXFER setup, const char* name) {
  memset(setup->FileName, 0, sizeof setup->FileName);
  const size_t n = strnlen(name, sizeof setup->FileName - 1);
  memcpy(setup->FileName, name, n);
  setup->Format = TWFF_BMP;
}

TW_UINT16 DS_OpSetupFileXfer(DsOperation* op) {
  if (!StateIn(kDsOpen, kDsXferReady)) return Fail(TWCC_SEQERROR);
  pTW_SETUPFILEXFER setup = static_cast<pTW_SETUPFILEXFER>(op->data);
  switch (op->msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
    case MSG_RESET:
    case MSG_SET: break;
    default: return Fail(TWCC_BADPROTOCOL);
  }
  if (!setup) return Fail(TWCC_BADVALUE);
  switch (op->msg) {
    case MSG_GET:
    case MSG_GETCURRENT: FillFileRecord(setup, g_xferFileName); return TWRC_SUCCESS;
    case MSG_GETDEFAULT: FillFileRecord(setup, kDefaultXferFile); return TWRC_SUCCESS;
    case MSG_RESET:
      strcpy(g_xferFileName, kDefaultXferFile);
      FillFileRecord(setup, kDefaultXferFile);
      return TWRC_SUCCESS;
    default: {  // MSG_SET
      int scanMode = 0;
      UIValue_Get(kValScanMode, &scanMode);
      if (setup->Format != TWFF_BMP || !Job_IsFileTypeAllowed(scanMode, 0)) return Fail(TWCC_BADVALUE);
      // The application's name need not be terminated within its field.
      memcpy(g_xferFileName, setup->FileName, sizeof g_xferFileName - 1);
      g_xferFileName[sizeof g_xferFileName - 1] = 0;
      return TWRC_SUCCESS;
    }
  }
}

TW_UINT16 DS_OpXferGroup(DsOperation* op) {
  if (!StateIn(kDsOpen, kDsXferReady)) return Fail(TWCC_SEQERROR);
  switch (op->msg) {
    case MSG_GET:
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT:
    case MSG_RESET: {
      TW_UINT32* group = static_cast<TW_UINT32*>(op->data);
      if (!group) return Fail(TWCC_BADVALUE);
      *group = DG_IMAGE;
      return TWRC_SUCCESS;
    }
    case MSG_SET: return TWRC_SUCCESS;
    default: return Fail(TWCC_BADPROTOCOL);
  }
}
