// Port contention: which jobs take the port lock, with which client numbers,
// and what a refused job shows.
#include <fstream>
#include <sstream>

#include "print_fixture.h"

namespace {

// The ini's MESSAGE value is written from this text, and a refused job's box must show it exactly.
constexpr char kMessage[] = "The port is busy.";

// One port row. Serial, file and network rows set refuse yet still start with no lock calls,
// because those ports never reach the lock library.
struct PortCase {
  std::string name;
  std::string port;
  bool refuse;  // another program holds the port
  bool started;
  std::vector<std::string> calls;  // port-lock calls: "acquire 1", "release 16" …
};

void PrintTo(const PortCase& c, std::ostream* os) { *os << c.name; }

class PortContentionTest : public PrintTest {
 protected:
  // Each test starts with the port-lock library installed; WithoutThePortLockLibraryEveryJobRuns
  // removes it again.
  void SetUp() override {
    PrintTest::SetUp();
    InstallPortLock();
  }
  // Rewrites the whole driver ini each time, so an empty value leaves "PortContention=" with
  // nothing after it.
  void ContentionIni(const char* value) {
    WriteDriverFile("KVPCL6EN.INI", std::string("[Function]\r\nPortContention=") + value +
                                        "\r\n[PORTCONTENTION]\r\nMESSAGE=" + kMessage + "\r\n");
  }
  // Replaces the whole sim.ini, so the lock library refuses every acquire.
  void Refuse() { std::ofstream(RootDir() + "/sim.ini") << "[tolvar]\nmode = refuse\n"; }
  // The port-lock calls of the job, as "acquire 1".
  std::vector<std::string> LockCalls() const {
    // Each note is split on spaces. The first word must be "tolvar", and the second is the event.
    // Every later "client=" field adds one entry, so a note "tolvar release client=16" gives
    // "release 16".
    std::vector<std::string> calls;
    for (const std::string& text : EventTexts(WH_EV_NOTE)) {
      std::istringstream in(text);
      std::string library, event, field;
      in >> library >> event;
      if (library != "tolvar") continue;
      while (in >> field)
        if (field.rfind("client=", 0) == 0) calls.push_back(event + " " + field.substr(7));
    }
    return calls;
  }
};

class PortTableTest : public PortContentionTest, public ::testing::WithParamInterface<PortCase> {};

// A refused job still releases its lock, prints no document and shows one system-modal box.
TEST_P(PortTableTest, LocksParallelAndUsbPortsOnly) {
  const PortCase& c = GetParam();
  DefinePrinter(c.port);
  ContentionIni("1");
  if (c.refuse) Refuse();
  spoolrun::JobResult result = Print({"pages=1"});
  EXPECT_EQ(result.started, c.started);
  EXPECT_EQ(LockCalls(), c.calls);
  if (c.started) {
    EXPECT_EQ(BoxCount(), 0);
    EXPECT_EQ(Documents(), 1);
  } else {
    EXPECT_EQ(Documents(), 0);
    ASSERT_EQ(BoxCount(), 1);
    WH_EVENT box = Box(0);
    EXPECT_STREQ(box.text, kMessage);
    EXPECT_STREQ(box.caption, "Error") << "a box without a caption has the system's title";
    EXPECT_TRUE(box.style & MB_SYSTEMMODAL);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ports, PortTableTest,
    ::testing::Values(PortCase{"Parallel", "LPT1:", false, true, {"acquire 1", "release 1"}},
                      PortCase{"ParallelLowerCase", "lpt2:", false, true, {"acquire 1", "release 1"}},
                      PortCase{"Usb", "USB001", false, true, {"acquire 1", "release 16"}},
                      PortCase{"ParallelRefused", "LPT1:", true, false, {"acquire 1", "release 1"}},
                      PortCase{"UsbRefused", "USB001", true, false, {"acquire 1", "release 16"}},
                      PortCase{"Serial", "COM1:", true, true, {}}, PortCase{"File", "FILE:", true, true, {}},
                      PortCase{"Network", "IP_10.0.0.5", true, true, {}}),
    [](const auto& info) { return info.param.name; });

// Values 0, 2 and empty all leave the lock unused, even with the lock library set to refuse; then
// the ini itself is removed.
TEST_F(PortContentionTest, OffOrMissingInTheIniLoadsNoLibrary) {
  Refuse();
  for (const char* value : {"0", "2", ""}) {
    SCOPED_TRACE(value);
    WhLog_Clear();
    ContentionIni(value);
    EXPECT_TRUE(Print({"pages=1"}).completed);
    EXPECT_TRUE(LockCalls().empty());
  }
  std::remove(MapPath(std::string(kDriverDir) + "\\KVPCL6EN.INI").c_str());
  EXPECT_TRUE(Print({"pages=1"}).completed);
  EXPECT_TRUE(LockCalls().empty());
}

TEST_F(PortContentionTest, WithoutThePortLockLibraryEveryJobRuns) {
  std::remove(MapPath("C:\\WINDOWS\\system32\\tolvar.dll").c_str());
  ContentionIni("1");
  EXPECT_TRUE(Print({"pages=1"}).completed);
  EXPECT_EQ(BoxCount(), 0);
}

// A spooled job in reverse page order takes the lock once and releases it only after both pages
// are replayed as "B2 1".
TEST_F(PortContentionTest, ReplayedJobReleasesAfterTheReplay) {
  ContentionIni("1");
  ASSERT_TRUE(Print({"pages=2", "PageOrder=1"}).completed);
  EXPECT_EQ(LockCalls(), (std::vector<std::string>{"acquire 1", "release 1"}));
  EXPECT_EQ(PrintedPages(0), "B2 1");
}

// Without a MESSAGE key, the refused job's box has empty text.
TEST_F(PortContentionTest, EmptyMessageGivesAnEmptyBox) {
  WriteDriverFile("KVPCL6EN.INI", "[Function]\r\nPortContention=1\r\n");
  Refuse();
  EXPECT_FALSE(Print({"pages=1"}).started);
  ASSERT_EQ(BoxCount(), 1);
  EXPECT_STREQ(Box(0).text, "");
}

}  // namespace
