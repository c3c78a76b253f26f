// DIALOG and DIALOGEX: DLGTEMPLATE and DLGTEMPLATEEX with their items.
#include <cctype>

#include "parser.h"

namespace rc {

namespace {

// Window and dialog style bits that Dialog sets by default or adds when CAPTION or FONT appear.
constexpr uint32_t WS_POPUP = 0x80000000, WS_CHILD = 0x40000000, WS_VISIBLE = 0x10000000, WS_CAPTION = 0x00C00000,
                   WS_BORDER = 0x00800000, WS_SYSMENU = 0x00080000, WS_GROUP = 0x00020000, WS_TABSTOP = 0x00010000,
                   DS_SETFONT = 0x40;

// Ordinals of the predefined window classes; an item of one of these classes stores its ordinal
// instead of a class name.
enum : uint16_t { kButton = 0x80, kEdit = 0x81, kStatic = 0x82, kListBox = 0x83, kScrollBar = 0x84, kComboBox = 0x85 };

// One control statement: its class ordinal, its default style bits (tail adds WS_CHILD |
// WS_VISIBLE to them), and whether a text argument comes before the id.
struct ControlKind {
  const char* keyword;
  uint16_t cls;
  uint32_t style;
  bool hasText;
};

// The control statements with their class and default style.
const ControlKind kKinds[] = {
    {"LTEXT", kStatic, 0x0 | WS_GROUP, true},                  // SS_LEFT
    {"RTEXT", kStatic, 0x2 | WS_GROUP, true},                  // SS_RIGHT
    {"CTEXT", kStatic, 0x1 | WS_GROUP, true},                  // SS_CENTER
    {"PUSHBUTTON", kButton, 0x0 | WS_TABSTOP, true},           // BS_PUSHBUTTON
    {"DEFPUSHBUTTON", kButton, 0x1 | WS_TABSTOP, true},        // BS_DEFPUSHBUTTON
    {"PUSHBOX", kButton, 0xA | WS_TABSTOP, true},              // BS_PUSHBOX
    {"CHECKBOX", kButton, 0x2 | WS_TABSTOP, true},             // BS_CHECKBOX
    {"AUTOCHECKBOX", kButton, 0x3 | WS_TABSTOP, true},         // BS_AUTOCHECKBOX
    {"STATE3", kButton, 0x5 | WS_TABSTOP, true},               // BS_3STATE
    {"AUTO3STATE", kButton, 0x6 | WS_TABSTOP, true},           // BS_AUTO3STATE
    {"RADIOBUTTON", kButton, 0x4 | WS_TABSTOP, true},          // BS_RADIOBUTTON
    {"AUTORADIOBUTTON", kButton, 0x9 | WS_TABSTOP, true},      // BS_AUTORADIOBUTTON
    {"GROUPBOX", kButton, 0x7, true},                          // BS_GROUPBOX
    {"EDITTEXT", kEdit, 0x0 | WS_BORDER | WS_TABSTOP, false},  // ES_LEFT
    {"COMBOBOX", kComboBox, 0x1 | WS_TABSTOP, false},          // CBS_SIMPLE
    {"LISTBOX", kListBox, 0x1 | WS_BORDER, false},             // LBS_NOTIFY
    {"SCROLLBAR", kScrollBar, 0x0, false},                     // SBS_HORZ
};

// One parsed dialog item, kept until the header's item count is known and then written out in
// source order.
struct Item {
  uint32_t helpId = 0, exStyle = 0, style = 0, id = 0;
  int32_t x = 0, y = 0, cx = 0, cy = 0;
  ResId cls, text;
  Bytes extra;
};

// Folds only ASCII A-Z, so class names compare without regard to case: "Button" becomes "button".
std::u16string Lower(std::u16string s) {
  for (char16_t& c : s)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return s;
}

// Class names of the predefined controls become their ordinals.
ResId ClassId(const std::u16string& name) {
  static const std::pair<const char16_t*, uint16_t> kNames[] = {{u"button", kButton},       {u"edit", kEdit},
                                                                {u"static", kStatic},       {u"listbox", kListBox},
                                                                {u"scrollbar", kScrollBar}, {u"combobox", kComboBox}};
  // For example, "EDIT" becomes Ord(0x81), while a name outside the list keeps its original case
  // as a string.
  std::u16string l = Lower(name);
  for (const auto& [n, ord] : kNames)
    if (l == n) return ResId::Ord(ord);
  return ResId::Str(name);
}

}  // namespace

// Reads what follows the resource name: the rectangle, an optional help id, the option statements,
// then a BEGIN/END item list, and writes the template. When ex is false it uses the DLGTEMPLATE
// layout: no help ids and no font weight, italic or charset are written, and item ids are 16 bits.
void Parser::Dialog(ResId name, bool ex) {
  uint16_t flags = MemoryOptions(kMoveable | kPure | kDiscardable);
  int32_t x = static_cast<int32_t>(Expr());
  Expect(",");
  int32_t y = static_cast<int32_t>(Expr());
  Expect(",");
  int32_t cx = static_cast<int32_t>(Expr());
  Expect(",");
  int32_t cy = static_cast<int32_t>(Expr());
  uint32_t helpId = 0;
  // Only DIALOGEX takes a help id after the rectangle.
  if (ex && Accept(",")) helpId = Expr();

  Common c{language_};
  // These defaults apply only if no STYLE statement appears; STYLE replaces them because Style
  // starts from 0.
  uint32_t style = WS_POPUP | WS_BORDER | WS_SYSMENU, exStyle = 0;
  bool haveCaption = false, haveFont = false;
  std::u16string caption, face;
  uint32_t pointSize = 0, weight = 0, italic = 0, charset = 1;  // DEFAULT_CHARSET unless given
  ResId menu = ResId::Ord(0), cls = ResId::Ord(0);
  bool haveMenu = false, haveClass = false;
  // The option statements end at the first token that none of them starts, which must then open
  // the item block.
  for (;;) {
    if (CommonStatement(c)) continue;
    const Token& t = Peek();
    if (t.isWord("STYLE")) {
      Next();
      style = Style(0);
    } else if (t.isWord("EXSTYLE")) {
      Next();
      exStyle = Expr();
    } else if (t.isWord("CAPTION")) {
      Next();
      caption = StringText();
      haveCaption = true;
    } else if (t.isWord("FONT")) {
      Next();
      pointSize = Expr();
      Expect(",");
      face = StringText();
      if (ex && Accept(",")) {
        weight = Expr();
        if (Accept(",")) {
          italic = Expr();
          if (Accept(",")) charset = Expr();
        }
      }
      haveFont = true;
    } else if (t.isWord("MENU")) {
      Next();
      menu = NameOrOrdinal();
      haveMenu = true;
    } else if (t.isWord("CLASS")) {
      Next();
      if (Peek().kind == Token::String)
        cls = ResId::Str(StringText());
      else
        cls = ResId::Ord(static_cast<uint16_t>(Expr()));
      haveClass = true;
    } else {
      break;
    }
  }
  // These bits are added after the loop, so a STYLE statement that follows CAPTION or FONT cannot
  // clear them.
  if (haveCaption) style |= WS_CAPTION;
  if (haveFont) style |= DS_SETFONT;

  std::vector<Item> items;
  ExpectBegin();
  while (!AcceptEnd()) {
    const Token& kw = Next();
    Item it;
    const ControlKind* kind = nullptr;
    for (const ControlKind& k : kKinds)
      if (kw.isWord(k.keyword)) kind = &k;
    bool isControl = kw.isWord("CONTROL"), isIcon = kw.isWord("ICON");
    if (!kind && !isControl && !isIcon) FailAt(kw, "unknown control statement");

    // An item's text is a quoted string, a bare identifier taken as its own spelling, or an
    // expression stored as an ordinal.
    auto text = [&]() -> ResId {
      if (Peek().kind == Token::String) return ResId::Str(StringText());
      if (Peek().kind == Token::Ident) return ResId::Str(Widen(Next().text));
      return ResId::Ord(static_cast<uint16_t>(Expr()));
    };
    auto rect = [&] {
      it.x = static_cast<int32_t>(Expr());
      Expect(",");
      it.y = static_cast<int32_t>(Expr());
      Expect(",");
      it.cx = static_cast<int32_t>(Expr());
      Expect(",");
      it.cy = static_cast<int32_t>(Expr());
    };
    // Reads the optional trailing fields in this order: style, extended style, then (DIALOGEX
    // only) help id. WS_CHILD | WS_VISIBLE | defaults is passed to Style as its starting value.
    auto tail = [&](bool withStyle, uint32_t defaults) {
      it.style = WS_CHILD | WS_VISIBLE | defaults;
      if (withStyle && Accept(",")) it.style = Style(it.style);
      if (Accept(",")) {
        it.exStyle = Expr();
        if (ex && Accept(",")) it.helpId = Expr();
      }
    };

    // CONTROL gives text, id, class, style and rectangle in that order, and its style is required,
    // unlike the keyword statements.
    if (isControl) {
      it.text = text();
      Expect(",");
      it.id = Expr();
      Expect(",");
      // The class may be a string, a bare word or a number; names of predefined classes become
      // their ordinals through ClassId.
      if (Peek().kind == Token::String)
        it.cls = ClassId(StringText());
      else if (Peek().kind == Token::Ident)
        it.cls = ClassId(Widen(Next().text));
      else
        it.cls = ResId::Ord(static_cast<uint16_t>(Expr()));
      Expect(",");
      it.style = Style(WS_CHILD | WS_VISIBLE);
      Expect(",");
      rect();
      if (Accept(",")) {
        it.exStyle = Expr();
        if (ex && Accept(",")) it.helpId = Expr();
      }
    } else if (isIcon) {
      it.text = text();
      Expect(",");
      it.id = Expr();
      Expect(",");
      it.cls = ResId::Ord(kStatic);
      it.x = static_cast<int32_t>(Expr());
      Expect(",");
      it.y = static_cast<int32_t>(Expr());
      it.style = WS_CHILD | WS_VISIBLE | 0x3;  // SS_ICON
      if (Accept(",")) {
        it.cx = static_cast<int32_t>(Expr());
        Expect(",");
        it.cy = static_cast<int32_t>(Expr());
        tail(true, 0x3);
      }
    } else {
      it.cls = ResId::Ord(kind->cls);
      if (kind->hasText) {
        it.text = text();
        Expect(",");
      } else {
        // Controls without a text argument get an empty string title, not an ordinal.
        it.text = ResId::Str(u"");
      }
      it.id = Expr();
      Expect(",");
      rect();
      tail(true, kind->style);
    }
    // A BEGIN block after an item gives its creation data, written after the item with a 16-bit
    // length.
    if (AtBegin()) it.extra = DataBlock();  // creation data
    items.push_back(std::move(it));
  }

  Writer w;
  if (ex) {
    // DLGTEMPLATEEX starts with version 1 and signature 0xFFFF, then help id, extended style and
    // style; DLGTEMPLATE puts style before extended style.
    w.u16(1);
    w.u16(0xFFFF);
    w.u32(helpId);
    w.u32(exStyle);
    w.u32(style);
  } else {
    w.u32(style);
    w.u32(exStyle);
  }
  w.u16(static_cast<uint32_t>(items.size()));
  // Coordinates are cut to 16 bits: -5 is written as 0xFFFB.
  w.u16(x);
  w.u16(y);
  w.u16(cx);
  w.u16(cy);
  // A missing menu or class is written as a single zero word.
  if (haveMenu)
    WriteId(w, menu);
  else
    w.u16(0);
  if (haveClass)
    WriteId(w, cls);
  else
    w.u16(0);
  w.wsz(caption);
  // The font fields appear only when DS_SETFONT was set above; DIALOG writes just the point size
  // and face.
  if (haveFont) {
    w.u16(pointSize);
    if (ex) {
      w.u16(weight);
      w.u8(italic);
      w.u8(charset);
    }
    w.wsz(face);
  }
  for (const Item& it : items) {
    // Each item starts on a 4-byte boundary of the resource data.
    w.align4();
    if (ex) {
      w.u32(it.helpId);
      w.u32(it.exStyle);
      w.u32(it.style);
    } else {
      w.u32(it.style);
      w.u32(it.exStyle);
    }
    w.u16(it.x);
    w.u16(it.y);
    w.u16(it.cx);
    w.u16(it.cy);
    // DIALOGEX item ids are 32 bits, DIALOG ids 16.
    if (ex)
      w.u32(it.id);
    else
      w.u16(it.id);
    WriteId(w, it.cls);
    WriteId(w, it.text);
    w.u16(static_cast<uint32_t>(it.extra.size()));
    w.bytes(it.extra);
  }
  Add(ResId::Ord(kRtDialog), name, flags, c, w.take());
}

}  // namespace rc
