// Small path helpers on the layer's file system.
#pragma once

#include <stddef.h>

// `out` holds `size` bytes; a join that does not fit leaves `out` empty and
// returns 0.
int Path_Join(const char* directory, const char* name, char* out, size_t size);
int Path_FileExists(const char* path);
// The path up to and including its second backslash (or its last one when it
// has fewer); empty when it has none. A root that does not fit leaves `out`
// empty and returns 0.
int Path_GetRoot(const char* path, char* out, size_t size);
