/*
 * Joins a directory and a name with a single backslash, tests whether a file exists, and takes a
 * path's root, writing into caller buffers of `size` bytes and answering 0 when a result does not
 * fit.
 */
#include "util/util_path.h"

#include <string.h>

#include "winhost/win32.h"

int Path_Join(const char* directory, const char* name, char* out, size_t size) {
  if (!size) return 0;
  out[0] = '\0';
  if (!name || !*name) return 1;
  const size_t dirLen = directory ? strlen(directory) : 0;
  // A backslash is added only after a non-empty directory without one: "C:\scan" and "a.ini" give
  // "C:\scan\a.ini".
  const bool slash = dirLen && directory[dirLen - 1] != '\\';
  const size_t total = dirLen + (slash ? 1 : 0) + strlen(name);
  if (total >= size) return 0;
  if (dirLen) memcpy(out, directory, dirLen);
  size_t at = dirLen;
  if (slash) out[at++] = '\\';
  strcpy(out + at, name);
  return 1;
}

int Path_FileExists(const char* path) {
  OFSTRUCT info;
  return OpenFile(path, &info, OF_EXIST) != HFILE_ERROR;
}

int Path_GetRoot(const char* path, char* out, size_t size) {
  if (!size) return 0;
  out[0] = '\0';
  const char* end = nullptr;
  int seen = 0;
  // The scan stops at the second backslash: "C:\dir\file" gives "C:\dir\".
  for (const char* p = path; *p && seen < 2; ++p)
    if (*p == '\\') {
      end = p + 1;
      ++seen;
    }
  if (!end) return 1;
  const size_t n = static_cast<size_t>(end - path);
  if (n >= size) return 0;
  memcpy(out, path, n);
  out[n] = '\0';
  return 1;
}
