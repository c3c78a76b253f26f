// The panel's settings and phone-book saves killed just before each of
// their file-changing calls in turn: the file is always the whole old one or
// the whole new one, it loads, and the next save works.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <string>
#include <vector>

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
  // The file saved with the first version (`old`, left in place) and what a
  // save of the second version writes (`fresh`).
  void OldAndFresh(const char* file, int (*save)(const char*), std::string& old, std::string& fresh) const {
    Values(1);
    ASSERT_EQ(save(file), 1);
    old = ReadWinFile(file);
    Values(2);
    ASSERT_EQ(save("C:\\reference"), 1);
    fresh = ReadWinFile("C:\\reference");
  }
  // The aside files beside `file`, whatever save made them.
  static int AsideFiles(const std::string& file) {
    WIN32_FIND_DATAA found{};
    HANDLE find = FindFirstFileA((file + ".new*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    int n = 0;
    do ++n;
    while (FindNextFileA(find, &found));
    FindClose(find);
    return n;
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
    std::string old, fresh;
    ASSERT_NO_FATAL_FAILURE(OldAndFresh(s.file, s.save, old, fresh));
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
                                             // and takes away the aside file the killed one left.
                                             EXPECT_EQ(AsideFiles(s.file), 0) << "killed at call " << n;
                                             WriteWinFile(s.file, old);
                                           });
    EXPECT_GT(calls, 1);
    EXPECT_EQ(ReadWinFile(s.file), fresh);
  }
}

// Two panels saving one file at once: whichever of the first save's file
// changes the second whole save comes before, both saves work and the file
// is one whole version, the one that took its place last, which loads.
TEST_F(PanelSavesTest, TwoSavesAtOnceLeaveOneWholeVersion) {
  struct Second {
    const Save* save;
    int status = -1;
  };
  for (const Save& s : kSaves) {
    SCOPED_TRACE(s.file);
    Values(2);
    ASSERT_EQ(s.save("C:\\second"), 1);
    const std::string second = ReadWinFile("C:\\second");
    Values(1);
    ASSERT_EQ(s.save("C:\\first"), 1);
    const std::string first = ReadWinFile("C:\\first");
    ASSERT_NE(first, second);
    const long long before = WhFault_FileChanges();
    ASSERT_EQ(s.save(s.file), 1);
    const long long calls = WhFault_FileChanges() - before;
    ASSERT_GT(calls, 1);
    // Before its first and second writes, halfway and just before it takes
    // the file's place (in a settings file each key is a write and a replace).
    for (long long n : {1LL, 3LL, calls / 2 | 1, calls}) {
      SCOPED_TRACE("the second save before the first one's file-changing call " + std::to_string(n));
      WriteWinFile(s.file, "what the user had");
      Values(1);  // as the check of the last round's file loaded them
      Second other{&s};
      // The second panel is another process, which saves the other version whole.
      WhFault_SetHookAtFileChange(
          n,
          [](void* context) {
            Second& o = *static_cast<Second*>(context);
            fflush(nullptr);
            const pid_t pid = fork();
            if (pid == 0) {
              Values(2);
              _exit(o.save->save(o.save->file) == 1 ? 0 : 1);
            }
            int status = 0;
            if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) o.status = WEXITSTATUS(status);
          },
          &other);
      EXPECT_EQ(s.save(s.file), 1);
      WhFault_SetHookAtFileChange(0, nullptr, nullptr);
      EXPECT_EQ(other.status, 0) << "the second save failed";
      const std::string now = ReadWinFile(s.file);
      EXPECT_TRUE(now == first) << "not the last save's whole file: " << now.size() << " bytes, "
                                << (now == second ? "the first save's" : "neither save's");
      EXPECT_TRUE(s.loads(s.file));
      EXPECT_EQ(AsideFiles(s.file), 0);
    }
  }
}

// On a real disk with little room, from none to enough, a save writes the
// whole new file or answers 0 and leaves the old one, with no aside file.
TEST_F(PanelSavesTest, OnARealNearlyFullDiskASaveIsWholeOrLeavesTheFile) {
  WH_NEED_SMALL_DISK();
  for (const Save& s : kSaves) {
    SCOPED_TRACE(s.file);
    std::string old, fresh;
    ASSERT_NO_FATAL_FAILURE(OldAndFresh(s.file, s.save, old, fresh));
    for (unsigned long long free = 0; free <= 4 * 4096; free += 4096) {
      SCOPED_TRACE(std::to_string(free) + " bytes free");
      EXPECT_EQ(RunOnSmallDisk(free,
                               [&] {
                                 Values(2);
                                 const int saved = s.save(s.file);
                                 const std::string now = ReadWinFile(s.file);
                                 EXPECT_TRUE(now == (saved == 1 ? fresh : old)) << now.size() << " bytes";
                                 if (free >= fresh.size() + 4096) {
                                   EXPECT_EQ(saved, 1);
                                 }
                                 EXPECT_EQ(AsideFiles(s.file), 0);
                               }),
                0);
    }
  }
}

}  // namespace
