// The script's preprocessor and tokens: #include, #define, #undef, the
// conditionals and #pragma code_page, then object-like macros expanded in
// place. Included .h and .c files contribute their directives only.
#pragma once

#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

struct Token {
  enum Kind { Ident, Number, String, Punct, End } kind = End;
  std::string text;         // as written; for a string, its bytes after escapes
  std::u16string wtext;     // a string's text in UTF-16 (through the code page in force)
  bool wide = false;        // L"..."
  uint32_t value = 0;       // a number's value
  bool isLong = false;      // a number with an L suffix
  bool spaceBefore = true;  // blank space (or the start of a line) before the token
  std::string file;
  int line = 0;

  bool is(const char* p) const { return kind == Punct && text == p; }
  // Keywords of the script compare without regard to case.
  bool isWord(const char* w) const;
};

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PreprocessOptions {
  std::vector<std::string> includeDirs;
  std::map<std::string, std::string> defines;  // -D NAME=VALUE
};

struct Preprocessed {
  std::vector<Token> tokens;           // ends with an End token
  std::set<std::string> dependencies;  // every file read
};

// Reads `path` (or `text`, named `path`, when text is non-null).
Preprocessed Preprocess(const std::string& path, const std::string* text, const PreprocessOptions& options);

}  // namespace rc
