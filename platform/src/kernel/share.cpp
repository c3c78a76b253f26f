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
// a new one; -1 when the file cannot be opened. `status`, when given, gets
// the file's status (its st_nlink 0 when it could not be taken).
int ClaimDescriptor(const std::string& file, struct stat* status = nullptr) {
  if (status) status->st_nlink = 0;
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
      if (fstat(fd, &st) == 0 && st.st_nlink > 0) {
        if (status) *status = st;
        return fd;
      }
      close(fd);
    }
  }
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0 && errno == ENOENT && MakeDirs(file.substr(0, file.rfind('/'))))
    fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd >= 0 && status && fstat(fd, status) != 0) status->st_nlink = 0;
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

// The store's entries; *whole (when given) says whether the store was read
// whole or is not there.
std::map<std::string, DWORD> LoadAttrs(bool* whole = nullptr) {
  std::map<std::string, DWORD> out;
  std::string text;
  const bool read = ReadWholeFile(AttrFile(), text);
  if (whole) *whole = read || errno == ENOENT;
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

// The attributes `attrs` give the file `linuxPath` of status `st`.
DWORD AttrOf(const std::string& linuxPath, const struct stat& st, const std::map<std::string, DWORD>& attrs) {
  const bool dir = S_ISDIR(st.st_mode);
  auto it = attrs.find(Relative(linuxPath));
  if (it == attrs.end()) return dir ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_ARCHIVE;
  DWORD a = it->second;
  if (dir) return a | FILE_ATTRIBUTE_DIRECTORY;
  return a ? a : FILE_ATTRIBUTE_NORMAL;
}

// The claims file's size counts the changes of the attribute store (the
// file is sparse and its bytes are never read): a change makes it odd
// before the store is replaced and even after. A process keeps its last
// reading of the store with the even size it saw before it read; while the
// claims file is the same file of the same size, nobody changed the store
// since, and an open learns that from the status its claim takes of the
// claims file anyway. An odd size (a change under way, or a writer killed
// before its last count) keeps no reading: each open reads the store.
struct StoreCopy {
  std::mutex lock;
  // Open on the claims file that counts for this reading (-1: none): while
  // it is, no other file can take that file's number.
  int pin = -1;
  dev_t dev = 0;
  ino_t ino = 0;
  off_t changes = -1;  // its size before the reading; -1: none kept
  std::map<std::string, DWORD> attrs;
  void Forget() {
    if (pin >= 0) close(pin);
    pin = -1;
    changes = -1;
    attrs.clear();
  }
};

StoreCopy& Copy() {
  static StoreCopy* copy = [] {
    auto* made = new StoreCopy;  // outlives the exit's destructors, as opens may
    pthread_atfork([] { Copy().lock.lock(); }, [] { Copy().lock.unlock(); }, [] { Copy().lock.unlock(); });
    return made;
  }();
  return *copy;
}

// Grows the claims file to the next odd size (a change of the store
// begins) or the next even one (`done`).
void CountStoreChange(bool done) {
  const std::string file = ClaimsFile();
  struct stat st {};
  const int fd = ClaimDescriptor(file, &st);
  if (fd < 0) return;  // no claims file: no claim, and so no kept reading, counts on it
  off_t next = st.st_size + 1;
  if ((next % 2 == 0) != done) ++next;
  if (st.st_nlink > 0)
    while (ftruncate(fd, next) != 0 && errno == EINTR) {
    }
  ReleaseDescriptor(fd, file);
}

// The attributes of `linuxPath` (status `st`) as AttrGet gives them, from
// the kept reading of the store while `claims`, the status of the root's
// claims file taken just now, says it is still true; read from the store
// when there is no claims file to count on (st_nlink 0) or a change of the
// store is under way or was cut off.
DWORD KeptAttrGet(const std::string& linuxPath, const struct stat& st, const struct stat& claims) {
  if (claims.st_nlink == 0 || claims.st_size % 2 != 0) return AttrGet(linuxPath, &st);
  StoreCopy& copy = Copy();
  std::lock_guard<std::mutex> hold(copy.lock);
  // A file kept open has a number of its own: a claims file of another root
  // or one made anew is never taken for the pinned one.
  if (copy.pin < 0 || copy.dev != claims.st_dev || copy.ino != claims.st_ino) {
    copy.Forget();
    const int pin = open(ClaimsFile().c_str(), O_RDONLY | O_CLOEXEC);
    struct stat pinned {};
    if (pin < 0 || fstat(pin, &pinned) != 0 || pinned.st_dev != claims.st_dev || pinned.st_ino != claims.st_ino) {
      if (pin >= 0) close(pin);  // replaced meanwhile: this open reads the store itself
      return AttrGet(linuxPath, &st);
    }
    copy.pin = pin;
    copy.dev = claims.st_dev;
    copy.ino = claims.st_ino;
  }
  if (copy.changes != claims.st_size) {
    bool whole = false;
    copy.attrs = LoadAttrs(&whole);
    copy.changes = whole ? claims.st_size : -1;
  }
  return AttrOf(linuxPath, st, copy.attrs);
}

template <class F>
void EditAttrs(F edit) {
  if (Root().empty()) return;
  MakeDirs(Root() + "/winhost");
  FileLock guard(AttrFile() + ".lock");
  auto attrs = LoadAttrs();
  if (edit(attrs)) {
    CountStoreChange(false);
    SaveAttrs(attrs);
    // The fault point stands for a writer killed before its last count.
    if (!WhFault_Check("AttributesCounted")) CountStoreChange(true);
  }
}
}  // namespace

ShareClaim::~ShareClaim() {
  if (fd >= 0) ReleaseDescriptor(fd, file);
}

std::unique_ptr<ShareClaim> ClaimShare(const std::string& linuxPath, DWORD access, DWORD share, DWORD* error,
                                       const struct stat* st, const Refusal& refusal) {
  auto fail = [&](DWORD why) -> std::unique_ptr<ShareClaim> {
    if (error) *error = why;
    return nullptr;  // the claim's descriptor lets its locks go and is kept or closed
  };
  auto claim = std::make_unique<ShareClaim>();
  struct stat claims {};  // the claims file's status; st_nlink 0: none to count on
  if (!Root().empty()) {
    claim->file = ClaimsFile();
    // Each claim has a descriptor of its own: its locks are its descriptor's.
    claim->fd = ClaimDescriptor(claim->file, refusal && st ? &claims : nullptr);
  }
  if (refusal && st)
    if (DWORD why = refusal(KeptAttrGet(linuxPath, *st, claims))) return fail(why);
  if (claim->fd < 0) return claim;  // no claims file: sharing cannot be enforced, the open goes on
  const off_t slot = SlotOf(linuxPath);
  const int fd = claim->fd;
  if (access & GENERIC_ALL) access |= GENERIC_READ | GENERIC_WRITE;
  const bool r = access & GENERIC_READ, w = access & GENERIC_WRITE, d = access & kDeleteAccess;
  const unsigned bytes = (r ? 1u << kHasRead : 0) | (w ? 1u << kHasWrite : 0) | (d ? 1u << kHasDelete : 0) |
                         (share & FILE_SHARE_READ ? 0 : 1u << kDeniesRead) |
                         (share & FILE_SHARE_WRITE ? 0 : 1u << kDeniesWrite) |
                         (share & FILE_SHARE_DELETE ? 0 : 1u << kDeniesDelete);
  // Whether another claim of the slot meets this one. A slot nobody else
  // holds (the file is open nowhere else) is one look.
  auto conflict = [&] {
    return Held(fd, slot, kSlotBytes) &&
           ((r && Held(fd, slot + kDeniesRead)) || (w && Held(fd, slot + kDeniesWrite)) ||
            (d && Held(fd, slot + kDeniesDelete)) || (!(share & FILE_SHARE_READ) && Held(fd, slot + kHasRead)) ||
            (!(share & FILE_SHARE_WRITE) && Held(fd, slot + kHasWrite)) ||
            (!(share & FILE_SHARE_DELETE) && Held(fd, slot + kHasDelete)));
  };
  // A claim takes its bytes first and looks for others' after: of two opens
  // that meet, the one that looks last sees the other's, so both cannot
  // stay. Both may see each other, though; then each lets its bytes go and
  // tries once more under the file's flock (which the byte locks do not
  // meet), where of such opens the first to come keeps its claim.
  Take(fd, slot, bytes);
  if (!conflict()) return claim;
  struct flock mine = ByteLock(F_UNLCK, slot, kSlotBytes);
  fcntl(fd, F_OFD_SETLK, &mine);
  while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
  Take(fd, slot, bytes);
  const bool refused = conflict();
  if (refused) fcntl(fd, F_OFD_SETLK, &mine);
  flock(fd, LOCK_UN);
  if (refused) return fail(ERROR_SHARING_VIOLATION);
  return claim;
}

DWORD AttrGet(const std::string& linuxPath, const struct stat* given) {
  struct stat st {};
  if (given)
    st = *given;
  else if (stat(linuxPath.c_str(), &st) != 0)
    return INVALID_FILE_ATTRIBUTES;
  return AttrOf(linuxPath, st, LoadAttrs());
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
