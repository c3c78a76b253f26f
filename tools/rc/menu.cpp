// MENU and MENUEX: menu templates with nested popups.
#include <functional>

#include "parser.h"

namespace rc {

namespace {

// One menu item or popup. MENU fills flags and id, MENUEX fills id, type, state and helpId, and
// only a popup has children.
struct Node {
  bool popup = false;
  std::u16string text;
  uint32_t flags = 0;                                // MENU: MF_ options
  uint32_t id = 0, type = 0, state = 0, helpId = 0;  // MENUEX
  std::vector<Node> children;
};

constexpr uint32_t MF_GRAYED = 0x1, MF_DISABLED = 0x2, MF_CHECKED = 0x8, MF_POPUP = 0x10, MF_MENUBARBREAK = 0x20,
                   MF_MENUBREAK = 0x40, MF_END = 0x80, MF_HELP = 0x4000, MFT_SEPARATOR = 0x800;

// Each item is a u16 of flags, then an id for a plain item only, then its text, and a popup is
// followed by its own list. MF_END on the last item of every list marks where that level stops, so
// two top-level items get flags 0 and 0x80.
void WriteMenu(Writer& w, const std::vector<Node>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Node& n = items[i];
    uint32_t f = n.flags | (n.popup ? MF_POPUP : 0) | (i + 1 == items.size() ? MF_END : 0);
    w.u16(f);
    if (!n.popup) w.u16(n.id);
    w.wsz(n.text);
    if (n.popup) WriteMenu(w, n.children);
  }
}

// Every item starts on a 4-byte boundary with type, state and id, then a u16 where 0x01 marks a
// popup and 0x80 the last item of its list. A popup adds an aligned help id before its children.
void WriteMenuEx(Writer& w, const std::vector<Node>& items) {
  for (size_t i = 0; i < items.size(); ++i) {
    const Node& n = items[i];
    w.align4();
    w.u32(n.type);
    w.u32(n.state);
    w.u32(n.id);
    w.u16((n.popup ? 0x01 : 0) | (i + 1 == items.size() ? 0x80 : 0));
    w.wsz(n.text);
    if (n.popup) {
      w.align4();
      w.u32(n.helpId);
      WriteMenuEx(w, n.children);
    }
  }
}

}  // namespace

void Parser::Menu(ResId name, bool ex) {
  // Memory options come straight after the keyword and default to moveable, pure and discardable.
  uint16_t flags = MemoryOptions(kMoveable | kPure | kDiscardable);
  Common c{language_};
  while (CommonStatement(c)) continue;

  // MENU options after an item: CHECKED, GRAYED, HELP, INACTIVE, MENUBARBREAK, MENUBREAK.
  auto options = [&](Node& n) {
    for (;;) {
      // Commas between options are optional. After a comma an unknown word fails; without one the
      // loop stops and leaves the token to the caller.
      bool comma = Accept(",");
      const Token& o = Peek();
      uint32_t f = o.isWord("CHECKED")        ? MF_CHECKED
                   : o.isWord("GRAYED")       ? MF_GRAYED
                   : o.isWord("INACTIVE")     ? MF_DISABLED
                   : o.isWord("MENUBARBREAK") ? MF_MENUBARBREAK
                   : o.isWord("MENUBREAK")    ? MF_MENUBREAK
                   : o.isWord("HELP")         ? MF_HELP
                                              : 0;
      if (!f) {
        if (comma) Fail("unknown menu option");
        return;
      }
      Next();
      n.flags |= f;
    }
  };
  // MENUEX operands after the text: id, type, state (and a popup's help id), each optional.
  auto exOperands = [&](Node& n, int count) {
    uint32_t* fields[] = {&n.id, &n.type, &n.state, &n.helpId};
    for (int i = 0; i < count; ++i) {
      if (!Accept(",")) return;
      // An empty operand leaves its field at 0, so "Save",,3 sets type 3 and keeps id 0.
      if (Peek().is(",")) continue;  // an operand left empty
      *fields[i] = Expr();
    }
  };

  std::function<std::vector<Node>(int)> items = [&](int depth) {
    // Nesting is capped at 32 levels, which bounds the recursion.
    if (depth > 32) Fail("menus nested too deeply");
    std::vector<Node> list;
    ExpectBegin();
    while (!AcceptEnd()) {
      const Token& kw = Next();
      Node n;
      if (kw.isWord("MENUITEM")) {
        if (Peek().isWord("SEPARATOR")) {
          Next();
          // A MENU separator stays all zero: flags 0, id 0 and empty text.
          if (ex) n.type = MFT_SEPARATOR;
        } else {
          n.text = StringText();
          if (ex) {
            exOperands(n, 3);
          } else {
            Expect(",");
            n.id = Expr();
            options(n);
          }
        }
      } else if (kw.isWord("POPUP")) {
        n.popup = true;
        n.text = StringText();
        if (ex)
          exOperands(n, 4);
        else
          options(n);
        // The popup's own BEGIN ... END list is read recursively once its operands or options are
        // done.
        n.children = items(depth + 1);
      } else {
        FailAt(kw, "expected MENUITEM or POPUP");
      }
      list.push_back(std::move(n));
    }
    return list;
  };
  std::vector<Node> top = items(0);

  Writer w;
  if (ex) {
    w.u16(1);  // version
    w.u16(4);  // offset of the items after this field
    w.u32(0);  // help id
    WriteMenuEx(w, top);
  } else {
    // A MENU header is two zero words: the version and the header size.
    w.u16(0);
    w.u16(0);
    WriteMenu(w, top);
  }
  Add(ResId::Ord(kRtMenu), name, flags, c, w.take());
}

}  // namespace rc
