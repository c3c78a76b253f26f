// Two saves of one file at once, the first one made by a person at the
// window: a file job that the Scan button saves while another application
// transfers a page to the same file, and a setting saved with Save Setting
// while another process saves the same slot. Both saves succeed and the file
// is one whole version, the one that took its place last (the window's), with
// nothing left beside it.
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "cfg_settings.h"
#include "second_application.h"
#include "session_fixture.h"
#include "text_ids.h"
#include "ui_actions.h"

namespace second = second_application;

namespace {

class TwoSaves : public SessionTest {
 protected:
  void BeforeOpen() override {
    InstallFile(BuildOut() + "/feldros.so", "C:\\WINDOWS\\FELDROS.DLL");
    InstallFile(BuildOut() + "/Zentro32.ds", second::kSource);
    InstallFile(BuildOut() + "/bronvik.so", "C:\\SIM\\QXREAL.DLL");
    ASSERT_TRUE(second::Watch("C:\\SIM\\QXREAL.DLL"));
  }
  void TearDown() override {
    SessionTest::TearDown();
    second::Unwatch();
  }
  void Click(HWND wnd) {
    ASSERT_NE(wnd, nullptr);
    ASSERT_TRUE(IsWindowVisible(wnd));
    WhInput_Wait(1000);
    WhInput_ClickWindow(wnd, 10, 10);
    Pump();
  }
  HWND Button(int kind) const { return g_uiHandles.buttons[kind].wnd; }
  // The current job made a grey file job of C:\page.bmp (the run names the
  // next file after each save: the name is given again before each).
  static void PageJob() {
    ScanJob* job = g_settings.currentJob;
    job->scanMode = MODE_GRAY;
    job->frame = RECT{1200, 1200, 2400, 1800};
    job->toFile = 1;
    job->fileType = 0;
    snprintf(job->name, sizeof job->name, "%s", "page.bmp");
    snprintf(job->directory, sizeof job->directory, "%s", "C:\\");
  }
  std::string Read(const std::string& winPath) const {
    std::ifstream in(MapPath(winPath), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(TwoSaves, AFileJobAndAnotherApplicationsTransferToTheSameFileLeaveOneWholeImage) {
  const std::string page = "C:\\page.bmp";
  const RunResult alone = second::TransferPage(BuildOut(), RootDir(), page);
  ASSERT_EQ(alone.status, 0) << alone.out;
  const std::string second = Read(page);
  PageJob();
  Click(Button(kButtonScan));
  const std::string first = Read(page);
  ASSERT_GT(first.size(), 54u);
  ASSERT_NE(first, second);

  WriteWinFile(page, "what the user had");
  PageJob();
  const int boxes = BoxCount();
  RunResult other;
  // The job's file is made before its scan starts.
  second::BeforeRead(1, [&] { other = second::TransferPage(BuildOut(), RootDir(), page); });
  Click(Button(kButtonScan));
  EXPECT_EQ(other.status, 0) << "the other application's transfer failed, or never ran: " << other.out;
  EXPECT_EQ(BoxCount(), boxes) << "the window said it could not write the file";
  const std::string now = Read(page);
  EXPECT_TRUE(now == first) << "not the last save's whole image: " << now.size() << " bytes, "
                            << (now == second ? "the other application's" : "neither save's");
  EXPECT_EQ(second::Beside(MapPath(page)), std::vector<std::string>{}) << "an aside file is left";
}

// The other save is a process of its own (a second application with the
// source open), which saves the slot with another value whole. It comes just
// before each of the window's save's file-changing calls in turn.
TEST_F(TwoSaves, ASavedSettingAndAnotherSaveOfTheSlotAtOnceLeaveOneWholeFile) {
  constexpr int slot = 5;
  const std::string file = std::string("C:\\WINDOWS\\") + Cfg_PresetFile(slot);
  g_presetSlot = 0;  // none of the first four chosen: Save As keeps the fifth
  const auto saveSetting = [&] {
    ClickTab(0);
    WhUi_PushType("Mine");
    WhUi_PushClick(kTxtDlgButtonOK);
    Click(Button(kButtonSaveSetting));
    ASSERT_EQ(WhUi_PendingSteps(), 0);
  };
  // The other save: another threshold, another name.
  static const auto otherSave = [] {
    g_settings.currentJob->threshold = 31;
    return Cfg_SaveNamedPreset(&g_settings, slot, "Other");
  };
  ASSERT_EQ(RunInChildProcess([] { return otherSave(); }), 1);
  const std::string second = ReadWinFile(file);
  const long long before = WhFault_FileChanges();
  saveSetting();
  const long long calls = WhFault_FileChanges() - before;
  const std::string first = ReadWinFile(file);
  ASSERT_NE(first.find("SettingName=Mine"), std::string::npos) << first;
  ASSERT_NE(first, second);
  ASSERT_GE(calls, 2);
  for (long long n = 1; n <= calls; ++n) {
    SCOPED_TRACE("the other save before the window's file-changing call " + std::to_string(n));
    WriteWinFile(file, "what the user had");
    int status = -1;
    WhFault_SetHookAtFileChange(
        n,
        [](void* context) {
          fflush(nullptr);
          const pid_t pid = fork();
          if (pid == 0) _exit(otherSave() == 1 ? 0 : 1);
          int how = 0;
          if (pid > 0 && waitpid(pid, &how, 0) == pid && WIFEXITED(how)) *static_cast<int*>(context) = WEXITSTATUS(how);
        },
        &status);
    const int boxes = BoxCount();
    saveSetting();
    WhFault_SetHookAtFileChange(0, nullptr, nullptr);
    EXPECT_EQ(status, 0) << "the other save failed";
    EXPECT_EQ(BoxCount(), boxes) << "the window said it could not write the file";
    const std::string now = ReadWinFile(file);
    EXPECT_TRUE(now == first) << "not the last save's whole file: " << now.size() << " bytes, "
                              << (now == second ? "the other save's" : "neither save's");
    EXPECT_EQ(second::Beside(MapPath(file)), std::vector<std::string>{}) << "an aside file is left";
  }
}

}  // namespace
