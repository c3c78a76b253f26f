// The statement parser shared by the files that build each kind of resource.
#pragma once

#include <array>
#include <map>
#include <optional>

#include "compiler.h"

namespace rc {

// Resource names are kept upper-cased, as lookups compare them without regard to case.
std::u16string Upper(std::u16string s);
std::u16string Widen(const std::string& ascii);

class Parser {
 public:
  Parser(std::vector<Token> tokens, const CompileOptions& options, const std::string& scriptPath);
  void Run();
  Compiled Take();

 private:
  // tokens
  const Token& Peek(size_t ahead = 0) const;
  const Token& Next();
  bool Accept(const char* punct);
  void Expect(const char* punct);
  void OptionalComma() { Accept(","); }
  bool AtBegin() const;
  void ExpectBegin();
  bool AcceptEnd();
  [[noreturn]] void Fail(const std::string& what) const;
  [[noreturn]] void FailAt(const Token& t, const std::string& what) const;

  // values
  uint32_t Expr();  // | & + - * / ~ and parentheses
  uint32_t OrExpr();
  uint32_t AndExpr();
  uint32_t AddExpr();
  uint32_t MulExpr();
  uint32_t UnaryExpr();
  bool StartsExpr() const;
  uint32_t NumberExpr(bool& isLong);  // isLong: some literal in it has an L suffix
  // A number of a data block or a version value, written as a WORD, or as a
  // DWORD when any of its literals has an L suffix.
  void SizedNumber(Writer& w);
  // A style: terms joined by |, where "NOT term" clears bits from the default.
  uint32_t Style(uint32_t defaults);
  ResId NameOrOrdinal();                                      // resource names and types
  std::u16string StringText();                                // one string literal, or adjacent ones joined
  std::string FilePath();                                     // a quoted file operand
  [[noreturn]] void FailFile(const std::string& what) const;  // at the last file operand
  Bytes ReadResourceFile(const std::string& operand);

  // resource header parts
  uint16_t MemoryOptions(uint16_t flags);
  struct Common {
    uint16_t language;
    uint32_t version = 0, characteristics = 0;
  };
  bool CommonStatement(Common& c);  // LANGUAGE, VERSION, CHARACTERISTICS
  void Add(ResId type, ResId name, uint16_t flags, const Common& c, Bytes data);

  // statements
  void Statement();
  void StringTable();
  void Dialog(ResId name, bool ex);
  void Menu(ResId name, bool ex);
  void Accelerators(ResId name);
  void Bitmap(ResId name);
  void IconOrCursor(ResId name, bool cursor);
  void Data(ResId type, ResId name);
  Bytes DataBlock();
  void VersionInfo(ResId name);
  void VersionBlock(Writer& w);

  std::vector<Token> t_;
  size_t pos_ = 0;
  size_t fileToken_ = 0;
  const CompileOptions& options_;
  std::string scriptPath_;
  uint16_t language_;
  uint16_t nextImageId_ = 1;  // RT_ICON and RT_CURSOR entries, numbered in script order
  std::map<std::pair<uint16_t, uint16_t>, std::array<std::optional<std::u16string>, 16>> strings_;
  std::map<std::pair<uint16_t, uint16_t>, uint16_t> stringFlags_;
  Compiled out_;
};

}  // namespace rc
