// Opening and closing the source behind MSG_OPENDS and MSG_CLOSEDS.
//
// The open sequence needs the port lock, the localisation file and the
// scanner command library; until the device layer is bound here no scanner
// can be reached, so every open fails (the caller reports
// TWCC_OPERATIONERROR) and the close has nothing to release.
#include "ds_state.h"

TW_UINT16 DS_OpenSource(void) { return TWRC_FAILURE; }

TW_UINT16 DS_CloseSource(void) { return TWRC_SUCCESS; }
