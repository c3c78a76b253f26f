// The text ids whose key names the localisation file may define, in the
// order of the module's key table; the list ends with -1. The ids come from
// the key table itself (text_ids.h is generated from it), so the two cannot
// drift apart.
#include "loc_table.h"
#include "text_ids.h"
#include "loc/loc_state.h"

static_assert(kTextIdCount == kLocKeyCount, "the key table and kLocKeyCount disagree");

const int g_locKeyIds[kLocKeyCount + 1] = {WH_TEXT_IDS_IN_KEY_ORDER - 1};
