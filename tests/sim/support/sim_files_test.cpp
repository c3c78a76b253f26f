// The stand-ins' shared files: a state file's replace keeps the old text
// whole when the new one cannot be written.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "sim_files.h"
#include "winhost_test.h"

namespace {

class SimFilesTest : public WinhostTest {};

// A file size limit of zero fails every write, as a full disk does; the text
// is short enough to sit in the C library's buffer until the file is closed,
// so the failure comes at the close, and the replace must see it there.
TEST_F(SimFilesTest, AReplaceThatCannotBeWrittenKeepsTheOldText) {
  const std::string path = RootDir() + "/state.txt";
  ASSERT_TRUE(simsupport::WriteTextAtomic(path, "old=1\n"));
  const int code = RunInChildProcess([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {
      0, 0
    };
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 2;
    return simsupport::WriteTextAtomic(path, "new=2\n") ? 1 : 0;
  });
  EXPECT_EQ(code, 0);
  std::string text;
  ASSERT_TRUE(simsupport::ReadText(path, text));
  EXPECT_EQ(text, "old=1\n");
}

TEST_F(SimFilesTest, SectionsReadTheLastLineWithoutItsEnd) {
  const simsupport::Section s = simsupport::ParseIniSection("[a]\r\nx=1\r\n[B]\n Key = two words \n;k=3\nz=9", "b");
  EXPECT_EQ(s.size(), 2u);
  EXPECT_EQ(s.at("key"), "two words");
  EXPECT_EQ(s.at("z"), "9");
  EXPECT_EQ(simsupport::SplitWords("  one\ttwo  three\n"), (std::vector<std::string>{"one", "two", "three"}));
}

}  // namespace
