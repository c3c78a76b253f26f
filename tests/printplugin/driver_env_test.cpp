// The driver's environment: names from the driver's main file, the language
// INI search with its suffixes and fall-backs, the registry helpers.
#include <cstring>

#include "driver_env.h"
#include "print_fixture.h"

namespace {

class DriverEnvTest : public PrintTest {
 protected:
  // Closes the handle that Printer() opened, if any, before the base fixture tears down.
  void TearDown() override {
    if (printer_) ClosePrinter(printer_);
    PrintTest::TearDown();
  }
  // Opens kPrinter on the first call and caches the handle, so every later call in the test
  // returns the same one. A failed open is recorded as a test failure, and the handle is returned
  // as OpenPrinterA left it.
  HANDLE Printer() {
    if (!printer_) {
      // OpenPrinterA takes a non-const char*, so the name is copied into a writable string first.
      std::string name = kPrinter;
      EXPECT_TRUE(OpenPrinterA(name.data(), &printer_, nullptr));
    }
    return printer_;
  }
  // Writes DrvCntCode as a REG_SZ under HKCU\Software\KVPrint\KVPCL6. The size counts the
  // terminator (strlen + 1). ASSERT_EQ inside a void helper only returns from the helper, so the
  // test goes on after a failed create.
  void SetDrvCntCode(const char* code) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\KVPrint\\KVPCL6", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "DrvCntCode", 0, REG_SZ, reinterpret_cast<const BYTE*>(code),
                   static_cast<DWORD>(std::strlen(code) + 1));
    RegCloseKey(key);
  }
  // The file name of the INI file found, "" for none.
  std::string FoundIni() {
    // Zero-filled, so a search that writes nothing reads as an empty path and FoundIni returns "".
    WCHAR path[MAX_PATH] = {};
    GetMultiLangINIFile(Printer(), path);
    std::string s;
    for (const WCHAR* c = path; *c; ++c) s += static_cast<char>(*c);
    // Only the text after the last backslash is kept. A path without one is returned whole, which
    // is how "" comes back for no file.
    size_t slash = s.rfind('\\');
    return slash == std::string::npos ? s : s.substr(slash + 1);
  }
  // Truncates each WCHAR to a char. This only works for the ASCII text these tests compare
  // against.
  static std::string Narrow(const WCHAR* w) {
    std::string s;
    for (; *w; ++w) s += static_cast<char>(*w);
    return s;
  }

 private:
  HANDLE printer_ = nullptr;
};

// A lower-case .dll path still yields upper-case names. The base name has no extension, and the
// directory keeps its trailing backslash.
TEST_F(DriverEnvTest, NamesComeUpperCaseFromTheDriverPath) {
  DefinePrinter("LPT1:", "c:\\windows\\system32\\spool\\drivers\\w32x86\\2\\kvpcl6.dll");
  WCHAR base[MAX_PATH], dir[MAX_PATH];
  ASSERT_TRUE(GetDrvFileNameAndPath(Printer(), base, dir, u".DLL"));
  EXPECT_EQ(Narrow(base), "KVPCL6");
  EXPECT_EQ(Narrow(dir), "C:\\WINDOWS\\SYSTEM32\\SPOOL\\DRIVERS\\W32X86\\2\\");
}

TEST_F(DriverEnvTest, DriverPathWithAnotherExtensionGivesNoNames) {
  DefinePrinter("LPT1:", "KVPCL6.DRV");
  // Both outputs are pre-filled with "x", so the expectations below prove the function clears them
  // rather than leaving them alone.
  WCHAR base[MAX_PATH] = u"x", dir[MAX_PATH] = u"x";
  // A non-zero last error set beforehand shows that the failing call resets it to 0 instead of
  // leaving a stale code.
  SetLastError(5);
  EXPECT_FALSE(GetDrvFileNameAndPath(Printer(), base, dir, u".DLL"));
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(Narrow(base), "");
  EXPECT_EQ(Narrow(dir), "");
  // A null extension and a null printer handle also return FALSE.
  EXPECT_FALSE(GetDrvFileNameAndPath(Printer(), base, dir, nullptr));
  EXPECT_FALSE(GetDrvFileNameAndPath(nullptr, base, dir, u".DLL"));
}

TEST_F(DriverEnvTest, FailedSpoolerQueryGivesNoBlock) {
  // The fault is one-shot: the first query returns nullptr and the next one succeeds. The caller
  // owns the returned block and frees it with LocalFree.
  Fault("GetPrinter");
  EXPECT_EQ(MyGetPrinter(Printer(), 2), nullptr);
  LPBYTE info = MyGetPrinter(Printer(), 2);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(Narrow(reinterpret_cast<PRINTER_INFO_2W*>(info)->pPortName), "LPT1:");
  LocalFree(info);
}

// One search case: the locale set for both language arguments, an optional DrvCntCode value, the
// INI files placed in the driver directory, and the file name FoundIni must return.
struct IniCase {
  std::string name;
  LANGID language;
  const char* drvCntCode;          // nullptr: no registry value
  std::vector<std::string> files;  // language INI files in the driver directory
  std::string found;
};

void PrintTo(const IniCase& c, std::ostream* os) { *os << c.name; }

class IniSearchTest : public DriverEnvTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniSearchTest, FindsTheLanguageFile) {
  const IniCase& c = GetParam();
  WhProfile_SetLocale(c.language, c.language, 1, 1252);
  if (c.drvCntCode) SetDrvCntCode(c.drvCntCode);
  // Each file gets a [Function] section so it is a non-empty INI file.
  for (const std::string& f : c.files) WriteDriverFile(f, "[Function]\r\n");
  EXPECT_EQ(FoundIni(), c.found);
}

// The search order the cases pin down is: a usable registry code first, then the locale's suffix,
// then EN, then U. For example, in UnnamedLanguageTriesEnglishThenU no suffixed file and no EN
// file exist, so only KVPCL6U.INI is found. A registry code that climbs out of the folder is
// ignored and the locale's IT is used.
INSTANTIATE_TEST_SUITE_P(
    Languages, IniSearchTest,
    ::testing::Values(
        IniCase{"RegistryCodeFirst", 0x0409, "GR", {"KVPCL6GR.INI", "KVPCL6EN.INI"}, "KVPCL6GR.INI"},
        IniCase{"RegistryCodeFallsBackToEnglish", 0x0409, "GR", {"KVPCL6EN.INI"}, "KVPCL6EN.INI"},
        IniCase{"EmptyRegistryCodeUsesTheLocale", 0x0407, "", {"KVPCL6GR.INI", "KVPCL6EN.INI"}, "KVPCL6GR.INI"},
        IniCase{"RegistryCodeLeavingTheFolderIsIgnored", 0x0410, "..\\..\\X", {"KVPCL6IT.INI"}, "KVPCL6IT.INI"},
        IniCase{"BrazilianPortuguese", 0x0416, nullptr, {"KVPCL6BP.INI", "KVPCL6PT.INI"}, "KVPCL6BP.INI"},
        IniCase{"PortugalPortuguese", 0x0816, nullptr, {"KVPCL6BP.INI", "KVPCL6PT.INI"}, "KVPCL6PT.INI"},
        IniCase{"CanadianFrench", 0x0C0C, nullptr, {"KVPCL6FC.INI", "KVPCL6FN.INI"}, "KVPCL6FC.INI"},
        IniCase{"SwissFrench", 0x100C, nullptr, {"KVPCL6FC.INI", "KVPCL6FN.INI"}, "KVPCL6FN.INI"},
        IniCase{"SimplifiedChinese", 0x0804, nullptr, {"KVPCL6CP.INI", "KVPCL6CT.INI"}, "KVPCL6CP.INI"},
        IniCase{"TraditionalChinese", 0x0404, nullptr, {"KVPCL6CP.INI", "KVPCL6CT.INI"}, "KVPCL6CT.INI"},
        IniCase{"Japanese", 0x0411, nullptr, {"KVPCL6JP.INI", "KVPCL6EN.INI"}, "KVPCL6JP.INI"},
        IniCase{"DutchFallsBackToEnglish", 0x0413, nullptr, {"KVPCL6EN.INI", "KVPCL6U.INI"}, "KVPCL6EN.INI"},
        IniCase{"UnnamedLanguageTriesEnglishThenU", 0x0405, nullptr, {"KVPCL6U.INI"}, "KVPCL6U.INI"},
        IniCase{"EnglishTriesEnglishOnce", 0x0409, nullptr, {"KVPCL6U.INI"}, "KVPCL6U.INI"},
        IniCase{"NoFile", 0x0409, nullptr, {}, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(DriverEnvTest, LanguageSuffixTable) {
  struct Row {
    LANGID language;
    const char* suffix;
  };
  // Several rows share EN, so one suffix is not unique to one language. The last three rows all
  // expect EN.
  const Row rows[] = {{0x0401, "AB"}, {0x0406, "DN"}, {0x0407, "GR"}, {0x0C0A, "SP"}, {0x040B, "FI"},
                      {0x040D, "HB"}, {0x0410, "IT"}, {0x0412, "KR"}, {0x0413, "DT"}, {0x0414, "NR"},
                      {0x0419, "RU"}, {0x041D, "SW"}, {0x0409, "EN"}, {0x0809, "EN"}, {0x0415, "EN"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.language);
    WhProfile_SetLocale(row.language, row.language, 1, 1252);
    // Two letters plus a terminator.
    WCHAR suffix[3] = {};
    GetLanguageSuffix(suffix);
    EXPECT_EQ(Narrow(suffix), row.suffix);
  }
}

// Hex digits are read without regard to case, and the buffer is lower-cased in place as a side
// effect. Empty text gives 0.
TEST_F(DriverEnvTest, HexTextIsReadAndLowerCased) {
  WCHAR text[] = u"0C0a";
  EXPECT_EQ(ConvertChartoHex(text), 0x0C0Au);
  EXPECT_EQ(Narrow(text), "0c0a");
  WCHAR empty[] = u"";
  EXPECT_EQ(ConvertChartoHex(empty), 0u);
}

TEST_F(DriverEnvTest, IntegerValueIsStoredAsTextWithoutItsTerminator) {
  HKEY key = nullptr;
  // The key is created through the printer handle and reopened below by the driver name KVPCL6, so
  // both calls reach the same key.
  ASSERT_EQ(CreateKVPrintRegKey(Printer(), &key, u"\\HRW\\Overlay Data"), ERROR_SUCCESS);
  KeepIntValToReg(key, u"Overlay Message", 1);
  RegCloseKey(key);

  ASSERT_EQ(GetKVPrintRegKey(&key, u"KVPCL6", u"\\HRW\\Overlay Data"), ERROR_SUCCESS);
  DWORD type = 0, size = 0;
  ASSERT_EQ(RegQueryValueExW(key, u"Overlay Message", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  // Two bytes is one WCHAR: the value "1" is stored without its terminator.
  EXPECT_EQ(size, 2u);
  // The second element starts as 'x'. Reading back "1" therefore shows GetSZValFromReg terminates
  // the text itself.
  WCHAR value[8] = {u'x', u'x', u'x'};
  EXPECT_EQ(GetSZValFromReg(key, u"Overlay Message", value, sizeof value), ERROR_SUCCESS);
  EXPECT_EQ(Narrow(value), "1");
  // A null key or a null value name returns -1 without touching the registry. The same holds below
  // for a null output key and a null created key.
  EXPECT_EQ(GetSZValFromReg(nullptr, u"Overlay Message", value, sizeof value), -1);
  EXPECT_EQ(GetSZValFromReg(key, nullptr, value, sizeof value), -1);
  RegCloseKey(key);
  EXPECT_EQ(GetKVPrintRegKey(nullptr, u"KVPCL6", u""), -1);
  EXPECT_EQ(CreateKVPrintRegKey(Printer(), nullptr, u""), -1);
}

TEST_F(DriverEnvTest, ModelFeatureRowsReadTheirKeys) {
  WriteDriverFile("KVPCL6EN.INI", "[Function]\r\nPortContention=1\r\nBookletOrder=-1\r\n");
  std::u16string ini = u"C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\KVPCL6EN.INI";
  // Rows are looked up in the [Function] section of the INI path that is passed in.
  EXPECT_EQ(GetModelFeature2(ModelFeature2, kFeaturePortContention, ini.c_str()), 1u);
  // BookletOrder=-1 comes back with 0xFFFF in its low 16 bits, so it reads as -1 only once cast to
  // SHORT.
  EXPECT_EQ(static_cast<SHORT>(GetModelFeature2(ModelFeature2, kFeatureBookletOrder, ini.c_str())), -1);
  // Row index 9 and an empty INI path both yield 0.
  EXPECT_EQ(GetModelFeature2(ModelFeature2, 9, ini.c_str()), 0u);
  EXPECT_EQ(GetModelFeature2(ModelFeature2, kFeaturePortContention, u""), 0u);
}

}  // namespace
