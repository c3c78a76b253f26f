// DG_CONTROL / DAT_IDENTITY: the source's identity, and the opening and
// closing of the connection with one application.
#include <string.h>

#include "ds/ds_state.h"
#include "window_hooks.h"

static const char kNetworkSuffix[] = "/Network";

// Appends "/Network" unless the name already ends with it, so repeated MSG_GET calls never stack
// it. strncat is bounded by the 34-byte field, so a name near that length gets a cut suffix. For
// example, "Scanner" (7 characters) becomes "Scanner/Network" (15 characters).
static void AddNetworkSuffix(char (&name)[34]) {
  const size_t n = strlen(name);
  const size_t s = sizeof kNetworkSuffix - 1;
  if (n >= s && strcmp(name + n - s, kNetworkSuffix) == 0) return;
  strncat(name, kNetworkSuffix, sizeof name - 1 - n);
}

// The open is accepted only in state 3 with no application connected.
static TW_UINT16 OpenDs(DsOperation* op) {
  if (g_session.dsState != kDsClosed) {
    g_session.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  if (g_session.appIdentity.Id != 0) {
    g_session.conditionCode = TWCC_MAXCONNECTIONS;
    MessageBoxA(UIFx_FocusWindow(), "appIdentity.Id != 0, please tell dorin", "error", MB_OK);
    return TWRC_FAILURE;
  }
  if (!op->origin) {
    g_session.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  // Both identities are stored and the application is classified before DS_OpenSource runs. If the
  // open fails, the state stays at 3.
  g_session.appIdentity = *op->origin;
  g_session.dsIdentity = *static_cast<pTW_IDENTITY>(op->data);
  g_session.appClass = DS_ClassifyApplication(g_session.appIdentity.ProductName);
  if (DS_OpenSource() != TWRC_SUCCESS) {
    g_session.conditionCode = TWCC_OPERATIONERROR;
    return TWRC_FAILURE;
  }
  g_session.dsState = kDsOpen;
  return TWRC_SUCCESS;
}

// Accepted from states 4 to 7. The connection is released and the state set to 3 before the
// message pump and the source's teardown run.
static TW_UINT16 CloseDs(void) {
  if (g_session.dsState < kDsOpen || g_session.dsState > kDsTransferring) {
    g_session.conditionCode = TWCC_SEQERROR;
    return TWRC_FAILURE;
  }
  g_session.appIdentity.Id = 0;
  g_session.dsState = kDsClosed;
  UIFx_PumpMessages();
  DS_CloseSource();
  return TWRC_SUCCESS;
}

TW_UINT16 DS_OpIdentity(DsOperation* op) {
  pTW_IDENTITY identity = static_cast<pTW_IDENTITY>(op->data);
  // MSG_CLOSEDS needs no record, while MSG_GET writes one and MSG_OPENDS reads one.
  if (!identity && op->msg != MSG_CLOSEDS) {
    g_session.conditionCode = TWCC_BADVALUE;
    return TWRC_FAILURE;
  }
  switch (op->msg) {
    case MSG_GET:
      *identity = g_session.dsIdentity;
      if (g_networkMode) AddNetworkSuffix(identity->ProductName);
      return TWRC_SUCCESS;
    case MSG_OPENDS: return OpenDs(op);
    case MSG_CLOSEDS: return CloseDs();
    default: g_session.conditionCode = TWCC_BADPROTOCOL; return TWRC_FAILURE;
  }
}

// The first prefix that matches the name (cut to 50 characters) decides, so order matters. A null
// or empty name counts as TextBridge, and an unmatched name gives kAppClassNone.
int DS_ClassifyApplication(const char* productName) {
  struct ClassEntry {
    const char* prefix;
    int appClass;
  };
  static const ClassEntry kClasses[] = {
      {"Photoshop", kAppClassPhotoshop},
      {"TypeReader", kAppClassTypeReader},
      {"OmniPage", kAppClassOmniPage},
      {"Caere Application", kAppClassCaere},
      {"WinFax", kAppClassWinFax},
      {"ImagePals Enhancer", kAppClassImagePals},
      {"PhotoStyler", kAppClassPhotoStyler},
      {"Micrografx Picture Publisher", kAppClassPicturePublisher},
      {"VX9", kAppClassScanManager},
      {"Velmora Scan Manager", kAppClassScanManager},
      {"TextBridge", kAppClassTextBridge},
      {"<?>", kAppClassTextBridge},
      {"Microsoft Publisher", kAppClassTextBridge},
      {"Laserfax", kAppClassTextBridge},
      {"Imaging", kAppClassTextBridge},
      {" Imaging", kAppClassTextBridge},
      {"PageManager", kAppClassPageManager},
      {"Copier", kAppClassPageManager},
      {"Xscan Module", kAppClassXscan},
      {"Microsoft Photo Editor", kAppClassPhotoEditor},
  };
  // The buffer is zero-filled, so the offset-8 comparison below stays inside it even for a short
  // name.
  char name[51] = {};
  if (productName) strncpy(name, productName, 50);
  int appClass = kAppClassNone;
  if (name[0] == 0) {
    appClass = kAppClassTextBridge;
  } else {
    for (const ClassEntry& entry : kClasses) {
      if (strncmp(name, entry.prefix, strlen(entry.prefix)) == 0) {
        appClass = entry.appClass;
        break;
      }
    }
  }
  // Whatever the prefix match gave, a name with "WinFax" at offset 8 is WinFax. For example,
  // "ABCDEFGHWinFax" gives kAppClassWinFax.
  if (memcmp(name + 8, "WinFax", 6) == 0) appClass = kAppClassWinFax;
  return appClass;
}
