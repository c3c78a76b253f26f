// The panel's settings and phone-book saves killed just before each of
// their file-changing calls in turn: the file is always the whole old one or
// the whole new one, it loads, and the next save works.
#include <cstdio>
#include <cstring>
#include <string>

#include "machine_data.h"
#include "pages_fixture.h"
#include "phonebook.h"
#include "settings_file.h"

namespace {

class PanelSavesTest : public PagesTest {
 protected:
  // Two versions of the machine's values to save.
  static void Values(int version) {
    for (int i = 0; i < kSettingsCount; ++i) g_machineData.settings[i] = static_cast<BYTE>(version + i);
    std::snprintf(g_machineData.customerName, sizeof g_machineData.customerName, "CUSTOMER %d", version);
    g_machineData.language = static_cast<BYTE>(version);
    std::memset(g_phonebook, version, size_t(kSlotSize) * g_phonebookSlots);
  }
};

struct Save {
  const char* file;
  int (*save)(const char*);
  bool (*loads)(const char*);
};

const Save kSaves[] = {
    {"C:\\panel.stf", SaveSettingsFile, [](const char* p) { return LoadSettingsFile(p) == kSettingsLoaded; }},
    {"C:\\panel.pbf", SavePhonebookFile, [](const char* p) { return LoadPhonebookFile(p) == 1; }},
};

TEST_F(PanelSavesTest, AKilledSaveLeavesTheWholeOldOrTheWholeNewFile) {
  for (const Save& s : kSaves) {
    SCOPED_TRACE(s.file);
    Values(1);
    ASSERT_EQ(s.save(s.file), 1);
    const std::string old = ReadWinFile(s.file);
    Values(2);
    ASSERT_EQ(s.save("C:\\reference"), 1);
    const std::string fresh = ReadWinFile("C:\\reference");
    ASSERT_NE(old, fresh);
    const int calls = KillAtEachFileChange([&] { return s.save(s.file) == 1 ? 0 : 1; },
                                           [&](int n) {
                                             const std::string now = ReadWinFile(s.file);
                                             EXPECT_TRUE(now == old || now == fresh) << "killed at call " << n;
                                             EXPECT_TRUE(s.loads(s.file)) << "killed at call " << n;
                                             // The next save works, whatever the killed one left.
                                             Values(2);
                                             EXPECT_EQ(s.save(s.file), 1) << "killed at call " << n;
                                             EXPECT_EQ(ReadWinFile(s.file), fresh) << "killed at call " << n;
                                             WriteWinFile(s.file, old);
                                           });
    EXPECT_GT(calls, 1);
    EXPECT_EQ(ReadWinFile(s.file), fresh);
  }
}

}  // namespace
