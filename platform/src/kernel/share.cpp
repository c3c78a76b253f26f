// Sharing claims and the attribute side store.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>

#include "files.h"

namespace wh {
namespace {

// Every claim of the root is a set of open-file-description locks in one
// file, `winhost/locks/share.claims`, in the slot of its path: eight bytes at
// an offset from the hash of the path's lower-case form. The file is made
// once and stays, so a claim neither makes nor removes a file (making a file
// costs a new inode, dear on a busy disk); the kernel lets a claim's locks go
// when its descriptor closes, a dying process's too, and nothing piles up.
// Byte offsets in a slot:
enum { kHasRead, kHasWrite, kHasDelete, kDeniesRead, kDeniesWrite, kDeniesDelete };

// A lock of `type` on the one byte at `at`.
struct flock ByteLock(short type, off_t at) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = 1;
  return fl;
}

bool Held(int fd, off_t at) {
  struct flock fl = ByteLock(F_WRLCK, at);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

bool Take(int fd, off_t at) {
  struct flock fl = ByteLock(F_RDLCK, at);
  return fcntl(fd, F_OFD_SETLK, &fl) == 0;
}

std::string ClaimsFile() { return Root() + "/winhost/locks/share.claims"; }

off_t SlotOf(const std::string& linuxPath) {
  std::string key = linuxPath;
  for (auto& c : key) c = (char)tolower((unsigned char)c);
  const unsigned long long h = std::hash<std::string>{}(key);
  return (off_t)((h & ((1ull << 56) - 1)) * 8);
}

std::string Relative(const std::string& linuxPath) {
  const std::string& root = Root();
  if (linuxPath.compare(0, root.size(), root) == 0 && linuxPath.size() > root.size())
    return linuxPath.substr(root.size() + 1);
  return linuxPath;
}

std::string AttrFile() { return Root() + "/winhost/attributes"; }

std::map<std::string, DWORD> LoadAttrs() {
  std::map<std::string, DWORD> out;
  std::string text;
  ReadWholeFile(AttrFile(), text);
  wh::ForEachLine(text, [&](std::string line) {
    size_t sp = line.find(' ');
    if (sp == std::string::npos) return;
    out[line.substr(sp + 1)] = (DWORD)strtoul(line.substr(0, sp).c_str(), nullptr, 16);
  });
  return out;
}

void SaveAttrs(const std::map<std::string, DWORD>& attrs) {
  std::string text;
  char buf[16];
  for (const auto& [path, a] : attrs) {
    snprintf(buf, sizeof buf, "%08x ", a);
    text += buf + path + "\n";
  }
  WriteFileAtomic(AttrFile(), text);
}

// The store holds one "<hex> <path>" line per entry: a path with a line
// break in it (the layer refuses such names; a file made outside it may
// have one) could forge another entry, so it gets none.
bool Storable(const std::string& rel) { return rel.find_first_of("\r\n") == std::string::npos; }

template <class F>
void EditAttrs(F edit) {
  if (Root().empty()) return;
  MakeDirs(Root() + "/winhost");
  FileLock guard(AttrFile() + ".lock");
  auto attrs = LoadAttrs();
  if (edit(attrs)) SaveAttrs(attrs);
}
}  // namespace

ShareClaim::~ShareClaim() {
  if (fd >= 0) close(fd);
}

std::unique_ptr<ShareClaim> ClaimShare(const std::string& linuxPath, DWORD access, DWORD share, DWORD* error) {
  auto claim = std::make_unique<ShareClaim>();
  if (Root().empty()) return claim;
  const std::string file = ClaimsFile();
  // Each claim opens the file for itself: its locks are its descriptor's.
  claim->fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (claim->fd < 0 && errno == ENOENT && MakeDirs(file.substr(0, file.rfind('/'))))
    claim->fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (claim->fd < 0) return claim;  // no claims file: sharing cannot be enforced, the open goes on
  const off_t slot = SlotOf(linuxPath);
  const int fd = claim->fd;
  // Claims are looked at and taken under the file's flock (which the byte
  // locks do not meet), so that two opens cannot both find the other absent.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  if (access & GENERIC_ALL) access |= GENERIC_READ | GENERIC_WRITE;
  bool r = access & GENERIC_READ, w = access & GENERIC_WRITE, d = access & kDeleteAccess;
  bool conflict = (r && Held(fd, slot + kDeniesRead)) || (w && Held(fd, slot + kDeniesWrite)) ||
                  (d && Held(fd, slot + kDeniesDelete)) || (!(share & FILE_SHARE_READ) && Held(fd, slot + kHasRead)) ||
                  (!(share & FILE_SHARE_WRITE) && Held(fd, slot + kHasWrite)) ||
                  (!(share & FILE_SHARE_DELETE) && Held(fd, slot + kHasDelete));
  if (conflict) {
    if (error) *error = ERROR_SHARING_VIOLATION;
    return nullptr;  // closing the descriptor lets the flock go
  }
  if (r) Take(fd, slot + kHasRead);
  if (w) Take(fd, slot + kHasWrite);
  if (d) Take(fd, slot + kHasDelete);
  if (!(share & FILE_SHARE_READ)) Take(fd, slot + kDeniesRead);
  if (!(share & FILE_SHARE_WRITE)) Take(fd, slot + kDeniesWrite);
  if (!(share & FILE_SHARE_DELETE)) Take(fd, slot + kDeniesDelete);
  flock(fd, LOCK_UN);
  return claim;
}

DWORD AttrGet(const std::string& linuxPath) {
  struct stat st {};
  if (stat(linuxPath.c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  bool dir = S_ISDIR(st.st_mode);
  auto attrs = LoadAttrs();
  auto it = attrs.find(Relative(linuxPath));
  if (it == attrs.end()) return dir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  DWORD a = it->second;
  if (dir) return a | FILE_ATTRIBUTE_DIRECTORY;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

void AttrSet(const std::string& linuxPath, DWORD attributes) {
  DWORD keep = attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                             FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_TEMPORARY);
  std::string rel = Relative(linuxPath);
  if (!Storable(rel)) return;
  EditAttrs([&](std::map<std::string, DWORD>& attrs) {
    attrs[rel] = keep;
    return true;
  });
}

void AttrMove(const std::string& from, const std::string& to) {
  std::string a = Relative(from), b = Relative(to);
  if (!Storable(b)) return AttrDrop(from);
  EditAttrs([&](std::map<std::string, DWORD>& attrs) {
    bool changed = attrs.erase(b) > 0;
    // A folder's entries move with it.
    std::map<std::string, DWORD> moved;
    for (auto it = attrs.begin(); it != attrs.end();) {
      if (it->first == a || it->first.compare(0, a.size() + 1, a + "/") == 0) {
        moved[b + it->first.substr(a.size())] = it->second;
        it = attrs.erase(it);
        changed = true;
      } else {
        ++it;
      }
    }
    attrs.insert(moved.begin(), moved.end());
    return changed;
  });
}

void AttrDrop(const std::string& linuxPath) {
  std::string rel = Relative(linuxPath);
  EditAttrs([&](std::map<std::string, DWORD>& attrs) { return attrs.erase(rel) > 0; });
}

FILETIME UnixToFileTime(long long seconds, long nanoseconds) {
  unsigned long long t =
      ((unsigned long long)(seconds + 11644473600LL)) * 10000000ULL + (unsigned long long)nanoseconds / 100;
  return FILETIME{(DWORD)t, (DWORD)(t >> 32)};
}

}  // namespace wh
