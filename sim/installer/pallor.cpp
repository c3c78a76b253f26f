// Pallor: the copy of the package and the system update of an install,
// repair or removal, visible to the next run: the product key with its
// Components subkey, the package's uninstall entry and the copied files.
#include <string.h>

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

void SetString(HKEY key, const char* name, const char* value) {
  RegSetValueExA(key, name, 0, REG_SZ, (const BYTE*)value, (DWORD)strlen(value) + 1);
}

bool Selected(const InstallInfo& info, const char* name) {
  for (int k = 0; k < INSTALLINFO_COMPONENTS; ++k)
    if (info.pSelectionComponent[k][0] && strcmp(info.pSelectionComponent[k], name) == 0) return true;
  return false;
}

std::string Install(const InstallInfo& info) {
  std::string product = std::string("SOFTWARE\\") + info.pManufacture + "\\" + info.pPrinterModelName;
  HKEY key;
  DWORD disposition;
  std::string copied;
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (product + "\\Components").c_str(), 0, NULL, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, NULL, &key, &disposition) == ERROR_SUCCESS) {
    for (int s = 0; s < INSTALLINFO_COMPONENTS; ++s)
      if (info.pCompnet[s][0] && Selected(info, info.pCompnet[s]))
        SetString(key, info.pCompnet[s], info.pComponentInstallFile[s]);
    RegCloseKey(key);
  }
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, product.c_str(), 0, NULL, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &key,
                      &disposition) == ERROR_SUCCESS) {
    SetString(key, "Language", info.pLanguage);
    RegCloseKey(key);
  }
  if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kUninstall) + info.pPrinterModelName).c_str(), 0, NULL,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, NULL, &key, &disposition) == ERROR_SUCCESS) {
    SetString(key, "DisplayName", info.pPrinterModelName);
    RegCloseKey(key);
  }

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
    if (CopyFileA(source.c_str(), target.c_str(), FALSE))
      copied += (copied.empty() ? "" : ";") + std::string(info.pComponentInstallFile[s]);
  }
  return copied;
}

void Remove(const InstallInfo& info) {
  DeleteTree(HKEY_LOCAL_MACHINE, std::string(kUninstall) + info.pPrinterModelName);
  if (Get("copy.keepproduct") != "1")
    DeleteTree(HKEY_LOCAL_MACHINE, std::string("SOFTWARE\\") + info.pManufacture + "\\" + info.pPrinterModelName);
}
}  // namespace

extern "C" int FileCopyAndSystempUpdate(InstallInfo info) {
  std::string args = Num(info.nSetupMode);
  if (info.nSetupMode == SETUPMODE_INSTALL || info.nSetupMode == SETUPMODE_REPAIR) {
    args += ":" + Install(info);
  } else if (info.nSetupMode == SETUPMODE_REMOVE) {
    Remove(info);
  }
  for (char& c : args)
    if (c == ' ') c = '_';
  LogCall("Pallor", "FileCopyAndSystempUpdate", args, 1, info);
  return 1;
}
