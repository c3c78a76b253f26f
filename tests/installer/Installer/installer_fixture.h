// A fresh machine root per test with the sample package in C:\PACKAGE and the
// dialog-library stand-ins beside it; runs setup in this process.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "installer_app.h"
#include "installer_sim.h"
#include "winhost/host.h"
#include "winhost_test.h"

class InstallerTest : public WinhostTest {
 public:
  void SetUp() override;
  void TearDown() override;
  // The Linux path of a Windows path in the root.
  std::string Map(const std::string& winPath) const;
  bool Exists(const std::string& winPath) const;
  void WriteFile(const std::string& winPath, const std::string& text) const;
  std::string ReadFile(const std::string& winPath) const;
  void RemoveFile(const std::string& winPath) const;
  // The names of the files beside `winPath` that are its name and more: the
  // copies a run left there.
  static std::vector<std::string> FilesBeside(const std::string& winPath);
  void Script(const std::string& key, const std::string& value) const { installersim::Set(key, value); }

  // Registry helpers on HKEY_LOCAL_MACHINE.
  void SetRegString(const std::string& key, const std::string& name, const std::string& value) const;
  void MakeRegKey(const std::string& key) const;
  bool RegKeyExists(const std::string& key) const;
  // The value as a string; "<none>" when it cannot be read.
  std::string RegString(const std::string& key, const std::string& name) const;

  // Runs setup with the command line "C:\PACKAGE\SETUP.EXE" (quoted) and
  // answers the exit code. The app object stays for inspection.
  int RunSetup(const std::string& commandLine = "\"C:\\PACKAGE\\SETUP.EXE\"");

  // An application object ready for its start-up steps: command line and
  // names set, operating system detected.
  CInstallerApp& NewApp(const std::string& commandLine = "\"C:\\PACKAGE\\SETUP.EXE\"");

  // Message boxes recorded so far as "caption|text".
  std::vector<std::string> Boxes() const;
  // The dialog entries called, as "Entry(args)=answer", without Ambrel's
  // queries and the background-screen calls.
  std::vector<std::string> DialogCalls() const;
  std::vector<installersim::Call> Calls() const { return installersim::ReadCalls(); }
  // Events of a kind as their texts.
  std::vector<std::string> EventList(int kind) const;

  CInstallerApp* m_app = nullptr;

 private:
  std::vector<CInstallerApp*> m_apps;
};

// Model constants of the sample package.
extern const char kModel[];
extern const char kMaker[];
extern const char kUninstallModel[];
extern const char kProductKey[];
extern const char kLocal[];
