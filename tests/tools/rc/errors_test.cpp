// Bad scripts and bad resource files fail with the file, the line and the reason.
#include "rc_test_support.h"

using namespace rctest;

namespace {

// Each case is one script that must throw, and line is the line number the error has to report.
struct BadCase {
  const char* name;
  std::string script;
  std::string message;  // a part of the error text
  int line;
};
// Listed by its name, not as bytes.
void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class RcErrors : public ScriptTest, public ::testing::WithParamInterface<BadCase> {
 protected:
  // bad.bmp lacks the BM signature. short.ico's one entry claims 0x40 bytes at offset 22 in a
  // 25-byte file. cursor_as_icon.ico declares type 2.
  void SetUp() override {
    ScriptTest::SetUp();
    WriteFile("bad.bmp", "XX not a bitmap at all, but long enough");
    // An icon whose only image claims to lie past the end of the file.
    WriteFile("short.ico", std::string("\0\0\1\0\1\0\x10\x10\0\0\0\0\0\0\x40\0\0\0\x16\0\0\0", 22) + "abc");
    WriteFile("cursor_as_icon.ico", std::string("\0\0\2\0\1\0", 6));
  }
};

TEST_P(RcErrors, FailsWithFileLineAndReason) {
  const BadCase& b = GetParam();
  try {
    Compile(b.script);
    FAIL() << "compiled";
  } catch (const rc::Error& e) {
    std::string what = e.what();
    EXPECT_NE(what.find(b.message), std::string::npos) << what;
    // The error text must name test.rc followed by the expected line and a colon.
    EXPECT_NE(what.find("test.rc:" + std::to_string(b.line) + ":"), std::string::npos) << what;
  }
}

// Forty macros, each expanding to two copies of the next: 2^40 tokens.
std::string DoublingMacros() {
  std::string s;
  for (int i = 0; i < 40; ++i)
    s += "#define M" + std::to_string(i) + " M" + std::to_string(i + 1) + " M" + std::to_string(i + 1) + "\n";
  return s + "1 RCDATA BEGIN\nM0\nEND\n";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RcErrors,
    ::testing::Values(
        BadCase{"undefined_symbol", "\n1 RCDATA BEGIN FOO END\n", "undefined symbol FOO", 2},
        BadCase{"duplicate_string", "STRINGTABLE BEGIN\n1 \"a\"\n1 \"b\"\nEND\n", "duplicate string id 1", 3},
        BadCase{"unterminated_string", "STRINGTABLE BEGIN\n1 \"abc\nEND\n", "unterminated string", 2},
        BadCase{"missing_end", "1 DIALOG 0, 0, 1, 1\nBEGIN\nLTEXT \"a\", 1, 0, 0, 1, 1\n", "missing END", 3},
        BadCase{"unknown_control", "1 DIALOG 0, 0, 1, 1\nBEGIN\nWIDGET 1\nEND\n", "unknown control statement", 3},
        BadCase{"missing_comma", "1 DIALOG 0, 0, 1 1\nBEGIN\nEND\n", "expected ','", 1},
        BadCase{"missing_file", "1 BITMAP \"nope.bmp\"\n", "cannot open resource file nope.bmp", 1},
        BadCase{"not_a_bitmap", "1 BITMAP \"bad.bmp\"\n", "is not a BMP file", 1},
        BadCase{"icon_image_outside", "1 ICON \"short.ico\"\n", "lies outside the file", 1},
        BadCase{"cursor_file_as_icon", "1 ICON \"cursor_as_icon.ico\"\n", "is not an icon file", 1},
        BadCase{"missing_include", "\n#include \"missing.h\"\n", "cannot open include file missing.h", 2},
        BadCase{"long_accelerator", "1 ACCELERATORS BEGIN\n\"ab\", 1\nEND\n", "accelerator key", 2},
        BadCase{"division_by_zero", "1 RCDATA BEGIN 1 / 0 END\n", "division by zero", 1},
        BadCase{"error_directive", "#if 1\n#error stop here\n#endif\n", "#error stop here", 2},
        BadCase{"deep_parentheses", "\n#if " + std::string(200000, '(') + "1" + std::string(200000, ')') + "\n#endif\n",
                "nested too deeply", 2},
        BadCase{"deep_unary", "#if " + std::string(200000, '!') + "1\n#endif\n", "nested too deeply", 1},
        BadCase{"exponential_macros", DoublingMacros(), "macro expansion too large", 42},
        BadCase{"unknown_menu_option", "1 MENU BEGIN\nMENUITEM \"a\", 1, , BOLD\nEND\n", "unknown menu option", 2}),
    [](const ::testing::TestParamInfo<BadCase>& i) { return std::string(i.param.name); });

// #if arithmetic wraps around in 64 bits instead of overflowing.
TEST_F(ScriptTest, ConditionArithmeticWrapsAround) {
  // 1 << 63 is the lowest 64-bit value, so divided by -1 or negated it stays itself and its
  // remainder is 0. 4294967295 squared is 2^64 - 2^33 + 1, which wraps to 1 - 2^33. Division
  // truncates toward zero, so -1 / 2 is 0 and -7 % 3 is -1.
  const char* const conditions[] = {
      "(1 << 63) / -1 == (1 << 63)",    "(1 << 63) % -1 == 0",     "4294967295 * 4294967295 == 1 - (1 << 33)",
      "(1 << 63) - 1 + 1 == (1 << 63)", "-(1 << 63) == (1 << 63)", "(0 - 1) / 2 == 0 && -7 % 3 == -1",
  };
  for (const char* condition : conditions) {
    SCOPED_TRACE(condition);
    const rc::Compiled c = Compile(std::string("#if ") + condition + "\n1 RCDATA BEGIN 1 END\n#endif\n");
    // A true condition keeps the RCDATA, so one resource shows the condition held.
    EXPECT_EQ(c.resources.size(), 1u);
  }
}

TEST_F(ScriptTest, UnbalancedConditionalIsAnError) {
  // An #ifdef still open at the end of input and an #endif with no #if both throw.
  EXPECT_THROW(Compile("#ifdef X\n1 RCDATA BEGIN 1 END\n"), rc::Error);
  EXPECT_THROW(Compile("#endif\n"), rc::Error);
}

}  // namespace
