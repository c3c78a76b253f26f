// The localisation table: texts by id from the module's string resources
// (ids below 20000) and from the localisation file (ids from 20000 up).
#pragma once

#include "winhost/win32.h"

// The first id of the localisation file's texts.
constexpr int kLocFirstTextId = 20000;

int Loc_LoadFile(const char* path, const int* keyIds);
void Loc_Free(void);
int Loc_GetString(int id, char* buffer, int size);
int Loc_LoadModuleString(int id, char* buffer, int size);
// Splits a line into its key and its text, in place; 0 when either is missing.
int Loc_SplitLine(char* line, char** key, char** text);

// Sets the window's text to text `id`; nothing when the id has no text.
void Loc_SetWindowText(HWND window, int id);

// The UI font: built from the localisation file at load, freed with it.
void Loc_BuildUIFont(void);
void Loc_FreeUIFont(void);
void Loc_GetUIFont(LOGFONTA* out);
void Loc_SetUIFont(const LOGFONTA* in);

// A movable block with a localised copy of the named dialog resource of the
// resource instance (the UI font, and the texts of buttons and statics by
// their control ids); null when the resource is missing or malformed.
HGLOBAL Loc_BuildDialogTemplate(HINSTANCE instance, const char* name);

// Dialogs from localised copies of their templates: the modal ones answer
// the dialog's result, or -1 without a template; the modeless ones answer
// their window, or null.
INT_PTR Loc_DialogBox(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc);
INT_PTR Loc_DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
HWND Loc_CreateDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc);
HWND Loc_CreateDialogParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param);
// A message box of texts by id (10200 or an id without a text: empty); a
// null owner means the preview window.
int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags);
