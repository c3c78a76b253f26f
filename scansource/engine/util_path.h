// Small path helpers on the layer's file system.
#pragma once

#include <stddef.h>

// `out` holds `size` bytes; a join that does not fit leaves `out` empty and
// returns 0.
int Path_Join(const char* directory, const char* name, char* out, size_t size);
int Path_FileExists(const char* path);
