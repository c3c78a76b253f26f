// Handlers of the transfer triplets whose modules are not part of this build
// yet (user interface, transfer set-up, image information and the
// transfers). Each refuses its request as an unsupported one.
#include "ds_state.h"

static TW_UINT16 Unsupported(void) {
  g_conditionCode = TWCC_BADPROTOCOL;
  return TWRC_FAILURE;
}

TW_UINT16 DS_OpUserInterface(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpPendingXfers(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpSetupMemXfer(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpSetupFileXfer(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpXferGroup(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpImageInfo(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpImageLayout(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpImageMemXfer(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpImageNativeXfer(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpImageFileXfer(DsOperation*) { return Unsupported(); }
TW_UINT16 DS_OpPalette8(DsOperation*) { return Unsupported(); }
