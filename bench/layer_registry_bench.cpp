// The layer's registry and setting files per call, in a machine root of the
// benchmark's own: a registry read (open, query, close of a key) and a
// registry write, each at the start and again after 100,000 calls before it,
// against one stat() of the hive file; and a setting file save (164 keys,
// one whole-file replace by WritePrivateProfileSection, flushed to the disk)
// against writing the same bytes to a file without a flush; and an open of
// an existing file (CreateFile and CloseHandle) against open, fstat and close.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bench_support.h"
#include "winhost/win32.h"

namespace {

const char* const kKey = "Software\\Velmora\\Scan";

double PerCallMicroseconds(int calls, const std::function<void()>& call) {
  std::vector<double> runs;
  for (int r = 0; r < 5; r++)
    runs.push_back(bench::Milliseconds([&] {
      for (int i = 0; i < calls; i++) call();
    }));
  return bench::Best(runs) * 1000.0 / calls;
}

// The same for two calls measured taking turns, 25 rounds of `calls` each:
// a busy machine's swings reach both alike. The fastest round of each.
std::pair<double, double> PerCallSideBySide(int calls, const std::function<void()>& a, const std::function<void()>& b) {
  std::vector<double> runsA, runsB;
  for (int r = 0; r < 25; r++) {
    runsA.push_back(bench::Milliseconds([&] {
      for (int i = 0; i < calls; i++) a();
    }));
    runsB.push_back(bench::Milliseconds([&] {
      for (int i = 0; i < calls; i++) b();
    }));
  }
  return {bench::Best(runsA) * 1000.0 / calls, bench::Best(runsB) * 1000.0 / calls};
}

void Read() {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &k) != ERROR_SUCCESS) return;
  char v[64];
  DWORD size = sizeof v;
  RegQueryValueExA(k, "Port", nullptr, nullptr, (BYTE*)v, &size);
  RegCloseKey(k);
}

void Write(int n) {
  HKEY k;
  if (RegCreateKeyA(HKEY_CURRENT_USER, kKey, &k) != ERROR_SUCCESS) return;
  const std::string v = std::to_string(n);
  RegSetValueExA(k, "Count", 0, REG_SZ, (const BYTE*)v.c_str(), (DWORD)v.size() + 1);
  RegCloseKey(k);
}

}  // namespace

int main() {
  char dir[] = "/tmp/layer-bench-XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string root = std::string(dir) + "/root";
  if (!WhRoot_Create(root.c_str(), "xp") || !WhRoot_Use(root.c_str())) {
    fprintf(stderr, "layer_registry_bench: cannot make a machine root in %s\n", dir);
    return 1;
  }
  // A registry of the size the programs leave: a few dozen keys and values.
  for (int i = 0; i < 40; i++) {
    HKEY k;
    const std::string sub = std::string(kKey) + "\\Job" + std::to_string(i);
    if (RegCreateKeyA(HKEY_CURRENT_USER, sub.c_str(), &k) == ERROR_SUCCESS) {
      RegSetValueExA(k, "Name", 0, REG_SZ, (const BYTE*)"A4 300 dpi colour", 18);
      RegCloseKey(k);
    }
  }
  Write(0);
  HKEY k;
  RegCreateKeyA(HKEY_CURRENT_USER, kKey, &k);
  RegSetValueExA(k, "Port", 0, REG_SZ, (const BYTE*)"USB001", 7);
  RegCloseKey(k);
  const std::string hiveFile = root + "/registry/HKCU-User.reg";

  const int calls = 2000;
  struct stat st;
  const double statUs = PerCallMicroseconds(calls, [&] { stat(hiveFile.c_str(), &st); });
  const double readFirst = PerCallMicroseconds(calls, Read);
  int n = 0;
  const double writeFirst = PerCallMicroseconds(200, [&] { Write(++n); });
  for (int i = 0; i < 100000; i++) Read();
  for (int i = 0; i < 2000; i++) Write(++n);
  const double readLater = PerCallMicroseconds(calls, Read);
  const double writeLater = PerCallMicroseconds(200, [&] { Write(++n); });

  // A setting file of the data source's size: 164 keys in one section.
  std::string section;
  for (int i = 0; i < 164; i++) section += "Key" + std::to_string(i) + "=" + std::to_string(1000 + i) + '\0';
  section += '\0';
  const double saveMs = bench::Best([&] {
    std::vector<double> runs;
    for (int r = 0; r < 20; r++)
      runs.push_back(bench::Milliseconds(
          [&] { WritePrivateProfileSectionA("Settings", section.data(), "C:\\WINDOWS\\kvds32.ini"); }));
    return runs;
  }());
  char ini[4096];
  WhRoot_MapPath("C:\\WINDOWS\\kvds32.ini", ini, sizeof ini);
  std::string bytes;
  {
    FILE* f = fopen(ini, "rb");
    char buf[65536];
    size_t got = f ? fread(buf, 1, sizeof buf, f) : 0;
    if (f) fclose(f);
    bytes.assign(buf, got);
  }
  const std::string plain = std::string(dir) + "/plain.ini";
  const double plainMs = bench::Best([&] {
    std::vector<double> runs;
    for (int r = 0; r < 20; r++)
      runs.push_back(bench::Milliseconds([&] {
        int fd = open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) (void)!write(fd, bytes.data(), bytes.size()), close(fd);
      }));
    return runs;
  }());

  // An open of an existing file in a folder nobody else uses, as the print
  // plug-in opens its watermark file twice a page (read and write, shared for
  // reading), against the least such an open does: open, fstat and close.
  const char* const wmk = "C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2\\kvpcl6.wmk";
  CreateDirectoryA("C:\\WINDOWS\\system32\\spool", nullptr);
  CreateDirectoryA("C:\\WINDOWS\\system32\\spool\\drivers", nullptr);
  CreateDirectoryA("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86", nullptr);
  CreateDirectoryA("C:\\WINDOWS\\system32\\spool\\drivers\\w32x86\\2", nullptr);
  {
    HANDLE h = CreateFileA(wmk, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD put = 0;
    WriteFile(h, "watermark", 9, &put, nullptr);
    CloseHandle(h);
  }
  char wmkPath[4096];
  WhRoot_MapPath(wmk, wmkPath, sizeof wmkPath);
  const auto [createUs, openUs] = PerCallSideBySide(
      calls,
      [&] {
        HANDLE h = CreateFileA(wmk, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
      },
      [&] {
        int fd = open(wmkPath, O_RDWR);
        if (fd >= 0) fstat(fd, &st), close(fd);
      });

  printf("%-44s %10s %10s %8s\n", "case", "us/call", "stat us", "ratio");
  printf("%-44s %10.2f %10.2f %8.1f\n", "registry read, first calls", readFirst, statUs, readFirst / statUs);
  printf("%-44s %10.2f %10.2f %8.1f\n", "registry read, after 100,000 calls", readLater, statUs, readLater / statUs);
  printf("%-44s %10.2f %10.2f %8.1f\n", "registry write, first calls", writeFirst, statUs, writeFirst / statUs);
  printf("%-44s %10.2f %10.2f %8.1f\n", "registry write, after 102,000 calls", writeLater, statUs, writeLater / statUs);
  printf("%-44s %10s %10s %8s\n", "", "us/call", "open us", "ratio");
  printf("%-44s %10.2f %10.2f %8.1f\n", "CreateFile of an existing file, and close", createUs, openUs,
         createUs / openUs);
  printf("%-44s %10s %10s %8s\n", "", "ms", "plain ms", "ratio");
  printf("%-44s %10.3f %10.3f %8.1f\n", "settings save (164 keys, one flushed replace)", saveMs, plainMs,
         saveMs / plainMs);
  printf("later/first: read %.2f, write %.2f (1.0: a call costs the same however many came before)\n",
         readLater / readFirst, writeLater / writeFirst);
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
