/*
 * Filters what is typed into edits: CFilterEdit::OnChar beeps at and drops the characters its mode
 * does not accept, but passes codes 0x80 and above through and sets g_nonAsciiTyped, so that the
 * page's change handler, through OnFilteredTextChange, shows the member's earlier text again
 * without them.
 */
#include "filter_edit.h"

#include <cstring>

int g_nonAsciiTyped = 0;

int RemoveNonAscii(CString& text, int caret) {
  CString kept;
  int removed = 0;
  for (int i = 0; i < text.GetLength(); ++i) {
    if ((unsigned char)text[i] >= 0x80)
      ++removed;
    else
      kept += text[i];
  }
  text = kept;
  // The caret moves back by every removed character: one removed with the caret at 3 puts it at 2,
  // and it never goes below 0.
  caret -= removed;
  return caret < 0 ? 0 : caret;
}

void OnFilteredTextChange(CWnd& dialog, BOOL& showing, CFilterEdit& edit, CString& member, bool upper) {
  if (showing) return;
  auto show = [&] {
    BOOL was = showing;
    showing = TRUE;
    dialog.UpdateData(FALSE);
    showing = was;
  };
  int start = 0, end = 0;
  // member is not read back from the control here, so it still holds the text from before the
  // keystroke.
  if (g_nonAsciiTyped) {
    edit.GetSel(start, end);
    int caret = RemoveNonAscii(member, start);
    show();
    edit.SetSel(caret, caret);
    MessageBeep((UINT)-1);
    return;
  }
  dialog.UpdateData(TRUE);
  edit.GetSel(start, end);
  if (upper) member.MakeUpper();
  show();
  edit.SetSel(start, start);
}

BEGIN_MESSAGE_MAP(CFilterEdit, CEdit)
ON_WM_CHAR()
END_MESSAGE_MAP()

namespace {
bool Digit(unsigned ch) { return ch >= '0' && ch <= '9'; }
bool Letter(unsigned ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }
bool OneOf(unsigned ch, const char* set) { return ch && strchr(set, (int)ch) != nullptr; }
}  // namespace

bool CFilterEdit::Accepts(int mode, unsigned ch) {
  switch (mode) {
    case 0: return true;
    case 1: return Digit(ch) || OneOf(ch, " #*Pp");
    case 2: return Letter(ch) || Digit(ch) || OneOf(ch, " +-,.'/*#&");
    case 5: return Digit(ch) || OneOf(ch, " +");
    case 6: return Digit(ch) || OneOf(ch, "#*Pp");
    default: return false;
  }
}

void CFilterEdit::OnChar(UINT ch, UINT repeat, UINT flags) {
  unsigned code = ch & 0xFF;
  if (code >= 0x80) {
    // Left to the change handlers of the page, which take it out again.
    g_nonAsciiTyped = 1;
    CEdit::OnChar(ch, repeat, flags);
    return;
  }
  g_nonAsciiTyped = 0;
  // Code 8, backspace, passes in every mode.
  if (code == 8 || Accepts(m_mode, code)) {
    CEdit::OnChar(ch, repeat, flags);
    return;
  }
  MessageBeep((UINT)-1);
}
