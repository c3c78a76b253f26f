// The capability triplet until the capability module lands: refused as an
// unsupported request.
#include "ds_state.h"

TW_UINT16 DS_OpCapability(DsOperation*) {
  g_conditionCode = TWCC_BADPROTOCOL;
  return TWRC_FAILURE;
}
