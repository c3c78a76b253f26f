// The machine root, its OS profiles and the profile settings (machine.ini).
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace wh {
namespace {

// One row per selectable OS; ApplyOs copies every field except versionNumber into the profile
// keys, and WhRoot_Create writes versionNumber to the machine registry only when it is not empty.
struct OsProfile {
  const char* code;
  DWORD major, minor, build, platform;
  const char* csd;
  int spMajor;
  bool exKnown;
  const char* versionNumber;  // HKLM ... CurrentVersion "VersionNumber", 9x only
};

// The order of this table fixes the indices WhOs_Count and WhOs_Code expose. FindOs returns the
// first code that matches, so codes must stay distinct ignoring case. The win95b and osr2 rows
// differ only in the csd text, where osr2 has a leading space.
const OsProfile kOs[] = {
    {"win32s", 3, 10, 0, VER_PLATFORM_WIN32s, "", 0, false, ""},
    {"win95", 4, 0, 950, VER_PLATFORM_WIN32_WINDOWS, "", 0, false, "4.00.950"},
    {"win95b", 4, 0, 1111, VER_PLATFORM_WIN32_WINDOWS, "B", 0, false, "4.00.1111"},
    {"osr2", 4, 0, 1111, VER_PLATFORM_WIN32_WINDOWS, " B", 0, false, "4.00.1111"},
    {"win98", 4, 10, 1998, VER_PLATFORM_WIN32_WINDOWS, "", 0, false, "4.10.1998"},
    {"win98se", 4, 10, 2222, VER_PLATFORM_WIN32_WINDOWS, "A", 0, false, "4.10.2222"},
    {"me", 4, 90, 3000, VER_PLATFORM_WIN32_WINDOWS, "", 0, false, "4.90.3000"},
    {"nt4", 4, 0, 1381, VER_PLATFORM_WIN32_NT, "Service Pack 5", 5, false, ""},
    {"nt4sp6", 4, 0, 1381, VER_PLATFORM_WIN32_NT, "Service Pack 6", 6, true, ""},
    {"2000", 5, 0, 2195, VER_PLATFORM_WIN32_NT, "Service Pack 4", 4, true, ""},
    {"xp", 5, 1, 2600, VER_PLATFORM_WIN32_NT, "Service Pack 2", 2, true, ""},
    {"2003", 5, 2, 3790, VER_PLATFORM_WIN32_NT, "Service Pack 1", 1, true, ""},
    {"vista", 6, 0, 6002, VER_PLATFORM_WIN32_NT, "Service Pack 2", 2, true, ""},
    {"win7", 6, 1, 7601, VER_PLATFORM_WIN32_NT, "Service Pack 1", 1, true, ""},
};

// A null code is treated as "xp", so WhOs_Known(nullptr) is TRUE and WhRoot_Create(dir, nullptr)
// builds an xp root. An unknown code gives nullptr.
const OsProfile* FindOs(const char* code) {
  std::string c = code ? code : "xp";
  for (const auto& os : kOs)
    if (SameNameNoCase(c, os.code)) return &os;
  return nullptr;
}

// This lock must be recursive: ProfileGet and WhProfile_Set hold it while ProfileFile calls
// Root(), which takes it again.
std::recursive_mutex g_mutex;
std::string g_root;
// This is set on the first Root() call even when that call leaves g_root empty. The empty root
// then stays until WhRoot_Use or the restore at the end of WhRoot_Create clears the flag.
bool g_rootChosen = false;

// machine.ini, cached by modification time.
std::map<std::string, std::string> g_profile;
// A size of -1 means no valid cache. stat never reports a negative size, so setting it forces the
// next LoadProfileLocked to reread the file.
struct timespec g_profileStamp {};
off_t g_profileSize = -1;

// With no root the file name is empty, LoadProfileLocked empties the cache, and every ProfileGet
// returns its default.
std::string ProfileFile() { return Root().empty() ? "" : Root() + "/machine.ini"; }

// Keys are lowered both when stored and when looked up, so key case never matters; values keep
// their case.
std::string LowerKey(std::string k) {
  for (auto& ch : k) ch = (char)tolower((unsigned char)ch);
  return k;
}

// Section headers are skipped, so keys from every section land in one flat map, and a later
// duplicate key wins. The line is split at the first '=' and nothing is trimmed: "Major = 5" is
// stored as key "major " with value " 5".
void ParseProfile(const std::string& text, std::map<std::string, std::string>& out) {
  out.clear();
  wh::ForEachLine(text, [&](std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == ';' || line[0] == '[') return;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return;
    out[LowerKey(line.substr(0, eq))] = line.substr(eq + 1);
  });
}

// The caller must hold g_mutex. The file is reread only when its size or nanosecond modification
// time differs from the cached stamp, so edits made outside this process show up on the next
// ProfileGet.
void LoadProfileLocked() {
  std::string file = ProfileFile();
  struct stat st {};
  if (file.empty() || stat(file.c_str(), &st) != 0) {
    g_profile.clear();
    g_profileSize = -1;
    return;
  }
  if (st.st_size == g_profileSize && st.st_mtim.tv_sec == g_profileStamp.tv_sec &&
      st.st_mtim.tv_nsec == g_profileStamp.tv_nsec)
    return;
  std::string text;
  ReadWholeFile(file, text);
  ParseProfile(text, g_profile);
  g_profileStamp = st.st_mtim;
  g_profileSize = st.st_size;
}

// Every key is written under a single [profile] section in std::map order, that is sorted by key,
// and the whole file is replaced through WriteFileAtomic.
bool SaveProfile(const std::string& dir, const std::map<std::string, std::string>& values) {
  std::string text = "; winhost machine profile\n[profile]\n";
  for (const auto& [k, v] : values) text += k + "=" + v + "\n";
  return WriteFileAtomic(dir + "/machine.ini", text);
}

// spminor is always "0", and versionword is reset to empty. Switching OS therefore discards a
// value set through WhProfile_SetVersionWord.
void ApplyOs(std::map<std::string, std::string>& p, const OsProfile& os) {
  p["os"] = os.code;
  p["major"] = std::to_string(os.major);
  p["minor"] = std::to_string(os.minor);
  p["build"] = std::to_string(os.build);
  p["platform"] = std::to_string(os.platform);
  p["csd"] = os.csd;
  p["spmajor"] = std::to_string(os.spMajor);
  p["spminor"] = std::string("0");
  p["exknown"] = std::string(os.exKnown ? "1" : "0");
  p["versionword"] = std::string();
}

std::string ToDec(unsigned long v) { return std::to_string(v); }

}  // namespace

// The choice is made once: a non-empty WINHOST_ROOT is resolved with RealPath, otherwise
// DefaultRoot is used. Later changes to the environment are ignored until something clears
// g_rootChosen.
const std::string& Root() {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (!g_rootChosen) {
    g_rootChosen = true;
    const char* env = getenv("WINHOST_ROOT");
    if (env && *env) {
      g_root = RealPath(env);
    } else {
      g_root = DefaultRoot();
    }
  }
  return g_root;
}

std::string ProfileGet(const std::string& key, const std::string& def) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  LoadProfileLocked();
  auto it = g_profile.find(LowerKey(key));
  return it == g_profile.end() ? def : it->second;
}

// With base 0, "0x0409" reads as 1033, "1252" as decimal, and text with a leading zero as octal. A
// non-empty value that is not a number gives 0, not def.
long ProfileInt(const std::string& key, long def) {
  std::string v = ProfileGet(key, "");
  if (v.empty()) return def;
  return strtol(v.c_str(), nullptr, 0);
}

// When the profile has no platform key, the machine counts as NT.
DWORD PlatformId() { return (DWORD)ProfileInt("platform", VER_PLATFORM_WIN32_NT); }
bool IsNt() { return PlatformId() == VER_PLATFORM_WIN32_NT; }

std::string WindowsDir() {
  std::string w = ProfileGet("windir", "C:\\WINDOWS");
  std::string full;
  // If FullPath cannot resolve the configured windir, the fixed C:\WINDOWS is used instead.
  return FullPath(w, full) ? full : "C:\\WINDOWS";
}

// The folder name matches the system folder WhRoot_Create makes for each platform family.
std::string SystemDir() { return JoinWin(WindowsDir(), IsNt() ? "SYSTEM32" : "SYSTEM"); }

std::string TempDir() {
  std::string t = ProfileGet("tempdir", "");
  std::string full;
  if (!t.empty() && FullPath(t, full)) return full;
  return JoinWin(WindowsDir(), "TEMP");
}

// The machine hive is shared by all users. Each user name gets its own HKCU file, with every
// character other than letters, digits, '-' and '_' turned into '_': "A B.c" gives HKCU-A_B_c.reg.
std::string HivePath(bool currentUser) {
  if (Root().empty()) return "";
  if (!currentUser) return Root() + "/registry/HKLM.reg";
  std::string user = ProfileGet("username", "User");
  std::string safe;
  for (char ch : user) safe += (isalnum((unsigned char)ch) || ch == '-' || ch == '_') ? ch : '_';
  return Root() + "/registry/HKCU-" + safe + ".reg";
}

}  // namespace wh

using namespace wh;

extern "C" {

WH_EXPORT int WINAPI WhOs_Count(void) { return (int)(sizeof(kOs) / sizeof(kOs[0])); }
WH_EXPORT const char* WINAPI WhOs_Code(int index) {
  // Out-of-range indices, negative ones included, give nullptr.
  return index >= 0 && index < WhOs_Count() ? kOs[index].code : nullptr;
}
WH_EXPORT BOOL WINAPI WhOs_Known(const char* osCode) { return FindOs(osCode) != nullptr; }

// The root is switched even when dir does not exist. The return value only reports whether the new
// root is an existing directory. A null or empty dir leaves no root, which turns profile and hive
// paths empty.
WH_EXPORT BOOL WINAPI WhRoot_Use(const char* dir) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  g_rootChosen = true;
  if (!dir || !*dir) {
    g_root.clear();
  } else {
    g_root = RealPath(dir);
  }
  // Dropping the cache makes the next read load the new root's machine.ini rather than the old
  // one's.
  g_profileSize = -1;
  g_profile.clear();
  OnRootChanged();
  struct stat st {};
  return !g_root.empty() && stat(g_root.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The pointer stays valid only until the root is next changed.
WH_EXPORT const char* WINAPI WhRoot_Dir(void) { return Root().c_str(); }

WH_EXPORT const char* WINAPI WhHost_DeviceFolder(void) {
  // Each thread gets its own buffer, so the returned pointer stays valid until that same thread
  // calls again.
  static thread_local std::string folder;
  folder = Root().empty() ? "" : Root() + "/winhost/devices";
  return folder.c_str();
}

WH_EXPORT BOOL WINAPI WhRoot_Create(const char* dir, const char* osCode) {
  const OsProfile* os = FindOs(osCode);
  if (!os || !dir || !*dir) return FALSE;
  std::string root = dir;
  while (root.size() > 1 && root.back() == '/') root.pop_back();
  if (!MakeDirs(root)) return FALSE;
  bool nt = os->platform == VER_PLATFORM_WIN32_NT;
  std::string win = root + "/C/WINDOWS";
  std::string sys = win + (nt ? "/SYSTEM32" : "/SYSTEM");
  const std::string user = "User";
  std::vector<std::string> dirs = {root + "/C", win, sys, win + "/TEMP", win + "/INF", win + "/Fonts",
                                   root + "/C/Program Files",
                                   // The spooler's driver folder is under system32 on every platform; on
                                   // the NT family that is the system folder itself.
                                   win + (nt ? "/SYSTEM32" : "/system32") + "/spool/drivers/w32x86/2",
                                   nt ? sys + "/Drivers" : win + "/system32/Drivers", root + "/registry",
                                   root + "/winhost/devices", root + "/winhost/locks", root + "/logs"};
  std::string startMenu, commonStartMenu;
  if (nt) {
    startMenu = "C:\\Documents and Settings\\" + user + "\\Start Menu\\Programs";
    commonStartMenu = "C:\\Documents and Settings\\All Users\\Start Menu\\Programs";
    dirs.push_back(root + "/C/Documents and Settings/" + user + "/Start Menu/Programs");
    dirs.push_back(root + "/C/Documents and Settings/All Users/Start Menu/Programs");
    dirs.push_back(root + "/C/Documents and Settings/" + user + "/Desktop");
  } else {
    startMenu = commonStartMenu = "C:\\WINDOWS\\Start Menu\\Programs";
    dirs.push_back(win + "/Start Menu/Programs");
    dirs.push_back(win + "/Desktop");
  }
  // The first directory that fails stops creation and leaves the part already built in place.
  for (const auto& d : dirs)
    if (!MakeDirs(d)) return FALSE;

  // A fresh map is saved, so any existing machine.ini in this root is overwritten with these
  // defaults.
  std::map<std::string, std::string> p;
  ApplyOs(p, *os);
  p["windir"] = "C:\\WINDOWS";
  p["tempdir"] = "C:\\WINDOWS\\TEMP";
  p["userlang"] = "0x0409";
  p["syslang"] = "0x0409";
  p["country"] = "1";
  p["codepage"] = "1252";
  p["langname"] = "";
  p["username"] = user;
  p["screenwidth"] = "1024";
  p["screenheight"] = "768";
  p["screenbpp"] = "24";
  // 256 MiB, stored as 268435456.
  p["availphys"] = ToDec(256ul * 1024 * 1024);
  p["startmenu"] = startMenu;
  p["commonstartmenu"] = commonStartMenu;
  if (!SaveProfile(root, p)) return FALSE;

  std::string winIni = win + "/WIN.INI";
  struct stat st {};
  // WIN.INI and sim.ini are written only when absent, so existing contents survive a second
  // create.
  if (stat(winIni.c_str(), &st) != 0) WriteFileAtomic(winIni, "[windows]\r\n");
  if (stat((root + "/sim.ini").c_str(), &st) != 0) WriteFileAtomic(root + "/sim.ini", "");

  // The fixture registry is written through the registry code, with the new
  // root selected for the moment.
  std::string previous;
  bool hadChosen;
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // The current choice is saved so it can be put back after the registry is filled.
    hadChosen = g_rootChosen;
    previous = g_root;
  }
  // The registry calls below find their hive files through Root(), so the new root must be
  // selected first.
  WhRoot_Use(root.c_str());
  const std::string cv = "Software\\Microsoft\\Windows\\CurrentVersion";
  RegistryCreateKey(false, cv + "\\RunOnce");
  RegistryCreateKey(false, cv + "\\Run");
  RegistryCreateKey(false, cv + "\\Uninstall");
  RegistryCreateKey(false, "SYSTEM\\CurrentControlSet\\Control");
  // Only the 9x rows carry a version number.
  if (*os->versionNumber) RegistrySetString(false, cv, "VersionNumber", os->versionNumber);
  RegistrySetString(false, cv, "ProgramFilesDir", "C:\\Program Files");
  RegistryCreateKey(true, "Software");
  {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    // WhRoot_Use always sets the flag, so when no root had been chosen the else branch clears
    // g_root and leaves the flag false. The next Root() then consults WINHOST_ROOT again.
    g_rootChosen = hadChosen;
  }
  if (hadChosen)
    WhRoot_Use(previous.c_str());
  else {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_root.clear();
    g_profileSize = -1;
    OnRootChanged();
  }
  return TRUE;
}

// The file lock orders writers across processes. Forcing a reread before merging keeps keys that
// other writers saved meanwhile. Dropping the cache afterwards makes the next read load the file
// just written. A null value is stored as an empty string.
WH_EXPORT BOOL WINAPI WhProfile_Set(const char* key, const char* value) {
  std::lock_guard<std::recursive_mutex> lock(g_mutex);
  if (Root().empty() || !key) return FALSE;
  FileLock guard(Root() + "/winhost/locks/profile.lock");
  g_profileSize = -1;
  LoadProfileLocked();
  auto values = g_profile;
  values[LowerKey(key)] = value ? value : "";
  bool ok = SaveProfile(Root(), values);
  g_profileSize = -1;
  return ok;
}

WH_EXPORT DWORD WINAPI WhProfile_Get(const char* key, char* out, DWORD size) {
  return CopyOut(ProfileGet(key ? key : ""), out, size);
}

// Each key is saved by its own WhProfile_Set, so the ten keys are written one by one, not
// together. The registry VersionNumber is left as it was.
WH_EXPORT BOOL WINAPI WhProfile_SetOs(const char* osCode) {
  const OsProfile* os = FindOs(osCode);
  if (!os) return FALSE;
  std::map<std::string, std::string> p;
  ApplyOs(p, *os);
  for (const auto& [k, v] : p) WhProfile_Set(k.c_str(), v.c_str());
  return TRUE;
}

WH_EXPORT void WINAPI WhProfile_SetVersion(DWORD major, DWORD minor, DWORD build, DWORD platformId) {
  WhProfile_Set("major", ToDec(major).c_str());
  WhProfile_Set("minor", ToDec(minor).c_str());
  WhProfile_Set("build", ToDec(build).c_str());
  WhProfile_Set("platform", ToDec(platformId).c_str());
}
WH_EXPORT void WINAPI WhProfile_SetServicePack(const char* text) { WhProfile_Set("csd", text ? text : ""); }
WH_EXPORT void WINAPI WhProfile_SetExVersionKnown(BOOL known) { WhProfile_Set("exknown", known ? "1" : "0"); }
WH_EXPORT void WINAPI WhProfile_SetVersionNumber(const char* text) {
  // This value goes to the machine registry of the current root, not to machine.ini.
  RegistrySetString(false, "Software\\Microsoft\\Windows\\CurrentVersion", "VersionNumber", text ? text : "");
}
WH_EXPORT void WINAPI WhProfile_SetVersionWord(DWORD word) { WhProfile_Set("versionword", ToDec(word).c_str()); }
WH_EXPORT void WINAPI WhProfile_SetLocale(LANGID userLang, LANGID systemLang, DWORD country, UINT codePage) {
  char buf[16];
  // The 0x prefix lets ProfileInt read the value back as hex: 1033 is stored as 0x0409.
  snprintf(buf, sizeof buf, "0x%04X", userLang);
  WhProfile_Set("userlang", buf);
  snprintf(buf, sizeof buf, "0x%04X", systemLang);
  WhProfile_Set("syslang", buf);
  WhProfile_Set("country", ToDec(country).c_str());
  WhProfile_Set("codepage", ToDec(codePage).c_str());
}
WH_EXPORT void WINAPI WhProfile_SetLanguageName(const char* name) { WhProfile_Set("langname", name ? name : ""); }
WH_EXPORT void WINAPI WhProfile_SetUserName(const char* name) { WhProfile_Set("username", name ? name : ""); }
WH_EXPORT void WINAPI WhProfile_SetScreen(int width, int height, int bitsPerPixel) {
  WhProfile_Set("screenwidth", std::to_string(width).c_str());
  WhProfile_Set("screenheight", std::to_string(height).c_str());
  WhProfile_Set("screenbpp", std::to_string(bitsPerPixel).c_str());
}
WH_EXPORT void WINAPI WhProfile_SetAvailPhys(SIZE_T bytes) { WhProfile_Set("availphys", ToDec(bytes).c_str()); }
WH_EXPORT void WINAPI WhProfile_SetDiskFree(char drive, DWORD sectorsPerCluster, DWORD bytesPerSector,
                                            DWORD freeClusters, DWORD totalClusters) {
  // Drive 'C' gives key "diskc", and the value reads like "8,512,1000,2000".
  std::string key = "disk";
  key += (char)tolower((unsigned char)drive);
  std::string v =
      ToDec(sectorsPerCluster) + "," + ToDec(bytesPerSector) + "," + ToDec(freeClusters) + "," + ToDec(totalClusters);
  WhProfile_Set(key.c_str(), v.c_str());
}

}  // extern "C"
