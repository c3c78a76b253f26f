// Resources of a module: string tables, dialog templates, menus, accelerators,
// bitmaps, icons, cursors and custom types, looked up by the module's instance.
//
// A module carries its resources as one blob in the binary .res format of
// 32-bit Windows (a run of entries, each a header with type, name, language
// and flags, then the data, both DWORD-aligned; the payloads in their usual
// binary forms: string blocks of 16 counted UTF-16 strings, DLGTEMPLATE and
// DLGTEMPLATEEX, MENUITEMTEMPLATE, ACCEL records, packed DIBs, group icon and
// cursor directories, DLGINIT records). The resource compiler (tools/rc)
// turns a resource script into a source file that registers its blob at load:
//     WhModule_RegisterResources(anchor, blob, size);
// where `anchor` is an address inside the module, as for WH_DLLMAIN.
#pragma once

#include "winhost/kernel.h"

WH_BEGIN_C

void WINAPI WhModule_RegisterResources(const void* anchor, const void* blob, size_t size);

#define RT_CURSOR MAKEINTRESOURCEA(1)
#define RT_BITMAP MAKEINTRESOURCEA(2)
#define RT_ICON MAKEINTRESOURCEA(3)
#define RT_MENU MAKEINTRESOURCEA(4)
#define RT_DIALOG MAKEINTRESOURCEA(5)
#define RT_STRING MAKEINTRESOURCEA(6)
#define RT_FONTDIR MAKEINTRESOURCEA(7)
#define RT_FONT MAKEINTRESOURCEA(8)
#define RT_ACCELERATOR MAKEINTRESOURCEA(9)
#define RT_RCDATA MAKEINTRESOURCEA(10)
#define RT_MESSAGETABLE MAKEINTRESOURCEA(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCEA(12)
#define RT_GROUP_ICON MAKEINTRESOURCEA(14)
#define RT_VERSION MAKEINTRESOURCEA(16)
#define RT_DLGINIT MAKEINTRESOURCEA(240)

// Names and types are integer ids (MAKEINTRESOURCE) or strings, which also
// match a "#123" form and compare without regard to case.
HRSRC WINAPI FindResourceA(HMODULE module, LPCSTR name, LPCSTR type);
HRSRC WINAPI FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type);
HGLOBAL WINAPI LoadResource(HMODULE module, HRSRC resource);
LPVOID WINAPI LockResource(HGLOBAL resource);
DWORD WINAPI SizeofResource(HMODULE module, HRSRC resource);
BOOL WINAPI FreeResource(HGLOBAL resource);
int WINAPI LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
int WINAPI LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size);
#define FindResource FindResourceA
#define LoadString LoadStringA

WH_END_C
