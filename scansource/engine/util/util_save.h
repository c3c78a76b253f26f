// Saves that replace a file in one step: the new content goes into a file
// beside it, an aside file under a name of this save's own (the file's name
// with ".new", the process id, a dash and a count: "kvds32.ini.new1234-0"),
// which takes the file's place only once it is whole. A save that fails or is
// cut off leaves the file that was there, and two saves of one file at once
// (two applications with the source open) each write their own aside file,
// so the file ends as one whole version: the one that took its place last.
//
// A save holds its aside file open from its making to its end, so that the
// next save of the file can tell the aside files of saves that ended without
// taking the file's place (a killed application) from those still at work:
// one that no save holds open is removed. Windows paths, through the layer;
// the host variant below serves a Linux client's own file names.
#pragma once

#include <stddef.h>

#include "winhost/win32.h"

// One save's aside file.
struct PathAside {
  char path[MAX_PATH * 2];  // empty while there is none
  HANDLE hold;              // the aside file held open for reading: its mark
};

// Removes the aside files that ended saves of `path` left, then creates this
// save's aside file, empty, and answers it open for reading and writing
// (shared for reading, writing and deleting); INVALID_HANDLE_VALUE when it
// cannot be made, with the last error set and `aside` empty.
HANDLE Path_CreateAside(const char* path, PathAside* aside);
// Puts the aside file (its writing handle closed) in the place of `path`, on
// disk before it answers (with `onDisk` false the disk writes it when it
// will): 1 done; 0 not, and the aside file is removed. Either way the aside
// is ended.
int Path_ReplaceWithAside(PathAside* aside, const char* path, bool onDisk = true);
// Ends an aside without using it: the aside file goes.
void Path_DropAside(PathAside* aside);
// Writes `bytes` as the whole new content of `path` through an aside file:
// 1 when `path` holds them, 0 when it is left as it was.
int Path_SaveWhole(const char* path, const void* data, size_t bytes);

// The same for a file named by a host path (a Linux client's own file, not
// one of the machine's): the aside file is named as the host's own writers
// name theirs ("page.bmp.tmp1234-0") and locked (flock) by its writer from
// its making to its end, which marks it as one still at work.
struct HostAside {
  char path[MAX_PATH * 2];
  int fd;  // -1 while there is none
};
// Removes the aside files of ended saves of `path` and creates this save's
// own; its descriptor, or -1 with errno set and `aside` empty.
int Path_CreateHostAside(const char* path, HostAside* aside);
// Renames the aside file (its data flushed first when `onDisk`) over `path`
// and closes it: 1 done; 0 not, and the aside file is removed.
int Path_ReplaceWithHostAside(HostAside* aside, const char* path, bool onDisk);
void Path_DropHostAside(HostAside* aside);
