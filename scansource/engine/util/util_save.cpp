#include "util/util_save.h"

#include <stdio.h>
#include <string.h>

#include "winhost/win32.h"

int Path_AsideName(const char* path, char* aside, size_t size) {
  if (!path || !path[0] || snprintf(aside, size, "%s.new", path) >= static_cast<int>(size)) {
    if (size) aside[0] = 0;
    return 0;
  }
  return 1;
}

int Path_ReplaceWithAside(const char* aside, const char* path, bool onDisk) {
  if (MoveFileExA(aside, path, MOVEFILE_REPLACE_EXISTING | (onDisk ? MOVEFILE_WRITE_THROUGH : 0))) return 1;
  DeleteFileA(aside);
  return 0;
}

int Path_SaveWhole(const char* path, const void* data, size_t bytes) {
  char aside[MAX_PATH * 2];
  if (!Path_AsideName(path, aside, sizeof aside) || bytes > 0xFFFFFFFEu) return 0;
  HANDLE file = CreateFileA(aside, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 0;
  DWORD written = 0;
  bool whole =
      WriteFile(file, data, static_cast<DWORD>(bytes), &written, nullptr) && written == bytes && FlushFileBuffers(file);
  whole = CloseHandle(file) && whole;
  if (!whole) {
    DeleteFileA(aside);
    return 0;
  }
  return Path_ReplaceWithAside(aside, path);
}
