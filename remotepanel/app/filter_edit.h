// An edit control that accepts only the characters of its class.
#pragma once

#include "afxwin.h"

// 1 after a character of code 0x80 or above was typed into any filtered
// edit, 0 after any other character.
extern int g_nonAsciiTyped;

// Takes the characters of code 0x80 or above out of a text just typed and
// answers where the caret goes so it stays after the same kept characters.
int RemoveNonAscii(CString& text, int caret);

class CFilterEdit;

// A dialog's handling of a change in one of its filtered edits; member is the
// edit's text member, showing the dialog's flag that it is putting its
// members into its controls (changes it makes itself are not handled). After
// a character of code 0x80 or above the member's text as it stood before is
// shown again without such characters and the dialog beeps; otherwise the
// members take the controls' values (the text in upper case when upper) and
// are shown again. The caret stays after the same characters.
void OnFilteredTextChange(CWnd& dialog, BOOL& showing, CFilterEdit& edit, CString& member, bool upper);

class CFilterEdit : public CEdit {
 public:
  // 0 every character; 1 digits, blank, # * P p; 2 letters, digits, blank
  // and + - , . ' / * # &; 5 digits, blank, +; 6 digits, # * P p.
  int m_mode = 0;
  void OnChar(UINT ch, UINT repeat, UINT flags);
  // Whether the class of mode accepts the character (below 0x80).
  static bool Accepts(int mode, unsigned ch);

 protected:
  DECLARE_MESSAGE_MAP()
};
