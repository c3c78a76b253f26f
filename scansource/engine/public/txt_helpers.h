// Thin memory and text helpers shared by the engine and the scan window.
#pragma once

#include <stddef.h>

#include "winhost/win32.h"

// A zero-filled movable block, locked; 0 (and both cleared) when either step
// fails.
int Mem_AllocGlobal(HGLOBAL* handle, void** pointer, size_t size);
// Unlocks when locked, frees, clears both; always 1.
int Mem_FreeGlobal(HGLOBAL* handle, void** pointer);

int Txt_ParseInt(const char* text);
int Txt_FilterNumeric(char* text, int integerMode);
int Txt_HasPrefixNoCase(const char* text, const char* prefix);

int Util_ReturnZero(void);
