// Saves that replace a file in one step: the new content goes into a file
// beside it, its aside file (the name with ".new" appended), which takes the
// file's place only once it is whole, so a save that fails or is cut off
// leaves the file that was there. Windows paths, through the layer.
#pragma once

#include <stddef.h>

// 0 when the aside name does not fit `size` bytes (then `aside` is empty).
int Path_AsideName(const char* path, char* aside, size_t size);
// Puts the aside file in the place of `path`, on disk before it answers
// (with `onDisk` false the disk writes it when it will): 1 done; 0 not, and
// the aside file is removed.
int Path_ReplaceWithAside(const char* aside, const char* path, bool onDisk = true);
// Writes `bytes` as the whole new content of `path` through its aside
// file: 1 when `path` holds them, 0 when it is left as it was.
int Path_SaveWhole(const char* path, const void* data, size_t bytes);
