/*
 * Joins a directory and a name with a single backslash into a caller buffer, and tests whether a
 * file exists through OpenFile.
 */
#include "util_path.h"

#include <string.h>

#include "winhost/win32.h"

int Path_Join(const char* directory, const char* name, char* out, size_t size) {
  if (!size) return 0;
  out[0] = '\0';
  if (!name || !*name) return 1;
  const size_t dirLen = directory ? strlen(directory) : 0;
  const bool slash = dirLen && directory[dirLen - 1] != '\\';
  const size_t total = dirLen + (slash ? 1 : 0) + strlen(name);
  // The total leaves out the terminator, so a total equal to `size` does not fit.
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
