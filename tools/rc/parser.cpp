/*
 * Turns the preprocessed tokens into resources with a recursive-descent parser that walks the
 * token vector by index. Statement reads a name and a type keyword and hands off to a method for
 * that type. Each such method reads memory options, then LANGUAGE, VERSION and CHARACTERISTICS,
 * then a body, and passes the encoded bytes to Add. String tables are gathered from every
 * STRINGTABLE statement, keyed by language and block, and are only emitted once Run has consumed
 * every statement. Compile runs preprocessing, Run and Take in that order, and every error is
 * thrown as an Error that carries the file, the line and the nearby token.
 */
#include "parser.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace rc {

// Only ASCII a-z and the Latin-1 lowercase range 0xE0-0xFE (except 0xF7) move down by 32, so 0xE9
// becomes 0xC9 while 0xFF and other characters stay unchanged; names are stored in this
// upper-cased form.
std::u16string Upper(std::u16string s) {
  for (char16_t& c : s)
    if ((c >= u'a' && c <= u'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) c = static_cast<char16_t>(c - 32);
  return s;
}

// Maps each char to one UTF-16 unit, which suits identifiers made of plain ASCII.
std::u16string Widen(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

Parser::Parser(std::vector<Token> tokens, const CompileOptions& options, const std::string& scriptPath)
    : t_(std::move(tokens)), options_(options), scriptPath_(scriptPath), language_(options.language) {}

// ---- tokens --------------------------------------------------------------------------------

const Token& Parser::Peek(size_t ahead) const {
  // Looking past the end returns the last token, which the preprocessor makes an End token, so any
  // lookahead stays inside the vector.
  size_t i = pos_ + ahead;
  return i < t_.size() ? t_[i] : t_.back();
}

const Token& Parser::Next() {
  const Token& t = Peek();
  // Never steps past the final End token, so calling Next at the end keeps returning End.
  if (pos_ < t_.size() - 1) ++pos_;
  return t;
}

bool Parser::Accept(const char* punct) {
  if (!Peek().is(punct)) return false;
  Next();
  return true;
}

void Parser::Expect(const char* punct) {
  if (!Accept(punct)) Fail(std::string("expected '") + punct + "'");
}

bool Parser::AtBegin() const { return Peek().isWord("BEGIN") || Peek().is("{"); }

void Parser::ExpectBegin() {
  if (!AtBegin()) Fail("expected BEGIN");
  Next();
}

bool Parser::AcceptEnd() {
  if (Peek().isWord("END") || Peek().is("}")) {
    Next();
    return true;
  }
  // Reaching End inside a block fails here, so every loop of the form while (!AcceptEnd()) ends
  // even on an unclosed block.
  if (Peek().kind == Token::End) Fail("missing END");
  return false;
}

void Parser::Fail(const std::string& what) const { FailAt(Peek(), what); }

// Points at the token where FilePath began reading the file name, so an open failure names the
// operand rather than a later token.
void Parser::FailFile(const std::string& what) const { FailAt(t_[fileToken_], what); }

void Parser::FailAt(const Token& t, const std::string& what) const {
  // For example, "app.rc:12: expected ',' (near 'BEGIN')".
  std::string near = t.kind == Token::End ? "end of file" : "'" + t.text + "'";
  throw Error(t.file + ":" + std::to_string(t.line) + ": " + what + " (near " + near + ")");
}

// ---- values --------------------------------------------------------------------------------

bool Parser::StartsExpr() const {
  const Token& t = Peek();
  // An identifier does not start an expression, so NameOrOrdinal reads it as a name instead.
  return t.kind == Token::Number || t.is("(") || t.is("-") || t.is("~") || t.is("+");
}

// Precedence from lowest to highest is |, &, + and -, then * / %, then unary; every level is
// left-associative and wraps in 32-bit unsigned arithmetic, so 1 | 2 + 3 * 4 gives 1 | 14 = 15.
uint32_t Parser::Expr() { return OrExpr(); }

uint32_t Parser::OrExpr() {
  uint32_t v = AndExpr();
  while (Accept("|")) v |= AndExpr();
  return v;
}

uint32_t Parser::AndExpr() {
  uint32_t v = AddExpr();
  while (Accept("&")) v &= AddExpr();
  return v;
}

uint32_t Parser::AddExpr() {
  uint32_t v = MulExpr();
  for (;;) {
    if (Accept("+"))
      v += MulExpr();
    else if (Accept("-"))
      v -= MulExpr();
    else
      return v;
  }
}

uint32_t Parser::MulExpr() {
  uint32_t v = UnaryExpr();
  for (;;) {
    if (Accept("*")) {
      v *= UnaryExpr();
    } else if (Peek().is("/") || Peek().is("%")) {
      bool div = Next().is("/");
      uint32_t d = UnaryExpr();
      // A zero divisor is reported as a script error before any division is done.
      if (!d) Fail("division by zero");
      v = div ? v / d : v % d;
    } else {
      return v;
    }
  }
}

uint32_t Parser::UnaryExpr() {
  const Token& t = Next();
  // Negation in unsigned arithmetic, so -1 yields 0xFFFFFFFF.
  if (t.is("-")) return 0u - UnaryExpr();
  if (t.is("+")) return UnaryExpr();
  if (t.is("~")) return ~UnaryExpr();
  if (t.is("(")) {
    uint32_t v = Expr();
    Expect(")");
    return v;
  }
  if (t.kind == Token::Number) return t.value;
  // Macros are already expanded by the preprocessor, so an identifier left here has no value.
  if (t.kind == Token::Ident) FailAt(t, "undefined symbol " + t.text);
  FailAt(t, "expected a number");
}

uint32_t Parser::NumberExpr(bool& isLong) {
  // The result counts as long when any number token consumed between the start and end positions
  // has the L suffix, so 1L + 2 is long and so is 2 + 1L.
  size_t from = pos_;
  uint32_t v = Expr();
  isLong = false;
  for (size_t i = from; i < pos_; ++i) isLong = isLong || (t_[i].kind == Token::Number && t_[i].isLong);
  return v;
}

void Parser::SizedNumber(Writer& w) {
  bool isLong = false;
  uint32_t v = NumberExpr(isLong);
  // A long value takes 4 bytes; any other value is written as a 16-bit field.
  if (isLong) {
    w.u32(v);
  } else {
    w.u16(v);
  }
}

uint32_t Parser::Style(uint32_t defaults) {
  // Terms are separated by |, and each term is read with AndExpr. NOT takes only a unary operand
  // and clears those bits from the defaults and from the terms set before it, while later terms
  // can set the bits again. With defaults 0x10, NOT 0x10 | 0x20 gives 0x20, and 0x1 | NOT 0x1
  // leaves bit 0 clear.
  uint32_t set = 0, cleared = 0;
  do {
    if (Peek().isWord("NOT")) {
      Next();
      uint32_t v = UnaryExpr();
      cleared |= v;
      set &= ~v;
    } else {
      set |= AndExpr();
    }
  } while (Accept("|"));
  return ((defaults & ~cleared) | set);
}

ResId Parser::NameOrOrdinal() {
  const Token& t = Peek();
  if (t.kind == Token::String) {
    Next();
    return ResId::Str(Upper(t.wtext));
  }
  if (t.kind == Token::Ident) {
    Next();
    return ResId::Str(Upper(Widen(t.text)));
  }
  // The cast keeps the low 16 bits of an ordinal, so 0x10001 becomes 1.
  if (StartsExpr()) return ResId::Ord(static_cast<uint16_t>(Expr()));
  Fail("expected a name or a number");
}

std::u16string Parser::StringText() {
  if (Peek().kind != Token::String) Fail("expected a string");
  std::u16string s;
  while (Peek().kind == Token::String) s += Next().wtext;
  return s;
}

std::string Parser::FilePath() {
  const Token& t = Peek();
  // The position is kept for FailFile and for ReadResourceFile, which searches first beside the
  // file containing this token.
  fileToken_ = pos_;
  std::string p;
  if (t.kind == Token::String) {
    Next();
    p = t.text;
  } else if (t.kind == Token::Ident || t.kind == Token::Number || t.is(".") || t.is("/") || t.is("\\")) {
    // A bare file name: the tokens that follow each other without a blank on one line.
    p = Next().text;
    // For example, res/app.ico comes from the lexer as several tokens that are glued back
    // together; reading stops at a blank, a new line, another file, a string or the end.
    while (Peek().kind != Token::End && !Peek().spaceBefore && Peek().line == t.line && Peek().file == t.file &&
           Peek().kind != Token::String)
      p += Next().text;
  } else {
    Fail("expected a file name");
  }
  // Backslashes become forward slashes, so both separators are accepted in a name.
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

Bytes Parser::ReadResourceFile(const std::string& operand) {
  // Relative names are found beside the file that names them, beside the script, then on the include path.
  const Token& named = t_[fileToken_];
  // An absolute name is used as it stands. Otherwise the first directory that holds a regular file
  // of that name wins, and found stays empty when none does.
  std::vector<fs::path> dirs = {fs::path(named.file).parent_path(), fs::path(scriptPath_).parent_path()};
  for (const std::string& d : options_.preprocess.includeDirs) dirs.push_back(d);
  fs::path found;
  if (fs::path(operand).is_absolute()) {
    found = operand;
  } else {
    for (const fs::path& d : dirs) {
      if (fs::is_regular_file(d / operand)) {
        found = d / operand;
        break;
      }
    }
  }
  std::ifstream in(found, std::ios::binary);
  if (found.empty() || !in) FailFile("cannot open resource file " + operand);
  // The path actually opened is recorded, so it appears in the -d dependency rule.
  out_.dependencies.insert(found.string());
  std::stringstream ss;
  ss << in.rdbuf();
  std::string s = ss.str();
  return Bytes(s.begin(), s.end());
}

// ---- resource headers ----------------------------------------------------------------------

uint16_t Parser::MemoryOptions(uint16_t flags) {
  struct Option {
    const char* word;
    uint16_t set, clear;
  };
  // Each word clears its bits and then sets its own, and the words apply in script order, so later
  // ones override earlier ones. From moveable|pure|discardable, FIXED leaves only pure, and
  // DISCARDABLE also sets moveable and pure. SHARED and NONSHARED are accepted with no effect.
  static const Option kOptions[] = {{"PRELOAD", kPreload, 0},
                                    {"LOADONCALL", 0, kPreload},
                                    {"MOVEABLE", kMoveable, 0},
                                    {"FIXED", 0, kMoveable | kDiscardable},
                                    {"PURE", kPure, 0},
                                    {"IMPURE", 0, kPure | kDiscardable},
                                    {"DISCARDABLE", kDiscardable | kMoveable | kPure, 0},
                                    {"SHARED", 0, 0},
                                    {"NONSHARED", 0, 0}};
  for (;;) {
    const Option* found = nullptr;
    for (const Option& o : kOptions)
      if (Peek().isWord(o.word)) found = &o;
    if (!found) return flags;
    flags = static_cast<uint16_t>((flags & ~found->clear) | found->set);
    Next();
  }
}

bool Parser::CommonStatement(Common& c) {
  if (Peek().isWord("LANGUAGE")) {
    Next();
    uint32_t primary = Expr();
    OptionalComma();
    uint32_t sub = Expr();
    // The sublanguage goes above the low 10 bits of the primary language, so LANGUAGE 9, 1 gives
    // 0x0409.
    c.language = static_cast<uint16_t>((sub << 10) | (primary & 0x3FF));
    return true;
  }
  if (Peek().isWord("VERSION")) {
    Next();
    c.version = Expr();
    return true;
  }
  if (Peek().isWord("CHARACTERISTICS")) {
    Next();
    c.characteristics = Expr();
    return true;
  }
  return false;
}

// Resources are appended in the order their statements finish, with string tables added last by
// Run.
void Parser::Add(ResId type, ResId name, uint16_t flags, const Common& c, Bytes data) {
  Resource r;
  r.type = std::move(type);
  r.name = std::move(name);
  r.memoryFlags = flags;
  r.language = c.language;
  r.version = c.version;
  r.characteristics = c.characteristics;
  r.data = std::move(data);
  out_.resources.push_back(std::move(r));
}

// ---- statements ----------------------------------------------------------------------------

void Parser::Run() {
  while (Peek().kind != Token::End) Statement();
  // String tables: block n holds ids 16(n-1) to 16n-1, each a count and UTF-16 text.
  for (const auto& [key, block] : strings_) {
    Writer w;
    for (const auto& s : block) {
      // An id that was never defined is written as a zero length with no text.
      w.u16(s ? static_cast<uint32_t>(s->size()) : 0);
      if (s)
        for (char16_t c : *s) w.u16(c);
    }
    // The language comes from the key, so strings under different LANGUAGE statements form
    // separate blocks; the block number becomes the resource's ordinal name.
    Common c{key.first};
    // These are the memory options of the last STRINGTABLE statement that added a string to this
    // block.
    Add(ResId::Ord(kRtString), ResId::Ord(key.second), stringFlags_[key], c, w.take());
  }
}

Compiled Parser::Take() { return std::move(out_); }

void Parser::Statement() {
  // STRINGTABLE and a top-level LANGUAGE take no name. A top-level LANGUAGE changes the default
  // language for every later resource, while a top-level VERSION or CHARACTERISTICS is read and
  // then discarded.
  if (Peek().isWord("STRINGTABLE")) {
    Next();
    StringTable();
    return;
  }
  if (Peek().isWord("LANGUAGE")) {
    Common c{language_};
    CommonStatement(c);
    language_ = c.language;
    return;
  }
  if (Peek().isWord("VERSION") || Peek().isWord("CHARACTERISTICS")) {
    Next();
    Expr();
    return;
  }
  ResId name = NameOrOrdinal();
  const Token& kind = Peek();
  if (kind.kind == Token::End) Fail("expected a resource type");
  if (kind.isWord("DIALOG") || kind.isWord("DIALOGEX")) {
    Next();
    Dialog(name, kind.isWord("DIALOGEX"));
  } else if (kind.isWord("MENU") || kind.isWord("MENUEX")) {
    Next();
    Menu(name, kind.isWord("MENUEX"));
  } else if (kind.isWord("ACCELERATORS")) {
    Next();
    Accelerators(name);
  } else if (kind.isWord("BITMAP")) {
    Next();
    Bitmap(name);
  } else if (kind.isWord("ICON") || kind.isWord("CURSOR")) {
    Next();
    IconOrCursor(name, kind.isWord("CURSOR"));
  } else if (kind.isWord("RCDATA")) {
    Next();
    Data(ResId::Ord(kRtRcdata), name);
  } else if (kind.isWord("DLGINIT")) {
    Next();
    Data(ResId::Ord(kRtDlgInit), name);
  } else if (kind.isWord("VERSIONINFO")) {
    Next();
    VersionInfo(name);
  } else {
    // Any other word is read as the type, so 1 MYDATA "x.bin" gives a resource of type MYDATA; the
    // name has already been upper-cased if it is a word.
    Data(NameOrOrdinal(), name);  // a type of the program's own, by name or number
  }
}

void Parser::StringTable() {
  uint16_t flags = MemoryOptions(kMoveable | kPure | kDiscardable);
  Common c{language_};
  while (CommonStatement(c)) continue;
  ExpectBegin();
  while (!AcceptEnd()) {
    const Token& at = Peek();
    uint32_t id = Expr();
    OptionalComma();
    std::u16string text = StringText();
    if (id > 0xFFFF) FailAt(at, "string id out of range");
    // The block number is id/16 + 1 and the slot is id%16, so id 100 goes to block 7, slot 4.
    std::pair<uint16_t, uint16_t> key{c.language, static_cast<uint16_t>((id >> 4) + 1)};
    auto& slot = strings_[key][id & 15];
    // strings_ lives for the whole run, so reusing an id under the same language fails even across
    // separate STRINGTABLE statements.
    if (slot) FailAt(at, "duplicate string id " + std::to_string(id));
    slot = text;
    stringFlags_[key] = flags;
  }
}

void Parser::Accelerators(ResId name) {
  uint16_t flags = MemoryOptions(kMoveable | kPure);
  Common c{language_};
  while (CommonStatement(c)) continue;
  ExpectBegin();
  struct Accel {
    uint16_t flags, key, cmd;
  };
  std::vector<Accel> list;
  while (!AcceptEnd()) {
    const Token& event = Peek();
    uint32_t key = 0;
    std::u16string text;
    bool isString = event.kind == Token::String;
    if (isString) {
      text = StringText();
      // Accepted forms are a single character such as "a" or a caret and one character such as
      // "^a".
      if (text.empty() || text.size() > 2 || (text.size() == 2 && text[0] != u'^'))
        FailAt(event, "accelerator key must be one character or ^ and one character");
    } else {
      key = Expr();
    }
    OptionalComma();
    uint32_t cmd = Expr();
    uint16_t f = 0;
    bool ascii = false;
    for (;;) {
      bool comma = Accept(",");
      // Options may be separated by commas or by blanks. Without a comma the loop stops at
      // anything that is not an identifier, or at END, which leaves the next entry or the block's
      // end for the outer loop.
      if (!comma && (Peek().kind != Token::Ident || Peek().isWord("END"))) break;
      const Token& o = Next();
      if (o.isWord("VIRTKEY"))
        f |= 0x01;
      else if (o.isWord("ASCII"))
        ascii = true;
      else if (o.isWord("NOINVERT"))
        f |= 0x02;
      else if (o.isWord("SHIFT"))
        f |= 0x04;
      else if (o.isWord("CONTROL"))
        f |= 0x08;
      else if (o.isWord("ALT"))
        f |= 0x10;
      else
        FailAt(o, "unknown accelerator option");
    }
    if (ascii && (f & 0x01)) FailAt(event, "accelerator cannot be both ASCII and VIRTKEY");
    if (isString) {
      char16_t ch = text.back();
      if (text.size() == 2) {
        // "^C": the control character of C.
        if (f & 0x01) FailAt(event, "a ^ key cannot be VIRTKEY");
        // The letter is upper-cased and offset from '@', so "^C" becomes 0x43 - 0x40 = 3; a
        // non-ASCII character becomes 0 and is then rejected.
        ch = static_cast<char16_t>(std::toupper(ch < 0x80 ? ch : 0));
        if (ch < u'@' || ch > u'_') FailAt(event, "bad control key");
        key = ch - u'@';
      } else {
        // A single ASCII character with VIRTKEY is upper-cased, so "a" becomes 0x41; otherwise the
        // character code is used as is.
        key = (f & 0x01) && ch < 0x80 ? static_cast<uint32_t>(std::toupper(ch)) : ch;
      }
    }
    list.push_back({f, static_cast<uint16_t>(key), static_cast<uint16_t>(cmd)});
  }
  Writer w;
  for (size_t i = 0; i < list.size(); ++i) {
    // Each entry takes 8 bytes: flags, key, command and padding. 0x80 on the last entry marks
    // where the table ends.
    w.u16(list[i].flags | (i + 1 == list.size() ? 0x80 : 0));
    w.u16(list[i].key);
    w.u16(list[i].cmd);
    w.u16(0);
  }
  Add(ResId::Ord(kRtAccelerator), name, flags, c, w.take());
}

Bytes Parser::DataBlock() {
  Writer w;
  ExpectBegin();
  while (!AcceptEnd()) {
    const Token& t = Peek();
    if (t.kind == Token::String) {
      Next();
      if (t.wide) {
        // Each UTF-16 unit takes 2 bytes, and no terminator is added to either form of string.
        for (char16_t ch : t.wtext) w.u16(ch);
      } else {
        // Narrow strings keep their bytes as written, in the script's code page.
        w.bytes(reinterpret_cast<const uint8_t*>(t.text.data()), t.text.size());
      }
    } else {
      // Each number takes 2 bytes, or 4 bytes with an L suffix, and commas between items are
      // optional.
      SizedNumber(w);
    }
    OptionalComma();
  }
  return w.take();
}

void Parser::Data(ResId type, ResId name) {
  uint16_t flags = MemoryOptions(kMoveable | kPure);
  Common c{language_};
  while (CommonStatement(c)) continue;
  // The body is either an inline BEGIN block or the whole contents of a file.
  Bytes data = AtBegin() ? DataBlock() : ReadResourceFile(FilePath());
  Add(std::move(type), name, flags, c, std::move(data));
}

// ---- entry ---------------------------------------------------------------------------------

Compiled Compile(const std::string& path, const std::string* text, const CompileOptions& options) {
  Preprocessed pp = Preprocess(path, text, options.preprocess);
  Parser p(std::move(pp.tokens), options, path);
  p.Run();
  Compiled c = p.Take();
  // The dependencies are the files read by the preprocessor plus the resource files the parser
  // opened.
  c.dependencies.insert(pp.dependencies.begin(), pp.dependencies.end());
  return c;
}

}  // namespace rc
