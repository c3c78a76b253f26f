// Handlers of the transfer triplets whose modules are not part of this build
// yet (native and file transfers). Each refuses its request as an
// unsupported one.
#include "ds_state.h"

static TW_UINT16 Unsupported(void) {
  g_conditionCode = TWCC_BADPROTOCOL;
  return TWRC_FAILURE;
}

TW_UINT16 DS_OpImageNativeXfer(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpImageFileXfer(DsOperation*) { return Unsupported(); }
