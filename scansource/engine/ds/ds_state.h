// Process-wide TWAIN state of the data source and the request record that
// DS_Entry hands to each triplet handler.
#pragma once

#include <stdint.h>

#include "window_seam.h"
#include "twain.h"
#include "winhost/win32.h"

// The TWAIN state times 100, the value g_session.dsState holds (states 3 to 7).
enum DsState : int {
  kDsClosed = 300,        // 3: the source manager is open, the source is not
  kDsOpen = 400,          // 4: open, capabilities negotiable
  kDsEnabled = 500,       // 5: enabled, waiting for its user or a scan
  kDsXferReady = 600,     // 6: a transfer is ready
  kDsTransferring = 700,  // 7: a transfer is under way
};

// The calling application's class, the value g_session.appClass holds, decided at
// MSG_OPENDS from the product name (DS_ClassifyApplication).
enum AppClass : int {
  kAppClassNone = 0,  // none of the known applications
  kAppClassPhotoshop = 1,
  kAppClassOmniPage = 2,
  kAppClassWinFax = 3,
  kAppClassImagePals = 4,
  kAppClassPhotoStyler = 5,
  kAppClassTypeReader = 6,
  kAppClassPicturePublisher = 7,
  kAppClassTextBridge = 8,  // and the other readers of text, or an empty name
  kAppClassPageManager = 9,
  kAppClassXscan = 10,
  kAppClassCaere = 11,
  kAppClassPhotoEditor = 15,
  kAppClassScanManager = 30,  // the maker's own scan manager
};

// The session with the application, owned by the front door (ds/): the
// TWAIN state, the two identities, the application's class and the
// condition code. DS_Entry and its handlers change it; the other modules
// only read it. The window never sees it.
// The identities are packed records (2-byte alignment); each starts on an
// 8-byte boundary, as a global of its own would, so that its 32-bit fields
// (Id) are aligned for whoever reads them through a pointer or reference.
struct DsSession {
  int dsState = kDsClosed;               // a DsState
  TW_UINT16 conditionCode = 0;           // reported (and cleared) by DAT_STATUS
  alignas(8) TW_IDENTITY dsIdentity{};   // the source's own identity
  alignas(8) TW_IDENTITY appIdentity{};  // the connected application; Id 0 when none
  int appClass = kAppClassNone;          // an AppClass, decided at MSG_OPENDS
};
extern DsSession g_session;

extern HINSTANCE g_instance;  // the data source's module (value 7004)
extern int g_networkMode;     // decided once at process attach
extern int g_platform;        // 1 Win32s, 2 Windows 9x, 3 NT family
extern char g_tempFilePath[256];
extern char g_batchFilePath[256];
// 1 from the application's first disable of the source on.
extern int g_disabledOnce;

struct DsOperation {
  pTW_IDENTITY origin;
  TW_UINT32 dg;
  TW_UINT16 dat;
  TW_UINT16 msg;
  TW_MEMREF data;
};

typedef TW_UINT16 (*DsHandler)(DsOperation* op);

struct DsOpEntry {
  TW_UINT16 dat;
  DsHandler handler;
};

extern const DsOpEntry g_controlOps[];
extern const DsOpEntry g_imageOps[];

// The attach initialisation that DllMain runs for the library's instance.
void DS_ProcessAttach(HINSTANCE instance);
TW_UINT16 DS_DispatchTable(DsOperation* op, const DsOpEntry* table, TW_UINT16 dat);
void DS_SendXferReady(void);
// Whether the notices go to the Linux source manager (no host TWAIN_32.dll).
int DS_NoticesGoToLinuxManager(void);

// The source's own message loop (ds_ownloop.cpp) for clients that do not
// pass it its window's messages.
TW_UINT16 DS_Serve(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
int DS_OwnLoopTakes(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data, TW_UINT16* rc);
int DS_OnOwnLoop(void);
TW_UINT16 DS_StartOwnLoop(DsOperation* enable);
void DS_OwnLoopCloseRequested(void);
void DS_EndOwnLoop(void);
// The main scan window while it exists (value 7002).
HWND DS_MainWindow(void);
// The scan window and its helper windows, destroyed (the close, and the end
// of the own loop, whose thread owns them).
void DS_DestroyWindows(void);

int DS_ClassifyApplication(const char* productName);
TW_UINT16 DS_OpenSource(void);
TW_UINT16 DS_CloseSource(void);

// Triplet handlers.
TW_UINT16 DS_OpIdentity(DsOperation* op);
TW_UINT16 DS_OpUserInterface(DsOperation* op);
TW_UINT16 DS_OpCapability(DsOperation* op);
TW_UINT16 DS_OpStatus(DsOperation* op);
TW_UINT16 DS_OpPendingXfers(DsOperation* op);
TW_UINT16 DS_OpSetupMemXfer(DsOperation* op);
TW_UINT16 DS_OpSetupFileXfer(DsOperation* op);
TW_UINT16 DS_OpXferGroup(DsOperation* op);
TW_UINT16 DS_OpImageInfo(DsOperation* op);
TW_UINT16 DS_OpImageLayout(DsOperation* op);
TW_UINT16 DS_OpImageMemXfer(DsOperation* op);
TW_UINT16 DS_OpImageNativeXfer(DsOperation* op);
TW_UINT16 DS_OpImageFileXfer(DsOperation* op);
TW_UINT16 DS_OpPalette8(DsOperation* op);

extern "C" {
TW_UINT16 DS_Entry(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);
int GetDataSourceName(char* buffer);
}
