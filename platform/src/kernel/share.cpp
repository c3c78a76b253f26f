// Sharing claims and the attribute side store.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <mutex>
#include <pthread.h>
#include <vector>

#include "files.h"

namespace wh {
namespace {

// Every claim of the root is a set of open-file-description locks in one
// file, `winhost/locks/share.claims`, in the slot of its path: eight bytes at
// an offset from the hash of the path's lower-case form. The file is made
// once and stays, so a claim neither makes nor removes a file (making a file
// costs a new inode, dear on a busy disk); the kernel lets a claim's locks go
// when its descriptor closes, a dying process's too, and nothing piles up.
// Byte offsets in a slot, in an order that makes the claim of the commonest
// opens one run of bytes, taken with one call: reading and writing while
// sharing reading (kHasRead to kDeniesDelete), reading alone sharing all.
enum { kHasDelete, kDeniesRead, kHasRead, kHasWrite, kDeniesWrite, kDeniesDelete, kSlotBytes };

// A lock of `type` on `length` bytes from `at` (0: to the end of the file).
struct flock ByteLock(short type, off_t at, off_t length = 1) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = at;
  fl.l_len = length;
  return fl;
}

// Whether another descriptor holds a lock on any of the `length` bytes from `at`.
bool Held(int fd, off_t at, off_t length = 1) {
  struct flock fl = ByteLock(F_WRLCK, at, length);
  if (fcntl(fd, F_OFD_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

// Takes the bytes of the slot at `slot` whose bits are set in `bytes`, one
// call a run of neighbouring bytes.
void Take(int fd, off_t slot, unsigned bytes) {
  for (int b = 0; b < kSlotBytes;) {
    if (!(bytes >> b & 1u)) {
      ++b;
      continue;
    }
    int e = b;
    while (e < kSlotBytes && (bytes >> e & 1u)) ++e;
    struct flock fl = ByteLock(F_RDLCK, slot + b, e - b);
    fcntl(fd, F_OFD_SETLK, &fl);
    b = e;
  }
}

// Descriptors of the claims file that no claim holds now, kept for the next
// claims: opening the file again is a walk of its path. A released claim
// lets all its locks go (one call) before its descriptor is kept. A forked
// child forgets the kept ones: they share their open file descriptions (and
// so their locks) with the parent's, and its claims must be its own.
struct IdleClaims {
  std::mutex lock;
  std::string file;  // the claims file they are open on
  std::vector<int> fds;
  void Clear() {
    for (int fd : fds) close(fd);
    fds.clear();
  }
};
constexpr size_t kIdleClaims = 8;

IdleClaims& Idle() {
  static IdleClaims* idle = [] {
    auto* made = new IdleClaims;  // outlives the exit's destructors, as claims may
    pthread_atfork([] { Idle().lock.lock(); }, [] { Idle().lock.unlock(); },
                   [] {
                     Idle().Clear();
                     Idle().lock.unlock();
                   });
    return made;
  }();
  return *idle;
}

// A descriptor of `file` for a new claim: a kept one whose file is still
// named (a claims file removed or replaced since is another's no more), or
// a new one; -1 when the file cannot be opened.
int ClaimDescriptor(const std::string& file) {
  {
    IdleClaims& idle = Idle();
    std::lock_guard<std::mutex> hold(idle.lock);
    if (idle.file != file) {
      idle.Clear();
      idle.file = file;
    }
    while (!idle.fds.empty()) {
      const int fd = idle.fds.back();
      idle.fds.pop_back();
      struct stat st {};
      if (fstat(fd, &st) == 0 && st.st_nlink > 0) return fd;
      close(fd);
    }
  }
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT && MakeDirs(file.substr(0, file.rfind('/'))))
    fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  return fd;
}

// Lets every lock of a claim's descriptor go and keeps the descriptor for
// the next claim, or closes it.
void ReleaseDescriptor(int fd, const std::string& file) {
  struct flock all = ByteLock(F_UNLCK, 0, 0);
  if (fcntl(fd, F_OFD_SETLK, &all) == 0) {
    IdleClaims& idle = Idle();
    std::lock_guard<std::mutex> hold(idle.lock);
    if (idle.file == file && idle.fds.size() < kIdleClaims) {
      idle.fds.push_back(fd);
      return;
    }
  }
  close(fd);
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
  if (fd >= 0) ReleaseDescriptor(fd, file);
}

std::unique_ptr<ShareClaim> ClaimShare(const std::string& linuxPath, DWORD access, DWORD share, DWORD* error) {
  auto claim = std::make_unique<ShareClaim>();
  if (Root().empty()) return claim;
  claim->file = ClaimsFile();
  // Each claim has a descriptor of its own: its locks are its descriptor's.
  claim->fd = ClaimDescriptor(claim->file);
  if (claim->fd < 0) return claim;  // no claims file: sharing cannot be enforced, the open goes on
  const off_t slot = SlotOf(linuxPath);
  const int fd = claim->fd;
  // Claims are looked at and taken under the file's flock (which the byte
  // locks do not meet), so that two opens cannot both find the other absent.
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  if (access & GENERIC_ALL) access |= GENERIC_READ | GENERIC_WRITE;
  bool r = access & GENERIC_READ, w = access & GENERIC_WRITE, d = access & kDeleteAccess;
  // A slot nobody holds (the file is open nowhere else) is one look.
  bool conflict = Held(fd, slot, kSlotBytes) &&
                  ((r && Held(fd, slot + kDeniesRead)) || (w && Held(fd, slot + kDeniesWrite)) ||
                   (d && Held(fd, slot + kDeniesDelete)) || (!(share & FILE_SHARE_READ) && Held(fd, slot + kHasRead)) ||
                   (!(share & FILE_SHARE_WRITE) && Held(fd, slot + kHasWrite)) ||
                   (!(share & FILE_SHARE_DELETE) && Held(fd, slot + kHasDelete)));
  if (conflict) {
    flock(fd, LOCK_UN);
    if (error) *error = ERROR_SHARING_VIOLATION;
    return nullptr;  // the claim's descriptor is kept or closed
  }
  const unsigned bytes = (r ? 1u << kHasRead : 0) | (w ? 1u << kHasWrite : 0) | (d ? 1u << kHasDelete : 0) |
                         (share & FILE_SHARE_READ ? 0 : 1u << kDeniesRead) |
                         (share & FILE_SHARE_WRITE ? 0 : 1u << kDeniesWrite) |
                         (share & FILE_SHARE_DELETE ? 0 : 1u << kDeniesDelete);
  Take(fd, slot, bytes);
  flock(fd, LOCK_UN);
  return claim;
}

DWORD AttrGet(const std::string& linuxPath, const struct stat* given) {
  struct stat st {};
  if (given)
    st = *given;
  else if (stat(linuxPath.c_str(), &st) != 0)
    return INVALID_FILE_ATTRIBUTES;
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
