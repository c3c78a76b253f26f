// Which layer the libraries of a machine root bind to.
//
// The libraries a root holds ask for the layer by its shared name
// (DT_NEEDED). The dynamic loader gives a name to the first object loaded
// under it, so in a process that holds two copies of the layer (a TWAIN
// manager loads every installed source while it lists them, and a layer once
// loaded stays) a library would bind to whichever copy came first and run
// with that copy's handle tables and machine root. An installed layer
// therefore carries a name of its own, "libwh" and five letters or digits
// chosen at installation ("libwinhost.so" in the build tree), the same length
// as the build tree's, so that a root made by another installation or by the
// build tree is rebound by rewriting the name in place before its library is
// loaded. The installed source and the display back end bind their layer by
// path ($ORIGIN), so they need no name.
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include <mutex>
#include <string>
#include <vector>

#include "internal.h"

namespace wh {
namespace {

const size_t kNameLength = 13;  // "libwinhost.so"
const unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

// A name some layer goes by: the build tree's, or an installation's.
bool IsLayerName(const std::string& name) {
  if (name == "libwinhost.so") return true;
  if (name.size() != kNameLength || name.compare(0, 5, "libwh") != 0 || name.compare(10, 3, ".so") != 0) return false;
  for (size_t i = 5; i < 10; i++)
    if (!isalnum(static_cast<unsigned char>(name[i]))) return false;
  return true;
}

struct Needed {
  std::string name;
  off_t offset;  // where the name's bytes are in the file
};

// The file's DT_SONAME (into *soname) and DT_NEEDED entries; false for a
// file that is no ELF object of this machine's class.
bool ReadDynamicNames(const std::string& path, std::vector<Needed>& needed, std::string* soname) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  auto readAt = [fd](void* to, size_t n, off_t at) { return pread(fd, to, n, at) == (ssize_t)n; };
  bool ok = false;
  ElfW(Ehdr) eh{};
  std::vector<ElfW(Phdr)> ph;
  if (readAt(&eh, sizeof eh, 0) && memcmp(eh.e_ident, ELFMAG, SELFMAG) == 0 && eh.e_ident[EI_CLASS] == kClass &&
      eh.e_phentsize == sizeof(ElfW(Phdr)) && eh.e_phnum > 0 && eh.e_phnum < 256) {
    ph.resize(eh.e_phnum);
    ok = readAt(ph.data(), ph.size() * sizeof(ElfW(Phdr)), (off_t)eh.e_phoff);
  }
  const ElfW(Phdr)* dynamic = nullptr;
  for (const auto& p : ph)
    if (p.p_type == PT_DYNAMIC) dynamic = &p;
  std::vector<ElfW(Dyn)> dyn;
  if (ok && dynamic && dynamic->p_filesz < (1u << 20)) {
    dyn.resize(dynamic->p_filesz / sizeof(ElfW(Dyn)));
    ok = readAt(dyn.data(), dyn.size() * sizeof(ElfW(Dyn)), (off_t)dynamic->p_offset);
  }
  ElfW(Addr) strtab = 0;
  size_t strsz = 0;
  for (const auto& d : dyn) {
    if (d.d_tag == DT_STRTAB) strtab = d.d_un.d_ptr;
    if (d.d_tag == DT_STRSZ) strsz = d.d_un.d_val;
  }
  off_t strOffset = -1;
  for (const auto& p : ph)
    if (p.p_type == PT_LOAD && strtab >= p.p_vaddr && strtab + strsz <= p.p_vaddr + p.p_filesz)
      strOffset = (off_t)(strtab - p.p_vaddr + p.p_offset);
  std::string strings(strsz, '\0');
  ok = ok && strOffset >= 0 && strsz > 0 && strsz < (16u << 20) && readAt(strings.data(), strsz, strOffset);
  close(fd);
  if (!ok) return false;
  for (const auto& d : dyn) {
    if ((d.d_tag != DT_NEEDED && d.d_tag != DT_SONAME) || d.d_un.d_val >= strsz) continue;
    std::string name = strings.c_str() + d.d_un.d_val;
    if (d.d_tag == DT_SONAME && soname) *soname = name;
    if (d.d_tag == DT_NEEDED) needed.push_back({name, strOffset + (off_t)d.d_un.d_val});
  }
  return true;
}

// This layer's file and the name it goes by.
struct Self {
  std::string path, name;
};

const Self& ThisLayer() {
  static Self self = [] {
    Self s;
    Dl_info info{};
    if (dladdr((void*)&IsLayerName, &info) && info.dli_fname) s.path = info.dli_fname;
    std::vector<Needed> ignored;
    if (s.path.empty() || !ReadDynamicNames(s.path, ignored, &s.name) || !IsLayerName(s.name)) s.name = "libwinhost.so";
    return s;
  }();
  return self;
}

}  // namespace

bool BindToThisLayer(const std::string& linuxPath, std::string* why) {
  const Self& self = ThisLayer();
  std::vector<Needed> needed;
  if (!ReadDynamicNames(linuxPath, needed, nullptr)) return true;  // dlopen says what is wrong with it
  std::vector<off_t> stale;
  bool asksForLayer = false;
  for (const Needed& n : needed) {
    if (!IsLayerName(n.name)) continue;
    asksForLayer = true;
    if (n.name != self.name) stale.push_back(n.offset);
  }
  if (!asksForLayer) return true;
  if (!stale.empty()) {
    // Rebound aside and put in place in one step: a process loading the
    // library meanwhile maps the old file or the new one, never a mix.
    static std::mutex rebinding;
    std::lock_guard<std::mutex> hold(rebinding);
    std::string bytes;
    if (!ReadWholeFile(linuxPath, bytes)) {
      *why = "it cannot be read";
      return false;
    }
    for (off_t at : stale)
      if (at >= 0 && (size_t)at + kNameLength < bytes.size()) memcpy(&bytes[(size_t)at], self.name.data(), kNameLength);
    DWORD error = 0;
    if (!WriteFileAtomic(linuxPath, bytes, Writer::kLayer, &error)) {
      *why = "it asks for another copy of the layer and cannot be rebound to " + self.name + " (error " +
             std::to_string(error) + ")";
      return false;
    }
  }
  // The loader gives the name to the first object loaded under it: a copy of
  // this very installation loaded earlier would take the library.
  void* named = dlopen(self.name.c_str(), RTLD_NOW | RTLD_NOLOAD);
  void* mine = self.path.empty() ? nullptr : dlopen(self.path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  const bool captured = named && mine && named != mine;
  if (named) dlclose(named);
  if (mine) dlclose(mine);
  if (captured) {
    *why = "another copy of the layer, loaded earlier, holds the name " + self.name +
           "; install the source again, so that each installation has a layer name of its own";
    return false;
  }
  return true;
}

}  // namespace wh
