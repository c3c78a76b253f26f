// The layer's replace for a file written piece by piece: for a tool whose
// file is too large to hold whole (a scanned page). The other replaces are in
// winhost/host.h (WhFile_Replace).
#pragma once

#include "winhost/types.h"

WH_BEGIN_C

// For a tool writing a file too large to hold whole (a scanned page): the
// replace of WhFile_Replace, the new file's bytes written piece by piece by
// `fill` through WhFile_ReplaceWrite, in any order, at any offsets. The file
// takes its name only when `fill` answers TRUE and every piece was written;
// otherwise it stays as it was, FALSE with the last error (ERROR_DISK_FULL
// when a piece did not fit, else the one `fill` set).
typedef struct WhReplace WH_REPLACE;
typedef BOOL(WINAPI* WH_REPLACE_FILL)(WH_REPLACE* replace, void* context);
BOOL WINAPI WhFile_ReplaceWith(const char* linuxPath, WH_REPLACE_FILL fill, void* context);
// Writes `size` bytes at `offset` of the new file, through the free space
// above as a program's write (a file change); FALSE with the last error set.
BOOL WINAPI WhFile_ReplaceWrite(WH_REPLACE* replace, const void* data, DWORD size, ULONGLONG offset);

WH_END_C
