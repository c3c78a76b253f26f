/*
 * Translates between TWAIN names and their numbers in both directions, using one table of name and
 * value pairs. The same value recurs in different groups, so every lookup is limited to names that
 * begin with the given prefix.
 */
#include "names.h"

#include <stdlib.h>
#include <string.h>

#include "twain.h"

namespace {

struct Name {
  const char* name;
  uint32_t value;
};

// Stringizing gives each entry its name as text alongside the constant's value.
#define N(x) {#x, x}
const Name kNames[] = {
    N(DG_CONTROL), N(DG_IMAGE), N(DG_AUDIO),
    N(DAT_NULL), N(DAT_CAPABILITY), N(DAT_EVENT), N(DAT_IDENTITY), N(DAT_PARENT), N(DAT_PENDINGXFERS),
    N(DAT_SETUPMEMXFER), N(DAT_SETUPFILEXFER), N(DAT_STATUS), N(DAT_USERINTERFACE), N(DAT_XFERGROUP),
    N(DAT_IMAGEINFO), N(DAT_IMAGELAYOUT), N(DAT_IMAGEMEMXFER), N(DAT_IMAGENATIVEXFER), N(DAT_IMAGEFILEXFER),
    N(DAT_PALETTE8),
    N(MSG_NULL), N(MSG_GET), N(MSG_GETCURRENT), N(MSG_GETDEFAULT), N(MSG_GETFIRST), N(MSG_GETNEXT), N(MSG_SET),
    N(MSG_RESET), N(MSG_XFERREADY), N(MSG_CLOSEDSREQ), N(MSG_CLOSEDSOK), N(MSG_OPENDSM), N(MSG_CLOSEDSM),
    N(MSG_OPENDS), N(MSG_CLOSEDS), N(MSG_USERSELECT), N(MSG_DISABLEDS), N(MSG_ENABLEDS), N(MSG_PROCESSEVENT),
    N(MSG_ENDXFER),
    N(TWRC_SUCCESS), N(TWRC_FAILURE), N(TWRC_CHECKSTATUS), N(TWRC_CANCEL), N(TWRC_DSEVENT), N(TWRC_NOTDSEVENT),
    N(TWRC_XFERDONE), N(TWRC_ENDOFLIST),
    N(TWCC_SUCCESS), N(TWCC_BUMMER), N(TWCC_LOWMEMORY), N(TWCC_NODS), N(TWCC_MAXCONNECTIONS),
    N(TWCC_OPERATIONERROR), N(TWCC_BADCAP), N(TWCC_BADPROTOCOL), N(TWCC_BADVALUE), N(TWCC_SEQERROR),
    N(TWCC_BADDEST),
};
#undef N

}  // namespace

bool ParseTwainValue(const std::string& text, const char* prefix, uint32_t* value) {
  const size_t prefixLength = strlen(prefix);
  for (const Name& n : kNames) {
    // The match ignores case, so "dat_identity" works. The prefix check keeps a name of another
    // group from being accepted, such as DAT_NULL where a DG_ is expected.
    if (strncmp(n.name, prefix, prefixLength) == 0 && strcasecmp(n.name, text.c_str()) == 0) {
      *value = n.value;
      return true;
    }
  }
  if (text.empty()) return false;
  char* end = nullptr;
  // Base 0 reads "0x20" as hexadecimal, a leading "0" as octal and anything else as decimal;
  // trailing text is refused.
  const unsigned long parsed = strtoul(text.c_str(), &end, 0);
  if (*end != 0 || parsed > 0xffffffffu) return false;
  *value = static_cast<uint32_t>(parsed);
  return true;
}

const char* TwainName(const char* prefix, uint32_t value) {
  const size_t prefixLength = strlen(prefix);
  for (const Name& n : kNames) {
    if (n.value == value && strncmp(n.name, prefix, prefixLength) == 0) return n.name;
  }
  // The first entry with a matching prefix and value wins.
  return "";
}
