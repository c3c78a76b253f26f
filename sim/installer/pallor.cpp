// Pallor: the copy of the package and the system update of an install,
// repair or removal, visible to the next run: the product key with its
// Components subkey, the package's uninstall entry and the copied files.
// A copy that fails (a full disk) is told in the library's own box, which
// waits for the person, and the entry answers 0: the files are copied
// before the registry names them, so a failed install is not registered.
#include <string.h>

#include <utility>
#include <vector>

#include "entries.h"

using namespace installersim;

INSTALLERSIM_LIBRARY(Pallor)

namespace {
const char kUninstall[] = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";

void DeleteTree(HKEY parent, const std::string& path) {
  HKEY key;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) return;
  std::vector<std::string> children;
  char name[256];
  for (DWORD i = 0; RegEnumKeyA(key, i, name, sizeof name) == ERROR_SUCCESS; ++i) children.push_back(name);
  RegCloseKey(key);
  for (const std::string& child : children) DeleteTree(parent, path + "\\" + child);
  RegDeleteKeyA(parent, path.c_str());
}

LONG SetString(HKEY key, const char* name, const char* value) {
  return RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
}

bool Selected(const InstallInfo& info, const char* name) {
  for (int k = 0; k < INSTALLINFO_COMPONENTS; ++k)
    if (info.pSelectionComponent[k][0] && strcmp(info.pSelectionComponent[k], name) == 0) return true;
  return false;
}

// The library's box for a file it could not copy, with the system's reason.
void CopyFailed(const InstallInfo& info, const std::string& file, const std::string& folder, DWORD error) {
  const std::string reason = error == ERROR_DISK_FULL ? "There is not enough space on the disk."
                             : error == ERROR_ACCESS_DENIED
                                 ? "Access is denied."
                                 : "The system reported error " + std::to_string(error) + ".";
  const std::string text =
      "Setup could not write " + file + " to " + folder + ". " + reason + "\n\nThe installation is not complete.";
  LogLine("box lib=Pallor file=" + file + " error=" + Num((int)error));
  MessageBoxA(NULL, text.c_str(), info.pPrinterModelName, MB_OK | MB_ICONSTOP);
}

// Copies the selected components' files into the local folder, then records
// the installation; false after the box of the first copy that failed, the
// registry as it was. `copied` names the files copied.
bool Install(const InstallInfo& info, std::string& copied) {
  // The local folder gets every selected component's file.
  std::string local = info.pLocalDirectory;
  size_t cut = local.rfind('\\');
  if (cut != std::string::npos) CreateDirectoryA(local.substr(0, cut).c_str(), NULL);
  CreateDirectoryA(local.c_str(), NULL);
  for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s) {
    if (!info.pCompnet[s][0] || !Selected(info, info.pCompnet[s])) continue;
    std::string source =
        std::string(info.pSourceDirectory) + "\\" + info.pComponentDirectory[s] + "\\" + info.pComponentInstallFile[s];
    std::string target = local + "\\" + info.pComponentInstallFile[s];
    if (!CopyFileA(source.c_str(), target.c_str(), FALSE)) {
      CopyFailed(info, info.pComponentInstallFile[s], local, GetLastError());
      return false;
    }
    copied += (copied.empty() ? "" : ";") + std::string(info.pComponentInstallFile[s]);
  }

  // The uninstall entry, which tells the next run that the package is
  // there, comes last: a write that fails leaves none.
  const std::string product = std::string("SOFTWARE\\") + info.pManufacture + "\\" + info.pPrinterModelName;
  LONG error = ERROR_SUCCESS;
  auto writeKey = [&](const std::string& path, const std::vector<std::pair<std::string, std::string>>& values) {
    HKEY key;
    DWORD disposition;
    if (error == ERROR_SUCCESS)
      error = RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL,
                              &key, &disposition);
    if (error != ERROR_SUCCESS) return;
    for (const auto& [name, value] : values)
      if (error == ERROR_SUCCESS) error = SetString(key, name.c_str(), value.c_str());
    RegCloseKey(key);
  };
  std::vector<std::pair<std::string, std::string>> components;
  for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s)
    if (info.pCompnet[s][0] && Selected(info, info.pCompnet[s]))
      components.emplace_back(info.pCompnet[s], info.pComponentInstallFile[s]);
  writeKey(product + "\\Components", components);
  writeKey(product, {{"Language", info.pLanguage}});
  writeKey(std::string(kUninstall) + info.pPrinterModelName, {{"DisplayName", info.pPrinterModelName}});
  if (error != ERROR_SUCCESS) {
    CopyFailed(info, "the installation's registry entries", "the registry", (DWORD)error);
    return false;
  }
  return true;
}

void Remove(const InstallInfo& info) {
  DeleteTree(HKEY_LOCAL_MACHINE, std::string(kUninstall) + info.pPrinterModelName);
  if (Get("copy.keepproduct") != "1")
    DeleteTree(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\") + info.pManufacture + "\\" + info.pPrinterModelName);
}
}  // namespace

extern "C" int FileCopyAndSystempUpdate(InstallInfo info) {
  std::string args = Num(info.nSetupMode);
  int answer = 1;
  if (info.nSetupMode == SETUPMODE_INSTALL || info.nSetupMode == SETUPMODE_REPAIR) {
    std::string copied;
    answer = Install(info, copied) ? 1 : 0;
    args += ":" + copied;
  } else if (info.nSetupMode == SETUPMODE_REMOVE) {
    Remove(info);
  }
  for (char& c : args)
    if (c == ' ') c = '_';
  LogCall("Pallor", "FileCopyAndSystempUpdate", args, answer, info);
  return answer;
}
