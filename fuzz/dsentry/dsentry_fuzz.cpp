// DS_Entry: the data source, linked into this program with the simulated
// scanner's command library in the machine root, driven by one application
// through a series of triplets with random data blocks, as a TWAIN
// application (well-behaved or not) would drive it.
//
// The input is a series of requests, each four bytes and a data block:
//   DAT (an index into the data types the source serves; bit 7 sends it in
//   the other data group), MSG (an index into the messages, or above them a
//   raw message number), the block's length, a shift byte, then the block.
// The block is copied into a zeroed record of 2048 bytes. Fields that hold
// an application's pointer or handle are made real, as the application owns
// them: a capability's container is a global block holding the rest of the
// data block; a memory transfer's buffer is a block of the declared length
// (a pointer buffer) or a global block of the declared length shifted right
// by the shift byte (a handle buffer, whose real size the source can see);
// an event points at a message record. The user interface is asked for
// without its window and without a parent, as the harness pumps no
// messages. After the series the application ends the session in order.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <vector>

#include "ds/ds_state.h"
#include "fuzz_root.h"
#include "twain.h"
#include "winhost/host.h"
#include "winhost/win32.h"

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

namespace {

struct DataType {
  TW_UINT16 dat;
  TW_UINT32 dg;
};
const DataType kTypes[] = {
    {DAT_IDENTITY, DG_CONTROL},      {DAT_USERINTERFACE, DG_CONTROL}, {DAT_CAPABILITY, DG_CONTROL},
    {DAT_STATUS, DG_CONTROL},        {DAT_PENDINGXFERS, DG_CONTROL},  {DAT_SETUPMEMXFER, DG_CONTROL},
    {DAT_SETUPFILEXFER, DG_CONTROL}, {DAT_XFERGROUP, DG_CONTROL},     {DAT_EVENT, DG_CONTROL},
    {DAT_IMAGEINFO, DG_IMAGE},       {DAT_IMAGELAYOUT, DG_IMAGE},     {DAT_IMAGEMEMXFER, DG_IMAGE},
    {DAT_IMAGENATIVEXFER, DG_IMAGE}, {DAT_IMAGEFILEXFER, DG_IMAGE},   {DAT_PALETTE8, DG_IMAGE},
};
const TW_UINT16 kMessages[] = {MSG_GET,        MSG_GETCURRENT, MSG_GETDEFAULT,   MSG_GETFIRST,     MSG_GETNEXT,
                               MSG_SET,        MSG_RESET,      MSG_QUERYSUPPORT, MSG_OPENDS,       MSG_CLOSEDS,
                               MSG_ENABLEDS,   MSG_DISABLEDS,  MSG_ENDXFER,      MSG_PROCESSEVENT, MSG_XFERREADY,
                               MSG_CLOSEDSREQ, 0x0503 /* MSG_ENABLEDSUIONLY */};
// Room for the largest record, TW_PALETTE8 (1028 bytes).
constexpr size_t kRecord = 2048;
constexpr uint32_t kMaxBuffer = 1u << 20;

TW_IDENTITY g_app;

void Prepare() {
  static bool attached = false;
  static int anchor;
  if (!attached) {
    DS_ProcessAttach(WhModule_FromAddress(&anchor));
    attached = true;
  }
  static bool installed = false;
  if (!installed) {
    FuzzRoot_InstallBuilt("bronvik.so", "C:\\WINDOWS\\BRONVIK.DLL");
    FuzzRoot_InstallFile(DSENTRY_LOC_FILE, "C:\\WINDOWS\\Zentro.loc");
    // Held loaded for the whole run: libFuzzer reads the coverage counters
    // of an instrumented library until the process ends.
    if (!LoadLibraryA("C:\\WINDOWS\\BRONVIK.DLL")) abort();
    installed = true;
  }
  g_app = TW_IDENTITY{};
  g_app.Id = 1;
  g_app.ProtocolMajor = 1;
  g_app.ProtocolMinor = 9;
  g_app.SupportedGroups = DG_CONTROL | DG_IMAGE;
  strcpy(g_app.Manufacturer, "Fuzz");
  strcpy(g_app.ProductFamily, "Fuzz");
  strcpy(g_app.ProductName, "FuzzApp");
}

TW_UINT16 Call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) { return DS_Entry(&g_app, dg, dat, msg, data); }

// One request with its data block made real where it holds the application's memory.
void Send(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, const uint8_t* block, size_t length, unsigned shift) {
  alignas(8) uint8_t record[kRecord] = {};
  memcpy(record, block, std::min(length, kRecord));
  HGLOBAL ours = nullptr;
  void* buffer = nullptr;
  MSG event{};
  switch (dat) {
    case DAT_USERINTERFACE: {
      auto* ui = reinterpret_cast<TW_USERINTERFACE*>(record);
      ui->ShowUI = FALSE;
      ui->ModalUI = FALSE;
      ui->hParent = nullptr;
      break;
    }
    case DAT_CAPABILITY: {
      auto* cap = reinterpret_cast<TW_CAPABILITY*>(record);
      cap->hContainer = nullptr;
      const size_t head = offsetof(TW_CAPABILITY, hContainer);
      if (length > head) {
        ours = GlobalAlloc(GHND, length - head);
        if (void* p = GlobalLock(ours)) {
          memcpy(p, block + head, length - head);
          GlobalUnlock(ours);
        }
        cap->hContainer = ours;
      }
      break;
    }
    case DAT_IMAGEMEMXFER: {
      auto* mem = reinterpret_cast<TW_IMAGEMEMXFER*>(record);
      // The record is packed: its fields are read and written by value.
      const uint32_t length = mem->Memory.Length;
      const uint32_t declared = std::min(length, kMaxBuffer);
      mem->Memory.Length = declared;
      if (mem->Memory.Flags & TWMF_HANDLE) {
        ours = GlobalAlloc(GMEM_MOVEABLE, std::max<uint32_t>(1, declared >> (shift % 8)));
        mem->Memory.TheMem = ours;
      } else {
        buffer = malloc(std::max<uint32_t>(1, declared));
        mem->Memory.TheMem = buffer;
      }
      break;
    }
    case DAT_IMAGENATIVEXFER: memset(record, 0, sizeof(HGLOBAL)); break;
    case DAT_EVENT: {
      memcpy(&event, block, std::min(length, sizeof event));
      event.hwnd = nullptr;
      auto* e = reinterpret_cast<TW_EVENT*>(record);
      e->pEvent = &event;
      break;
    }
    default: break;
  }
  (void)Call(dg, dat, msg, record);
  switch (dat) {
    case DAT_CAPABILITY: {
      HGLOBAL given = reinterpret_cast<TW_CAPABILITY*>(record)->hContainer;
      if (given && given != ours) GlobalFree(given);
      break;
    }
    case DAT_IMAGENATIVEXFER: {
      HGLOBAL image;
      memcpy(&image, record, sizeof image);
      if (image) GlobalFree(image);
      break;
    }
    default: break;
  }
  if (ours) GlobalFree(ours);
  free(buffer);
}

// The application ends the session as TWAIN orders it.
void EndSession() {
  TW_PENDINGXFERS pending{};
  for (int i = 0; i < 3 && g_session.dsState >= kDsXferReady; ++i)
    Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
  if (g_session.dsState >= kDsXferReady) Call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending);
  TW_USERINTERFACE ui{};
  if (g_session.dsState >= kDsEnabled) Call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
  TW_IDENTITY self{};
  if (g_session.dsState >= kDsOpen) Call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &self);
  if (g_session.dsState != kDsClosed || g_session.appIdentity.Id != 0) {
    fprintf(stderr, "DS_Entry: the session does not end (state %d)\n", g_session.dsState);
    abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzRoot_Enter();
  Prepare();
  size_t at = 0;
  int requests = 0;
  while (at + 4 <= size && requests++ < 64) {
    const uint8_t datByte = data[at], msgByte = data[at + 1];
    const size_t length = std::min<size_t>(data[at + 2], size - at - 4);
    const unsigned shift = data[at + 3];
    const uint8_t* block = data + at + 4;
    at += 4 + length;
    const DataType& type = kTypes[(datByte & 0x7F) % (sizeof kTypes / sizeof kTypes[0])];
    TW_UINT32 dg = type.dg;
    if (datByte & 0x80) dg = dg == DG_CONTROL ? DG_IMAGE : DG_CONTROL;
    constexpr size_t kCount = sizeof kMessages / sizeof kMessages[0];
    const TW_UINT16 msg = msgByte < kCount ? kMessages[msgByte] : TW_UINT16(msgByte | (msgByte << 8));
    Send(dg, type.dat, msg, block, length, shift);
  }
  EndSession();
  return 0;
}
