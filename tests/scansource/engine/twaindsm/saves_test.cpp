// Two applications scanning to one file at once: a Linux client's file
// transfer through the stand-in manager, and while it reads its strips a
// second application (twainhost, another process of the machine) transfers
// a page of its own to the same file. Both transfers succeed and the file is
// one whole image: the one that took the file's place last, the client's.
#include "manager_fixture.h"
#include "second_application.h"

using namespace twaindsm_test;
namespace second = second_application;

namespace {

class TwoApplications : public ManagerTest {
 protected:
  void SetUp() override {
    ManagerTest::SetUp();
    if (HasFatalFailure()) return;
    InstallFile(BuildOut() + "/Zentro32.ds", second::kSource);
    InstallFile(BuildOut() + "/bronvik.so", "C:\\SIM\\QXREAL.DLL");
    ASSERT_TRUE(second::Watch("C:\\SIM\\QXREAL.DLL"));
  }
  void TearDown() override {
    if (open_) Close();
    second::Unwatch();
    ManagerTest::TearDown();
  }
  // The client's file transfer of one page to `path` (as it names it); the
  // transfer's answer.
  TW_UINT16 Transfer(const std::string& path) {
    Enable();
    TW_SETUPFILEXFER setup{};
    snprintf(setup.FileName, sizeof setup.FileName, "%s", path.c_str());
    setup.Format = TWFF_BMP;
    EXPECT_EQ(Call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup), TWRC_SUCCESS);
    TW_UINT32 unused = 0;
    const TW_UINT16 rc = Call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, &unused);
    EndAndDisable();
    return rc;
  }
  int SecondApplication(const std::string& winPath) {
    const RunResult run = second::TransferPage(BuildOut(), RootDir(), winPath);
    if (run.status != 0) ADD_FAILURE() << run.out;
    return run.status;
  }
  static std::string Read(const std::string& linuxPath) {
    std::ifstream in(linuxPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
};

TEST_F(TwoApplications, TransfersToOneFileAtOnceLeaveOneWholeImage) {
  const struct {
    const char* what;
    std::string clientPath;  // as the client names the file
    std::string winPath;     // the same file as the second application names it
  } cases[] = {
      {"a file of the machine", "C:\\PAGE.BMP", "C:\\PAGE.BMP"},
      {"the client's own path", MapPath("C:\\SCANS\\page.bmp"), "C:\\SCANS\\page.bmp"},
  };
  WriteWinFile("C:\\SCANS\\keep.txt", "");
  Open();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = MapPath(c.winPath);
    // What each application's page alone gives.
    ASSERT_EQ(SecondApplication(c.winPath), 0);
    const std::string second = Read(file);
    ASSERT_EQ(Transfer(c.clientPath), TWRC_XFERDONE) << Cc();
    const std::string first = Read(file);
    ASSERT_GT(first.size(), 54u);
    ASSERT_NE(first, second);

    WriteWinFile(c.winPath, "what the user had");
    int secondStatus = -1;
    // The client's file is made before its scan starts.
    second::BeforeRead(1, [&] { secondStatus = SecondApplication(c.winPath); });
    EXPECT_EQ(Transfer(c.clientPath), TWRC_XFERDONE) << "cc " << Cc();
    EXPECT_EQ(secondStatus, 0) << "the second application's transfer failed, or never ran";
    const std::string now = Read(file);
    EXPECT_TRUE(now == first) << "not the last transfer's whole image: " << now.size() << " bytes, "
                              << (now == second ? "the second application's" : "neither application's");
    EXPECT_EQ(second::Beside(file), std::vector<std::string>{}) << "an aside file is left";
  }
}

}  // namespace
