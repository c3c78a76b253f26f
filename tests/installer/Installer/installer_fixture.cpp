#include "installer_fixture.h"

#include <stdlib.h>
#include <string.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

// The sample package's names: two registry keys as the helpers take them, and the Windows folder
// its files are checked in.
const char kModel[] = "Velmora MF3100 Series";
const char kMaker[] = "Velmora";
const char kUninstallModel[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Velmora MF3100 Series";
const char kProductKey[] = "SOFTWARE\\Velmora\\Velmora MF3100 Series";
const char kLocal[] = "C:\\WINDOWS\\Velmora\\MF3100";

void InstallerTest::SetUp() {
  WinhostTest::SetUp();
  // Stops before copying when the base set-up already failed.
  if (HasFatalFailure()) return;
  std::string package = Map("C:\\PACKAGE");
  fs::create_directories(package);
  fs::copy(INSTALLER_TEST_PACKAGE_DIR, package, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const char* lib : {"Corvid", "Tessin", "Pallor", "Quiven", "Norvik"})
    fs::copy_file(BuildOut() + "/" + lib + ".Dll", package + "/" + lib + ".Dll", fs::copy_options::overwrite_existing);
  fs::copy_file(BuildOut() + "/Ambrel.Dll", package + "/DATA/Ambrel.Dll", fs::copy_options::overwrite_existing);
}

void InstallerTest::TearDown() {
  // Every app of the test is deleted, including those an m_app reassignment left behind, and
  // before the base tears down the root.
  for (CInstallerApp* app : m_apps) delete app;
  m_apps.clear();
  WinhostTest::TearDown();
}

std::string InstallerTest::Map(const std::string& winPath) const {
  // Answers whatever the layer writes into the 4096-byte buffer, which starts empty.
  char out[4096] = "";
  WhRoot_MapPath(winPath.c_str(), out, sizeof out);
  return out;
}

bool InstallerTest::Exists(const std::string& winPath) const {
  // Goes through the layer, so the path resolves as it would for setup.
  return GetFileAttributesA(winPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> InstallerTest::FilesBeside(const std::string& winPath) {
  std::vector<std::string> found;
  // The pattern's "?" may match no character: the file itself is passed by.
  const size_t name = winPath.size() - winPath.find_last_of("\\:") - 1;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((winPath + "?*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return found;
  do
    if (strlen(data.cFileName) > name) found.push_back(data.cFileName);
  while (FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

void InstallerTest::WriteFile(const std::string& winPath, const std::string& text) const {
  std::string path = Map(winPath);
  fs::create_directories(fs::path(path).parent_path());
  // Binary and truncating, with parent folders created first.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string InstallerTest::ReadFile(const std::string& winPath) const {
  std::ifstream in(Map(winPath), std::ios::binary);
  std::stringstream s;
  // A missing file gives "".
  s << in.rdbuf();
  return s.str();
}

void InstallerTest::RemoveFile(const std::string& winPath) const {
  std::error_code ec;
  // The error_code form neither throws nor fails on a missing file.
  fs::remove(Map(winPath), ec);
}

void InstallerTest::MakeRegKey(const std::string& key) const {
  HKEY k;
  DWORD disposition;
  // A failed ASSERT returns only from this helper, and the message names the key.
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, &disposition),
            ERROR_SUCCESS)
      << key;
  RegCloseKey(k);
}

void InstallerTest::SetRegString(const std::string& key, const std::string& name, const std::string& value) const {
  HKEY k;
  DWORD disposition;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &k, &disposition),
            ERROR_SUCCESS);
  // The size includes the terminating NUL; the result is not checked.
  RegSetValueExA(k, name.c_str(), 0, REG_SZ, (const BYTE*)value.c_str(), (DWORD)value.size() + 1);
  RegCloseKey(k);
}

bool InstallerTest::RegKeyExists(const std::string& key) const {
  HKEY k;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  RegCloseKey(k);
  return true;
}

std::string InstallerTest::RegString(const std::string& key, const std::string& name) const {
  HKEY k;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &k) != ERROR_SUCCESS) return "<none>";
  char value[1024] = "";
  DWORD size = sizeof value - 1, type = 0;
  LONG rc = RegQueryValueExA(k, name.c_str(), NULL, &type, (LPBYTE)value, &size);
  RegCloseKey(k);
  return rc == ERROR_SUCCESS ? std::string(value) : "<none>";
}

int InstallerTest::RunSetup(const std::string& commandLine) {
  WhProcess_SetImagePath("C:\\PACKAGE\\SETUP.EXE");
  WhProcess_SetCommandLine(commandLine.c_str());
  // Unlike NewApp this sets the current folder, and it runs the whole AfxWinMain.
  WhProcess_SetCurrentDirectory("C:\\");
  m_app = new CInstallerApp;
  m_apps.push_back(m_app);
  return AfxWinMain(m_app);
}

CInstallerApp& InstallerTest::NewApp(const std::string& commandLine) {
  WhProcess_SetImagePath("C:\\PACKAGE\\SETUP.EXE");
  WhProcess_SetCommandLine(commandLine.c_str());
  m_app = new CInstallerApp;
  m_apps.push_back(m_app);
  // Runs only the start-up steps. MyGetOSVersion has therefore already run once when the test
  // calls it.
  m_app->AfxInitForRun();
  m_app->MyGetOSVersion();
  return *m_app;
}

std::vector<std::string> InstallerTest::Boxes() const {
  std::vector<std::string> boxes;
  WH_EVENT e;
  // Indexes until WhLog_Get fails. A null caption or text becomes "".
  for (int i = 0; WhLog_Get(WH_EV_MSGBOX, i, &e); ++i)
    boxes.push_back(std::string(e.caption ? e.caption : "") + "|" + (e.text ? e.text : ""));
  return boxes;
}

std::vector<std::string> InstallerTest::EventList(int kind) const {
  std::vector<std::string> texts;
  WH_EVENT e;
  for (int i = 0; WhLog_Get(kind, i, &e); ++i) texts.push_back(e.text ? e.text : "");
  return texts;
}

std::vector<std::string> InstallerTest::DialogCalls() const {
  std::vector<std::string> calls;
  for (const installersim::Call& c : installersim::ReadCalls()) {
    if (c.library == "Ambrel" || c.entry == "SdBackGourndImage" || c.entry == "SdBackGourndScreenUpdateRect") continue;
    // Entry "SdAutoRunDlg", args "1" and answer 9 give "SdAutoRunDlg(1)=9", and empty args give
    // "Entry=answer".
    calls.push_back(c.entry + (c.args.empty() ? "" : "(" + c.args + ")") + "=" + std::to_string(c.answer));
  }
  return calls;
}
