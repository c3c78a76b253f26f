// Dialogs and message boxes of the scan window in the localised texts.
#include "loc_table.h"
#include "records.h"
#include "window_seam.h"

// Runs a modal dialog from the localised copy and frees the copy once the dialog ends. Returns -1
// when the copy cannot be built or locked.
INT_PTR Loc_DialogBoxParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
  HGLOBAL copy = Loc_BuildDialogTemplate(instance, name);
  if (!copy) return -1;
  const DLGTEMPLATE* dialog = static_cast<const DLGTEMPLATE*>(GlobalLock(copy));
  const INT_PTR result = dialog ? DialogBoxIndirectParamA(instance, dialog, owner, proc, param) : -1;
  GlobalUnlock(copy);
  GlobalFree(copy);
  return result;
}

INT_PTR Loc_DialogBox(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc) {
  return Loc_DialogBoxParam(instance, name, owner, proc, 0);
}

// Frees the template as soon as the creation call returns. Returns null when the copy cannot be
// built or locked.
HWND Loc_CreateDialogParam(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc, LPARAM param) {
  HGLOBAL copy = Loc_BuildDialogTemplate(instance, name);
  if (!copy) return nullptr;
  const DLGTEMPLATE* dialog = static_cast<const DLGTEMPLATE*>(GlobalLock(copy));
  HWND window = dialog ? CreateDialogIndirectParamA(instance, dialog, owner, proc, param) : nullptr;
  GlobalUnlock(copy);
  GlobalFree(copy);
  return window;
}

HWND Loc_CreateDialog(HINSTANCE instance, const char* name, HWND owner, DLGPROC proc) {
  return Loc_CreateDialogParam(instance, name, owner, proc, 0);
}

// Id 10200 or a failed lookup leaves that text empty; without an owner, the preview window owns
// the box.
int Loc_MessageBox(HWND owner, int textId, int captionId, UINT flags) {
  char text[256];
  char caption[129];
  if (textId == 10200 || !Loc_GetString(textId, text, sizeof text)) text[0] = '\0';
  if (captionId == 10200 || !Loc_GetString(captionId, caption, sizeof caption)) caption[0] = '\0';
  return MessageBoxA(owner ? owner : g_uiHandles.preview, text, caption, flags);
}
