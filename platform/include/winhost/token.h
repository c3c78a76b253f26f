// Tokens: pointers that travel in 32-bit fields. Records of the Windows
// programs this system mirrors carry 32-bit handles and addresses; on a 64-bit
// host the layer hands out a small non-zero token for a pointer instead, and
// gives the pointer back for the token. The same pointer gives the same token
// until it is released.
#pragma once

#include "winhost/kernel.h"

WH_BEGIN_C

DWORD WINAPI WhToken_FromPointer(const void* pointer);
void* WINAPI WhToken_ToPointer(DWORD token);
void WINAPI WhToken_Release(DWORD token);

WH_END_C
