// The UI font of the scan window's dialogs and controls, from two entries of
// the localisation file, and window texts by text id.
#include <stdlib.h>
#include <string.h>

#include "loc_table.h"
#include "text_ids.h"
#include "txt_helpers.h"
#include "loc/loc_state.h"

LOGFONTA g_uiLogFont;
int g_uiPointSize;
HFONT g_uiFont;

// The Korean fixed-pitch face, named in code page 949.
static const char kKoreanFace[] = "\xB1\xBC\xB8\xB2\xC3\xBC";

static int ScreenPixelsPerInchY(void) {
  HDC screen = CreateCompatibleDC(nullptr);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
  if (screen) DeleteDC(screen);
  return dpi > 0 ? dpi : 96;
}

// A number from the file's text `id`; `fallback` when there is none.
static int TextNumber(int id, int fallback) {
  char text[64];
  return Loc_GetString(id, text, sizeof text) ? Txt_ParseInt(text) : fallback;
}

void Loc_BuildUIFont(void) {
  Loc_FreeUIFont();
  memset(&g_uiLogFont, 0, sizeof g_uiLogFont);
  char language[64] = "";
  GetLocaleInfoA(LOCALE_SYSTEM_DEFAULT, LOCALE_SENGLANGUAGE, language, sizeof language);
  const char* face = strncmp(language, "Korean", 6) == 0 ? kKoreanFace : "MS Sans Serif";
  strncpy(g_uiLogFont.lfFaceName, face, sizeof g_uiLogFont.lfFaceName - 1);
  g_uiLogFont.lfWeight = 500;
  int points = TextNumber(kTxtDlgLocalFontSize, 8);
  if (points < 0) points = 8;
  if (points > 20) points = 20;
  const int dpi = ScreenPixelsPerInchY();
  g_uiLogFont.lfHeight = -(((points * dpi + 71) / 72 + 1) / 2 * 2);
  int charSet = TextNumber(kTxtDlgLocalFontCharSet, 0);
  if (charSet < 0) charSet = 0;
  if (charSet > 255) charSet = 255;
  g_uiLogFont.lfCharSet = static_cast<BYTE>(charSet);
  g_uiPointSize = points;
  g_uiFont = CreateFontIndirectA(&g_uiLogFont);
}

void Loc_FreeUIFont(void) {
  if (g_uiFont) DeleteObject(g_uiFont);
  g_uiFont = nullptr;
}

void Loc_GetUIFont(LOGFONTA* out) { *out = g_uiLogFont; }

void Loc_SetUIFont(const LOGFONTA* in) {
  g_uiLogFont = *in;
  const int dpi = ScreenPixelsPerInchY();
  g_uiPointSize = (dpi + abs(static_cast<int>(in->lfHeight)) * 72 - 1) / dpi;
}

void Loc_SetWindowText(HWND window, int id) {
  char text[1024];
  if (Loc_GetString(id, text, sizeof text) > 0) SetWindowTextA(window, text);
}
