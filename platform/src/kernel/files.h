// Internals shared by the file functions: the attribute side store, sharing
// claims between opens (also across processes of one root) and devices.
#pragma once

#include <functional>

#include "internal.h"
#include "winhost/device.h"

namespace wh {

// Attributes are kept in <root>/winhost/attributes, keyed by the path under
// the root. A file without an entry reports FILE_ATTRIBUTE_ARCHIVE, a folder
// exactly FILE_ATTRIBUTE_DIRECTORY; an entry of 0 reports FILE_ATTRIBUTE_NORMAL.
// INVALID_FILE_ATTRIBUTES for a missing file; `st`, when given, is the file's
// status taken by the caller.
DWORD AttrGet(const std::string& linuxPath, const struct stat* st = nullptr);
void AttrSet(const std::string& linuxPath, DWORD attributes);
void AttrMove(const std::string& from, const std::string& to);
void AttrDrop(const std::string& linuxPath);

// A claim on a file for one open: what it accesses and what it denies to
// others. Kept as open-file-description locks in the path's slot of the
// root's one claims file, so every open (in this process or another) sees
// every other one; released when the claim is destroyed (or its process dies).
class ShareClaim {
 public:
  ~ShareClaim();
  int fd = -1;
  std::string file;  // the claims file fd is open on
};
// access: GENERIC_READ / GENERIC_WRITE / DELETE_ACCESS; share: FILE_SHARE_*.
constexpr DWORD kDeleteAccess = 0x00010000;
// Answers 0 to let an open go on, or the error it is refused with, given the
// file's attributes.
using Refusal = std::function<DWORD(DWORD attributes)>;
// A claim for an open of `linuxPath`, or nullptr with *error set. When the
// file is there (its status `st`) and `refusal` is given, the claim asks it
// first, before it takes anything, with the attributes AttrGet would give.
std::unique_ptr<ShareClaim> ClaimShare(const std::string& linuxPath, DWORD access, DWORD share, DWORD* error,
                                       const struct stat* st = nullptr, const Refusal& refusal = {});

// Opens a device when `name` names one (registered, or a device-style name
// after the device folder was loaded). Returns false when it is no device;
// otherwise *handle is the handle or INVALID_HANDLE_VALUE with *error set.
bool DeviceOpen(const char* name, DWORD access, DWORD share, HANDLE* handle, DWORD* error);
BOOL DeviceRead(HANDLE h, void* buffer, DWORD size, DWORD* got, bool* isDevice);
BOOL DeviceWrite(HANDLE h, const void* buffer, DWORD size, DWORD* put, bool* isDevice);

FILETIME UnixToFileTime(long long seconds, long nanoseconds);

}  // namespace wh
