// A module built with wh_add_resources gives its strings, dialog templates and
// custom resources back through the layer's resource calls.
#include <cstring>

#include "winhost_test.h"

namespace {

class RcModule : public WinhostTest {
 protected:
  void SetUp() override {
    WinhostTest::SetUp();
    InstallFile(std::string(RC_TEST_MODULE_PATH), "C:\\TEST\\RESMOD.DLL");
    module_ = LoadLibraryA("C:\\TEST\\RESMOD.DLL");
    ASSERT_NE(module_, nullptr);
  }
  void TearDown() override {
    if (module_) FreeLibrary(module_);
    WinhostTest::TearDown();
  }
  HMODULE module_ = nullptr;
};

TEST_F(RcModule, StringsComeBackThroughLoadStringAlsoDuringDllMain) {
  auto attachText =
      reinterpret_cast<const char* (*)()>(reinterpret_cast<void (*)()>(GetProcAddress(module_, "AttachText")));
  ASSERT_NE(attachText, nullptr);
  EXPECT_STREQ(attachText(), "Hello from the module");
  char buf[64];
  EXPECT_EQ(LoadStringA(module_, 1, buf, sizeof buf), 21);
  EXPECT_STREQ(buf, "Hello from the module");
  EXPECT_EQ(LoadStringA(module_, 40, buf, sizeof buf), 3);
  EXPECT_STREQ(buf, "\x80 5");  // the script's code page round-trips through the ANSI code page
  EXPECT_EQ(LoadStringA(module_, 41, buf, sizeof buf), 6);
  EXPECT_STREQ(buf, "\xb5\xb8\xbf\xf2\xc3\xbc");  // written under code page 949, read back unchanged
  EXPECT_EQ(LoadStringA(module_, 2, buf, sizeof buf), 0);
}

TEST_F(RcModule, DialogTemplatesByIdAndByName) {
  HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(392), RT_DIALOG);
  ASSERT_NE(r, nullptr);
  const BYTE* t = static_cast<const BYTE*>(LockResource(LoadResource(module_, r)));
  ASSERT_NE(t, nullptr);
  ASSERT_GE(SizeofResource(module_, r), 26u);
  EXPECT_EQ(t[0] | (t[1] << 8), 1);       // DLGTEMPLATEEX version
  EXPECT_EQ(t[2] | (t[3] << 8), 0xFFFF);  // and signature
  EXPECT_EQ(t[16] | (t[17] << 8), 2);     // two items

  HRSRC named = FindResourceA(module_, "status_dialog", RT_DIALOG);
  ASSERT_NE(named, nullptr);
  const BYTE* s = static_cast<const BYTE*>(LockResource(LoadResource(module_, named)));
  EXPECT_EQ(s[8] | (s[9] << 8), 1);  // DLGTEMPLATE item count
  EXPECT_EQ(FindResourceA(module_, "IDD_NEW_FRAME", RT_DIALOG), nullptr);
}

TEST_F(RcModule, CustomTypeByStringName) {
  HRSRC r = FindResourceA(module_, MAKEINTRESOURCEA(390), "TABBEDDIALOG");
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(SizeofResource(module_, r), 6u);
  const BYTE* d = static_cast<const BYTE*>(LockResource(LoadResource(module_, r)));
  const BYTE expected[] = {0x02, 0x01, 0x04, 0x03, 0x00, 0x00};
  EXPECT_EQ(std::memcmp(d, expected, sizeof expected), 0);
}

}  // namespace
