// The item list that list boxes and combo boxes share.
#pragma once

#include <string>
#include <vector>

#include "winhost/types.h"
#include "winhost/user.h"

namespace wh::dlg {

struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool selected = false;
};

struct ItemList {
  std::vector<Item> items;
  bool Valid(int i) const { return i >= 0 && i < (int)items.size(); }
  // The item an add or insert message gives: the text at `lp`, or for a
  // list without strings the value `lp` itself.
  static Item FromParam(LPARAM lp, bool strings);
  // LB_GETTEXT / CB_GETLBTEXT: copies item `i`'s text with its terminator
  // (without strings, its data) to `out`; answers the length, or -1 for a
  // bad index or no buffer. TextLength answers the same length.
  LRESULT CopyText(int i, bool strings, LPARAM out) const;
  LRESULT TextLength(int i, bool strings) const;
  // Inserts at `at` (-1: the end) or, sorted, before the first greater text;
  // answers the index or -1 for a bad position.
  int Insert(int at, Item it, bool sorted);
  // The first item after `after` (wrapping) whose text begins with (or, exact, equals) `text`.
  int Find(int after, const std::string& text, bool exact) const;
};

int CompareNoCase(const std::string& a, const std::string& b);
// WM_SETFONT of a list or combo box: keeps the font and answers its line
// height, the height of an item that is not owner-drawn.
int KeepFont(HWND h, HFONT font);

// Private messages between a combo box and its drop-down list.
#define WH_CBM_LISTCHOSEN (WM_USER + 0x7F0)  // wParam: the item chosen, or -1
#define WH_CBM_LISTNOTIFY (WM_USER + 0x7F1)  // wParam: an LBN_ code

}  // namespace wh::dlg
