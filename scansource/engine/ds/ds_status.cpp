// DG_CONTROL / DAT_STATUS: reports the condition code and clears it.
#include "ds/ds_state.h"

TW_UINT16 DS_OpStatus(DsOperation* op) {
  // Only a get is accepted; any other message fails with bad protocol.
  if (op->msg != MSG_GET) {
    g_session.conditionCode = TWCC_BADPROTOCOL;
    return TWRC_FAILURE;
  }
  pTW_STATUS status = static_cast<pTW_STATUS>(op->data);
  if (!status) {
    g_session.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  status->ConditionCode = g_session.conditionCode;
  status->Reserved = 0;
  // Reading clears the code, so a repeated request reports success unless something failed in
  // between.
  g_session.conditionCode = TWCC_SUCCESS;
  return TWRC_SUCCESS;
}
