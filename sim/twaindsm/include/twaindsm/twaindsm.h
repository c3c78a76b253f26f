// The stand-in for the TWAIN source manager of Linux (libtwaindsm.so.2): the
// TWAIN 2 records and codes it speaks beyond the 1.x set of twain.h, and
// where it looks for data sources.
//
// A client loads the library with dlopen and calls DSM_Entry, as it calls the
// real manager. Data sources are the *.ds regular files (symlinks skipped) in
// the folders of the search root, /usr/local/lib/twain unless the
// environment variable below names another, read at MSG_OPENDSM.
#pragma once

#include "twain.h"

#ifdef __cplusplus
extern "C" {
#endif

#define TWAINDSM_SEARCH_ROOT_VARIABLE "TWAINDSM_SEARCH_ROOT"
#define TWAINDSM_DEFAULT_SEARCH_ROOT "/usr/local/lib/twain"

// ---- TWAIN 2 additions (the standard's values) -------------------------------
#define DAT_CALLBACK 0x0010
#define DAT_ENTRYPOINT 0x0403
#define MSG_REGISTER_CALLBACK 0x0902

typedef TW_HANDLE (*DSM_MEMALLOCATE)(TW_UINT32 size);
typedef void (*DSM_MEMFREE)(TW_HANDLE handle);
typedef TW_MEMREF (*DSM_MEMLOCK)(TW_HANDLE handle);
typedef void (*DSM_MEMUNLOCK)(TW_HANDLE handle);

#pragma pack(push, 2)

// The manager's entry and its memory calls, for DAT_ENTRYPOINT MSG_GET.
typedef struct TW_ENTRYPOINT {
  TW_UINT32 Size;
  DSMENTRYPROC DSM_Entry;
  DSM_MEMALLOCATE DSM_MemAllocate;
  DSM_MEMFREE DSM_MemFree;
  DSM_MEMLOCK DSM_MemLock;
  DSM_MEMUNLOCK DSM_MemUnlock;
} TW_ENTRYPOINT, *pTW_ENTRYPOINT;

// The client's callback for the notices of one source (DAT_CALLBACK
// MSG_REGISTER_CALLBACK): CallBackProc is called as a DSMENTRYPROC with the
// source as origin, the client as destination, DG_CONTROL DAT_NULL and the
// notice as message.
typedef struct TW_CALLBACK {
  TW_MEMREF CallBackProc;
  TW_UINT32 RefCon;
  TW_INT16 Message;
} TW_CALLBACK, *pTW_CALLBACK;

#pragma pack(pop)

// The manager's one entry.
TW_UINT16 DSM_Entry(pTW_IDENTITY origin, pTW_IDENTITY destination, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF data);

#ifdef __cplusplus
}
#endif
