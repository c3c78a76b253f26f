// The machine root of a program started without WINHOST_ROOT: the user's own
// machine in the user's data folder ($XDG_DATA_HOME/winhost/root, by default
// ~/.local/share/winhost/root, where a Linux user looks for a program's data),
// laid out on first use as a copy of the root template that the installation
// put beside the layer (WH_ROOT_TEMPLATE, relative to libwinhost's folder).
// A later installation's template does not replace a root already in use.
#include <dlfcn.h>
#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "internal.h"

#ifndef WH_ROOT_TEMPLATE
#define WH_ROOT_TEMPLATE "../../../share/winhost/root-template"
#endif

namespace fs = std::filesystem;

namespace wh {
namespace {

bool IsRoot(const fs::path& dir) {
  std::error_code ec;
  return fs::is_regular_file(dir / "machine.ini", ec);
}

fs::path DataHome() {
  const char* xdg = getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return xdg;  // a relative value is to be ignored
  const char* home = getenv("HOME");
  if (!home || *home != '/') {
    const passwd* pw = getpwuid(getuid());
    home = pw ? pw->pw_dir : nullptr;
  }
  if (!home || *home != '/') return {};
  return fs::path(home) / ".local" / "share";
}

fs::path TemplateDir() {
  Dl_info info{};
  if (!dladdr((void*)&DataHome, &info) || !info.dli_fname || !*info.dli_fname) return {};
  std::error_code ec;
  fs::path self = fs::canonical(info.dli_fname, ec);
  if (ec) return {};
  return (self.parent_path() / WH_ROOT_TEMPLATE).lexically_normal();
}

}  // namespace

bool InstalledLayer() {
  fs::path from = TemplateDir();
  return !from.empty() && IsRoot(from);
}

std::string DefaultRoot() {
  // Only an installed layer has a default machine: in the build tree (and
  // so in tests) no root is chosen without WINHOST_ROOT, as before.
  fs::path from = TemplateDir();
  if (from.empty() || !IsRoot(from)) return "";
  fs::path data = DataHome();
  if (data.empty()) return "";
  fs::path root = data / "winhost" / "root";
  if (IsRoot(root)) return root.string();
  // Copied aside and renamed into place, so that a second program starting
  // at the same time finds either no root or a whole one.
  std::error_code ec;
  fs::create_directories(root.parent_path(), ec);
  fs::path part = root.parent_path() / (".root-" + std::to_string(getpid()));
  fs::remove_all(part, ec);
  fs::copy(from, part, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (!ec) fs::rename(part, root, ec);
  fs::remove_all(part, ec);
  return IsRoot(root) ? root.string() : "";
}

}  // namespace wh
