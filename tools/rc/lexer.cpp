#include "lexer.h"

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "builtins.h"
#include "text.h"

namespace fs = std::filesystem;

namespace rc {

// The keyword w must be uppercase because only the token's letters are folded: "begin" matches
// "BEGIN", but nothing matches "Begin".
bool Token::isWord(const char* w) const {
  if (kind != Ident || text.size() != std::strlen(w)) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(text[i])) != w[i]) return false;
  return true;
}

namespace {

// Headers of the Windows SDK that a script may include; their constants are built in.
bool IsSystemHeader(std::string name) {
  // The name is lowercased first, so "Windows.h" matches.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kNames[] = {"windows.h", "winres.h", "afxres.h", "winuser.h",  "commctrl.h",
                                       "winver.h",  "winnt.h",  "dlgs.h",   "winresrc.h", "richedit.h"};
  for (const char* n : kNames)
    if (name == n) return true;
  return false;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("cannot open file " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// Comments become blanks (newlines kept); backslash-newline joins lines.
std::vector<std::string> LogicalLines(const std::string& src, std::vector<int>& lineNumbers) {
  std::string s;
  s.reserve(src.size());
  // Scanner states: in code, in a string, in a character constant, or in a line or block comment.
  // Comment markers inside literals are kept, and quotes inside comments are ignored.
  enum { Code, Str, Chr, Line, Block } st = Code;
  for (size_t i = 0; i < src.size(); ++i) {
    char c = src[i];
    char n = i + 1 < src.size() ? src[i + 1] : 0;
    switch (st) {
      case Code:
        if (c == '"') st = Str;
        if (c == '\'') st = Chr;
        if (c == '/' && n == '/') {
          st = Line;
          ++i;
          s += "  ";
          continue;
        }
        if (c == '/' && n == '*') {
          st = Block;
          ++i;
          s += "  ";
          continue;
        }
        s += c;
        break;
      case Str:
      case Chr:
        s += c;
        // A backslash carries the next character along, so \" does not end the string; a bare
        // newline ends an unterminated literal.
        if (c == '\\' && n && n != '\n') {
          s += n;
          ++i;
        } else if ((st == Str && c == '"') || (st == Chr && c == '\'') || c == '\n') {
          st = Code;
        }
        break;
      case Line:
        if (c == '\n') {
          st = Code;
          s += c;
        } else if (c == '\\' && (n == '\n' || (n == '\r' && i + 2 < src.size() && src[i + 2] == '\n'))) {
          s += ' ';
        }
        break;
      case Block:
        // Block comment text becomes spaces but newlines stay, so the lines after the comment keep
        // their numbers.
        s += (c == '\n') ? '\n' : ' ';
        if (c == '*' && n == '/') {
          st = Code;
          ++i;
          s += ' ';
        }
        break;
    }
  }
  // Second pass: it drops carriage returns, joins a line that ends in a backslash to the next one,
  // and records the physical line on which each logical line starts.
  std::vector<std::string> lines;
  std::string cur;
  int line = 1, start = 1;
  // The index runs one past the end with a newline in its place, so a final line without a newline
  // is still emitted.
  for (size_t i = 0; i <= s.size(); ++i) {
    char c = i < s.size() ? s[i] : '\n';
    if (c == '\r') continue;
    if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\n' || s[i + 1] == '\r')) {
      while (i + 1 < s.size() && s[i + 1] != '\n') ++i;
      ++i;
      ++line;
      continue;
    }
    if (c == '\n') {
      // Empty lines in the middle are kept, which keeps the lines and their numbers paired; only
      // an empty tail after the last newline is dropped.
      if (i < s.size() || !cur.empty()) {
        lines.push_back(cur);
        lineNumbers.push_back(start);
      }
      cur.clear();
      start = ++line;
      continue;
    }
    cur += c;
  }
  return lines;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Splits one logical line into tokens; each token gets the file name and the line's starting
// number. s_ refers to the caller's string, which must outlive the lexer.
class Lexer {
 public:
  Lexer(const std::string& line, const std::string& file, int lineNo, unsigned codePage)
      : s_(line), file_(file), line_(lineNo), codePage_(codePage) {}

  std::vector<Token> All() {
    std::vector<Token> out;
    for (;;) {
      Token t = Next();
      if (t.kind == Token::End) break;
      out.push_back(std::move(t));
    }
    return out;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) { throw Error(file_ + ":" + std::to_string(line_) + ": " + what); }

  Token Make(Token::Kind k) {
    Token t;
    t.kind = k;
    t.file = file_;
    t.line = line_;
    t.spaceBefore = spaceBefore_;
    return t;
  }

  Token Next() {
    size_t from = i_;
    while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    // A token has spaceBefore when whitespace was skipped before it or when it starts the line; in
    // "(a" the a has none.
    spaceBefore_ = i_ > from || from == 0;
    if (i_ >= s_.size()) return Make(Token::End);
    char c = s_[i_];
    // L or l right before a quote starts a wide string; otherwise L is read as an identifier.
    if ((c == 'L' || c == 'l') && i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
      ++i_;
      return StringLit(true);
    }
    if (c == '"') return StringLit(false);
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      Token t = Make(Token::Ident);
      while (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) t.text += s_[i_++];
      return t;
    }
    if (std::isdigit(static_cast<unsigned char>(c))) return NumberLit();
    // A character constant takes exactly one raw byte, with no escapes: 'A' is 65, and '\n' fails
    // because the character after the backslash is not a quote.
    if (c == '\'') {
      Token t = Make(Token::Number);
      ++i_;
      if (i_ < s_.size()) t.value = static_cast<unsigned char>(s_[i_++]);
      if (i_ >= s_.size() || s_[i_] != '\'') Fail("bad character constant");
      ++i_;
      return t;
    }
    // Two-character operators are tried first, so "<<" is one token; any other character becomes a
    // one-character punctuation token.
    static const char* const kTwo[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", "##"};
    Token t = Make(Token::Punct);
    for (const char* two : kTwo) {
      if (s_.compare(i_, 2, two) == 0) {
        t.text = two;
        i_ += 2;
        return t;
      }
    }
    t.text = std::string(1, c);
    ++i_;
    return t;
  }

  // The digits are hex after 0x, octal after a leading 0, and decimal otherwise. They build up in
  // 64 bits and are cut to 32, so 0x100000001 gives 1. A letter or digit left right after the
  // number fails: "09" stops at the 9 and fails, and so does "12ab".
  Token NumberLit() {
    Token t = Make(Token::Number);
    size_t start = i_;
    uint64_t v = 0;
    if (s_[i_] == '0' && i_ + 1 < s_.size() && (s_[i_ + 1] == 'x' || s_[i_ + 1] == 'X')) {
      i_ += 2;
      if (i_ >= s_.size() || HexDigit(s_[i_]) < 0) Fail("bad hexadecimal number");
      while (i_ < s_.size() && HexDigit(s_[i_]) >= 0) v = v * 16 + HexDigit(s_[i_++]);
    } else if (s_[i_] == '0') {
      while (i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7') v = v * 8 + (s_[i_++] - '0');
    } else {
      while (i_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[i_]))) v = v * 10 + (s_[i_++] - '0');
    }
    // Any mix of u, U, l and L suffixes is skipped; l or L marks the number as long.
    while (i_ < s_.size() && std::strchr("lLuU", s_[i_])) {
      if (s_[i_] == 'l' || s_[i_] == 'L') t.isLong = true;
      ++i_;
    }
    if (i_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[i_])) || s_[i_] == '_')) Fail("bad number");
    t.value = static_cast<uint32_t>(v);
    t.text = s_.substr(start, i_ - start);
    return t;
  }

  // Escapes: \n \t \r \a \b \f \v \\ \" \' \ooo \xhh, and "" for a quote.
  Token StringLit(bool wide) {
    Token t = Make(Token::String);
    t.wide = wide;
    ++i_;                 // opening quote
    std::string pending;  // bytes not yet decoded through the code page
    // Raw bytes wait in pending and are decoded in runs, so a multibyte character written as
    // several source bytes decodes as one; t.text keeps the undecoded bytes.
    auto flush = [&] {
      t.wtext += Decode(pending, codePage_);
      pending.clear();
    };
    for (;;) {
      if (i_ >= s_.size()) Fail("unterminated string");
      char c = s_[i_++];
      if (c == '"') {
        // A doubled quote is a literal quote: "say ""hi""" gives say "hi".
        if (i_ < s_.size() && s_[i_] == '"') {
          ++i_;
          pending += '"';
          t.text += '"';
          continue;
        }
        break;
      }
      // A backslash that ends the line is taken literally, and the string then fails as
      // unterminated.
      if (c != '\\' || i_ >= s_.size()) {
        pending += c;
        t.text += c;
        continue;
      }
      char e = s_[i_++];
      uint32_t unit = 0;
      bool numeric = false;
      switch (e) {
        case 'n': unit = '\n'; break;
        case 't': unit = '\t'; break;
        case 'r': unit = '\r'; break;
        case 'a': unit = '\a'; break;
        case 'b': unit = '\b'; break;
        case 'f': unit = '\f'; break;
        case 'v': unit = '\v'; break;
        case 'x':
        case 'X': {
          numeric = true;
          // A narrow \x takes at most two hex digits and a wide one at most four, so "\x414" is
          // 0x41 followed by '4'.
          int max = wide ? 4 : 2, n = 0;
          while (n < max && i_ < s_.size() && HexDigit(s_[i_]) >= 0) {
            unit = unit * 16 + HexDigit(s_[i_++]);
            ++n;
          }
          if (!n) Fail("bad \\x escape");
          break;
        }
        default:
          if (e >= '0' && e <= '7') {
            numeric = true;
            unit = e - '0';
            // At most three octal digits are read: "\1018" is 0x41 followed by '8'.
            for (int n = 1; n < 3 && i_ < s_.size() && s_[i_] >= '0' && s_[i_] <= '7'; ++n)
              unit = unit * 8 + (s_[i_++] - '0');
          } else if (e == '\\' || e == '"' || e == '\'') {
            unit = static_cast<unsigned char>(e);
          } else {
            // An unknown escape keeps its backslash, as in "res\logo.bmp".
            pending += '\\';
            t.text += '\\';
            unit = static_cast<unsigned char>(e);
          }
      }
      if (numeric && wide) {
        // In a wide string a numeric escape names a UTF-16 code unit; in a narrow one, a byte.
        flush();
        t.wtext += static_cast<char16_t>(unit);
        // t.text keeps only the low byte of a wide code unit.
        t.text += static_cast<char>(unit & 0xFF);
      } else {
        // Other escapes add one byte that is decoded along with its neighbours; an octal value
        // above 0377 keeps its low byte, so \777 adds 0xFF.
        pending += static_cast<char>(unit);
        t.text += static_cast<char>(unit);
      }
    }
    flush();
    return t;
  }

  const std::string& s_;
  std::string file_;
  int line_;
  unsigned codePage_;
  // Read position in s_; Next advances it past each token.
  size_t i_ = 0;
  bool spaceBefore_ = true;
};

// A macro's body as tokens; a function-like macro keeps no body and is never expanded.
struct Macro {
  std::vector<Token> body;
  bool function = false;
};

class Preprocessor {
 public:
  // Builtins go in first, then RC_INVOKED, then the option defines, so a define with a builtin's
  // name replaces it; an empty value becomes "1".
  explicit Preprocessor(const PreprocessOptions& o) : options_(o) {
    for (const Builtin& b : Builtins()) Define(b.name, std::to_string(b.value));
    Define("RC_INVOKED", "1");
    for (const auto& [k, v] : o.defines) Define(k, v.empty() ? "1" : v);
  }

  // The final End token carries the top file's last logical line, so errors at the end of input
  // point there.
  void Run(const std::string& path, const std::string* text) {
    Include(path, text, false, 0);
    Token end;
    end.kind = Token::End;
    end.file = path;
    end.line = lastLine_;
    out_.tokens.push_back(end);
  }

  Preprocessed Take() { return std::move(out_); }

 private:
  struct Cond {
    bool active;  // this branch is being read
    bool taken;   // some branch of this #if was taken
    // True if the enclosing region was active at the #if; an #elif or #else can become active only
    // when this is set.
    bool parentOn;
  };

  [[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    throw Error(file + ":" + std::to_string(line) + ": " + what);
  }

  void Define(const std::string& name, const std::string& body) {
    Macro m;
    // Bodies are tokenized with code page 1252 under the file name "<command line>".
    m.body = Lexer(body, "<command line>", 0, 1252).All();
    macros_[name] = m;
  }

  void Include(const std::string& path, const std::string* text, bool headerOnly, int depth) {
    // Nesting deeper than 32 includes below the top file fails, which also stops a file that
    // includes itself.
    if (depth > 32) throw Error(path + ": includes nested too deeply");
    std::string src = text ? *text : ReadFile(path);
    out_.dependencies.insert(path);
    std::vector<int> numbers;
    std::vector<std::string> lines = LogicalLines(src, numbers);
    // Only the top file sets the line given to the End token.
    if (depth == 0) lastLine_ = numbers.empty() ? 1 : numbers.back();
    std::vector<Cond> conds;
    auto on = [&] { return conds.empty() || conds.back().active; };
    for (size_t li = 0; li < lines.size(); ++li) {
      const std::string& line = lines[li];
      int no = numbers[li];
      size_t p = line.find_first_not_of(" \t\f\v");
      if (p == std::string::npos) continue;
      if (line[p] != '#') {
        // Ordinary lines produce tokens only in active regions, and never from a file read only
        // for its directives.
        if (on() && !headerOnly) Expand(Lexer(line, path, no, codePage_).All(), out_.tokens, 0);
        continue;
      }
      // The directive is tokenized without its '#', so "#  if X" works too.
      std::vector<Token> d = Lexer(line.substr(p + 1), path, no, codePage_).All();
      if (d.empty()) continue;
      std::string word = d[0].kind == Token::Ident ? d[0].text : "";
      if (word == "if" || word == "ifdef" || word == "ifndef") {
        bool parent = on();
        bool v = false;
        // In an inactive region the condition is not evaluated, so its errors are not reported;
        // the entry is still pushed so that its #endif pairs up.
        if (parent) {
          if (word == "if") {
            v = Evaluate(std::vector<Token>(d.begin() + 1, d.end()), path, no) != 0;
          } else {
            if (d.size() < 2 || d[1].kind != Token::Ident) Fail(path, no, "#" + word + " needs a name");
            v = macros_.count(d[1].text) == (word == "ifdef" ? 1u : 0u);
          }
        }
        conds.push_back({parent && v, v, parent});
      } else if (word == "elif") {
        if (conds.empty()) Fail(path, no, "#elif without #if");
        Cond& c = conds.back();
        // Evaluate runs only when the region around it is active and no earlier branch was taken.
        bool v = c.parentOn && !c.taken && Evaluate(std::vector<Token>(d.begin() + 1, d.end()), path, no) != 0;
        c.active = v;
        c.taken = c.taken || v;
      } else if (word == "else") {
        if (conds.empty()) Fail(path, no, "#else without #if");
        Cond& c = conds.back();
        c.active = c.parentOn && !c.taken;
        c.taken = true;
      } else if (word == "endif") {
        if (conds.empty()) Fail(path, no, "#endif without #if");
        conds.pop_back();
      } else if (!on()) {
        continue;
      } else if (word == "define") {
        if (d.size() < 2 || d[1].kind != Token::Ident) Fail(path, no, "#define needs a name");
        Macro m;
        // A function-like macro has its '(' right after the name; it is known but never expanded.
        size_t nameEnd = line.find(d[1].text, p) + d[1].text.size();
        m.function = nameEnd < line.size() && line[nameEnd] == '(';
        if (!m.function) m.body.assign(d.begin() + 2, d.end());
        macros_[d[1].text] = m;
      } else if (word == "undef") {
        if (d.size() >= 2) macros_.erase(d[1].text);
      } else if (word == "include") {
        IncludeDirective(line.substr(p + 1), path, no, depth);
      } else if (word == "pragma") {
        Pragma(d, path, no);
      } else if (word == "error") {
        // The message is "#error" followed by the rest of the line after that word.
        Fail(path, no, "#error" + line.substr(line.find("error") + 5));
      }
      // #line, #warning and other directives are ignored.
    }
    // Each file has its own conditional stack, so an #if must be closed in the same file.
    if (!conds.empty()) throw Error(path + ": missing #endif");
  }

  void IncludeDirective(const std::string& rest, const std::string& from, int no, int depth) {
    // A quoted name searches the including file's folder first and then includeDirs in order; an
    // angle-bracket name searches only includeDirs. The first regular file found is used.
    size_t a = rest.find_first_of("\"<");
    if (a == std::string::npos) Fail(from, no, "bad #include");
    char close = rest[a] == '"' ? '"' : '>';
    size_t b = rest.find(close, a + 1);
    if (b == std::string::npos) Fail(from, no, "bad #include");
    std::string name = rest.substr(a + 1, b - a - 1);
    std::vector<fs::path> dirs;
    if (close == '"') dirs.push_back(fs::path(from).parent_path());
    for (const std::string& dir : options_.includeDirs) dirs.push_back(dir);
    for (const fs::path& dir : dirs) {
      fs::path candidate = dir / name;
      if (fs::is_regular_file(candidate)) {
        std::string ext = candidate.extension().string();
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        bool headerOnly = ext == ".h" || ext == ".hh" || ext == ".hpp" || ext == ".c" || ext == ".cpp";
        Include(candidate.string(), nullptr, headerOnly, depth + 1);
        return;
      }
    }
    // A system header that is not found is skipped, because its constants are already macros.
    if (IsSystemHeader(name)) return;
    Fail(from, no, "cannot open include file " + name);
  }

  void Pragma(const std::vector<Token>& d, const std::string& path, int no) {
    if (d.size() >= 2 && d[1].kind == Token::Ident && d[1].text == "code_page") {
      if (d.size() >= 4 && d[3].kind == Token::Number) {
        codePage_ = d[3].value;
      } else if (d.size() >= 4 && d[3].isWord("DEFAULT")) {
        codePage_ = 1252;
      } else {
        Fail(path, no, "bad #pragma code_page");
      }
    }
  }

  // Tokens the macros of one line may add: macros that each expand to several copies
  // of the next grow exponentially, and such a line fails instead.
  static constexpr size_t kMaxExpansion = 1u << 18;

  void Expand(const std::vector<Token>& in, std::vector<Token>& out, int depth) {
    // Only the outermost call sets the limit, counted from the current output size: with 1000
    // tokens already out and 5 on the line, the output may reach 1000 + 5 + 262144.
    if (depth == 0) expandLimit_ = out.size() + in.size() + kMaxExpansion;
    for (const Token& t : in) {
      auto it = t.kind == Token::Ident ? macros_.find(t.text) : macros_.end();
      // A token is copied as it is when it is no macro, is function-like, is already being
      // expanded (so "#define A A" yields A), or lies more than 64 levels deep.
      if (it == macros_.end() || it->second.function || expanding_.count(t.text) || depth > 64) {
        if (out.size() >= expandLimit_) {
          // The set is cleared because the throw skips the erase calls that would empty it.
          expanding_.clear();
          Fail(t.file, t.line,
               "macro expansion too large (more than " + std::to_string(kMaxExpansion) + " tokens added)");
        }
        out.push_back(t);
        continue;
      }
      expanding_.insert(t.text);
      // The body is copied and given the position of the macro's use, so errors point where the
      // macro was used.
      std::vector<Token> body = it->second.body;
      for (Token& b : body) {
        b.file = t.file;
        b.line = t.line;
      }
      Expand(body, out, depth + 1);
      expanding_.erase(t.text);
    }
  }

  // #if expressions: C operators on 64-bit signed values; unknown names are
  // 0. The arithmetic wraps around (it is done on unsigned values) rather
  // than overflow, INT64_MIN / -1 gives INT64_MIN (remainder 0), and
  // parentheses and unary operators nest at most kMaxNesting deep.
  static constexpr int kMaxNesting = 256;

  // Counts the nesting of the expression being read; too deep fails.
  struct Nest {
    // Each CondExpr and Unary level holds a Nest. On overflow the count is reset before the throw,
    // and the destructor's guard keeps the Nest objects unwound during the throw from driving it
    // below 0.
    Nest(Preprocessor& p, const std::string& path, int no) : pp(p) {
      if (++pp.nesting_ > kMaxNesting) {
        pp.nesting_ = 0;
        pp.Fail(path, no, "#if expression nested too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
      }
    }
    ~Nest() {
      if (pp.nesting_ > 0) --pp.nesting_;
    }
    Preprocessor& pp;
  };

  static long long Wrap(uint64_t v) { return static_cast<long long>(v); }

  // defined X and defined(X) become 1 or 0 before macros are expanded, so the name itself is not
  // replaced.
  long long Evaluate(const std::vector<Token>& raw, const std::string& path, int no) {
    std::vector<Token> withDefined;
    for (size_t i = 0; i < raw.size(); ++i) {
      if (raw[i].kind == Token::Ident && raw[i].text == "defined") {
        size_t j = i + 1;
        bool paren = j < raw.size() && raw[j].is("(");
        if (paren) ++j;
        if (j >= raw.size() || raw[j].kind != Token::Ident) Fail(path, no, "bad defined()");
        Token n = raw[j];
        n.kind = Token::Number;
        n.value = macros_.count(raw[j].text) ? 1 : 0;
        withDefined.push_back(n);
        i = paren ? j + 1 : j;
        continue;
      }
      withDefined.push_back(raw[i]);
    }
    std::vector<Token> toks;
    Expand(withDefined, toks, 0);
    size_t pos = 0;
    // The count starts fresh for each expression.
    nesting_ = 0;
    long long v = CondExpr(toks, pos, path, no);
    // Leftover tokens fail, as in "1 2".
    if (pos != toks.size()) Fail(path, no, "bad #if expression");
    return v;
  }

  long long CondExpr(const std::vector<Token>& t, size_t& pos, const std::string& path, int no) {
    Nest nest(*this, path, no);
    // ?: groups to the right, and both branches are evaluated, so "0 ? 1/0 : 2" fails with
    // division by zero.
    long long c = Binary(t, pos, 0, path, no);
    if (pos < t.size() && t[pos].is("?")) {
      ++pos;
      long long a = CondExpr(t, pos, path, no);
      if (pos >= t.size() || !t[pos].is(":")) Fail(path, no, "bad ?: in #if");
      ++pos;
      long long b = CondExpr(t, pos, path, no);
      return c ? a : b;
    }
    return c;
  }

  // A higher number binds tighter; -1 means the token is no binary operator and ends the operand.
  static int Precedence(const Token& t) {
    if (t.kind != Token::Punct) return -1;
    static const std::pair<const char*, int> kOps[] = {{"||", 1}, {"&&", 2}, {"|", 3}, {"^", 4},  {"&", 5},  {"==", 6},
                                                       {"!=", 6}, {"<", 7},  {">", 7}, {"<=", 7}, {">=", 7}, {"<<", 8},
                                                       {">>", 8}, {"+", 9},  {"-", 9}, {"*", 10}, {"/", 10}, {"%", 10}};
    for (const auto& [op, p] : kOps)
      if (t.text == op) return p;
    return -1;
  }

  // Precedence climbing: the right operand is read with p + 1, so operators of equal rank group
  // left, and 8 - 3 - 2 is (8 - 3) - 2 = 3. || and && evaluate both sides.
  long long Binary(const std::vector<Token>& t, size_t& pos, int minPrec, const std::string& path, int no) {
    long long lhs = Unary(t, pos, path, no);
    while (pos < t.size()) {
      int p = Precedence(t[pos]);
      if (p < 0 || p < minPrec) break;
      std::string op = t[pos++].text;
      long long rhs = Binary(t, pos, p + 1, path, no);
      // A zero divisor fails even on the side of || or && that C would skip.
      if ((op == "/" || op == "%") && rhs == 0) Fail(path, no, "division by zero in #if");
      // Shift counts are masked to 0-63, so 1 << 65 is 2. Division by -1 is done as negation, so
      // INT64_MIN / -1 does not overflow and any % -1 is 0.
      if (op == "||")
        lhs = lhs || rhs;
      else if (op == "&&")
        lhs = lhs && rhs;
      else if (op == "|")
        lhs |= rhs;
      else if (op == "^")
        lhs ^= rhs;
      else if (op == "&")
        lhs &= rhs;
      else if (op == "==")
        lhs = lhs == rhs;
      else if (op == "!=")
        lhs = lhs != rhs;
      else if (op == "<")
        lhs = lhs < rhs;
      else if (op == ">")
        lhs = lhs > rhs;
      else if (op == "<=")
        lhs = lhs <= rhs;
      else if (op == ">=")
        lhs = lhs >= rhs;
      else if (op == "<<")
        lhs = Wrap(static_cast<uint64_t>(lhs) << (rhs & 63));
      else if (op == ">>")
        lhs >>= (rhs & 63);
      else if (op == "+")
        lhs = Wrap(static_cast<uint64_t>(lhs) + static_cast<uint64_t>(rhs));
      else if (op == "-")
        lhs = Wrap(static_cast<uint64_t>(lhs) - static_cast<uint64_t>(rhs));
      else if (op == "*")
        lhs = Wrap(static_cast<uint64_t>(lhs) * static_cast<uint64_t>(rhs));
      else if (rhs == -1)
        lhs = op == "/" ? Wrap(0 - static_cast<uint64_t>(lhs)) : 0;
      else if (op == "/")
        lhs /= rhs;
      else
        lhs %= rhs;
    }
    return lhs;
  }

  long long Unary(const std::vector<Token>& t, size_t& pos, const std::string& path, int no) {
    if (pos >= t.size()) Fail(path, no, "bad #if expression");
    Nest nest(*this, path, no);
    const Token& k = t[pos++];
    // ! gives 0 or 1, and - wraps, so negating INT64_MIN gives INT64_MIN.
    if (k.is("!")) return !Unary(t, pos, path, no);
    if (k.is("-")) return Wrap(0 - static_cast<uint64_t>(Unary(t, pos, path, no)));
    if (k.is("+")) return Unary(t, pos, path, no);
    if (k.is("~")) return ~Unary(t, pos, path, no);
    if (k.is("(")) {
      long long v = CondExpr(t, pos, path, no);
      if (pos >= t.size() || !t[pos].is(")")) Fail(path, no, "missing ) in #if");
      ++pos;
      return v;
    }
    // Numbers come from the lexer already cut to 32 bits.
    if (k.kind == Token::Number) return k.value;
    // Names left after expansion, such as undefined names and function-like macros, count as 0.
    if (k.kind == Token::Ident) return 0;
    Fail(path, no, "bad #if expression");
  }

  // Only a reference is kept, so the options must outlive the preprocessor.
  const PreprocessOptions& options_;
  std::map<std::string, Macro> macros_;
  std::set<std::string> expanding_;
  size_t expandLimit_ = 0;  // the output size the line being expanded may reach
  int nesting_ = 0;         // of the #if expression being read
  unsigned codePage_ = 1252;
  int lastLine_ = 1;
  Preprocessed out_;
};

}  // namespace

// Each call uses a fresh preprocessor, so macros and the code page never carry over from one call
// to the next.
Preprocessed Preprocess(const std::string& path, const std::string* text, const PreprocessOptions& options) {
  Preprocessor pp(options);
  pp.Run(path, text);
  return pp.Take();
}

}  // namespace rc
