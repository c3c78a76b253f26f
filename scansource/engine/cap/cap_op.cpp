// DG_CONTROL / DAT_CAPABILITY. Every message is answered in every state: the
// table keeps its containers from one open to the next. Sets and resets
// are refused while a transfer is ready or under way (states 6 and 7).
#include "cap/cap_negotiate.h"
#include "cap/cap_table.h"
#include "dev_command.h"
#include "ds/ds_state.h"
#include "uivalue.h"
#include "value_ids.h"
#include "dev/dev_scanner.h"

TW_UINT16 DS_OpCapability(DsOperation* op) {
  pTW_CAPABILITY cap = static_cast<pTW_CAPABILITY>(op->data);
  if (!cap) {
    g_session.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // A transfer ready or under way keeps the values it was announced with:
  // what the capabilities read is what it delivers. Their sets wait for it.
  if ((op->msg == MSG_SET || op->msg == MSG_RESET) &&
      (g_session.dsState == kDsXferReady || g_session.dsState == kDsTransferring)) {
    g_session.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  switch (op->msg) {
    case MSG_GET: return Cap_Get(cap);
    case MSG_GETCURRENT:
    case MSG_GETDEFAULT: return Cap_GetCurrentOrDefault(cap, op->msg);
    case MSG_SET: return Cap_Set(cap);
    case MSG_RESET: {
      // No container is returned: hContainer is left as the caller sent it.
      ScanJob* job = nullptr;
      UIValue_Get(kValCurrentJob, &job);
      const int index = Cap_IdToIndex(cap->Cap);
      // The two resolutions are one value of the job: both go back together.
      if (index == 38 || index == 39) Cap_BuildEntry(&g_scanner.deviceInfo, index == 38 ? 39 : 38, job);
      if (Cap_BuildEntry(&g_scanner.deviceInfo, index, job)) return TWRC_SUCCESS;
      g_session.conditionCode = TWCC_BADCAP;
      return TWRC_FAILURE;
    }
    default: g_session.conditionCode = TWCC_BADPROTOCOL; return TWRC_FAILURE;
  }
}
