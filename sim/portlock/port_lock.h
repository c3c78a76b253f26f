// The port lock's model, kept apart from the files so that it reads (and is
// tested) as plain rules.
//
// The holder is a process with a recursion count. An acquire is granted when
// the port is free or already held by the calling process (the nested
// watermark job acquires again inside the outer job). A release by the
// holding process counts down whatever client number it gives, because the
// print plug-in acquires with 1 and releases with 16 on a USB port; a release
// by any other process answers 0 and changes nothing, so that the release a
// refused client makes cannot free the holder's lock. A holder whose process
// has ended counts as free.
#pragma once

#include <cstdint>
#include <string>

namespace portlock {

struct Holder {
  int pid = 0;                   // 0: free
  unsigned long long start = 0;  // the process's start time, against reused ids
  int client = 0;                // the client number of the first acquire
  int count = 0;
};

enum class Mode { Normal, Grant, Refuse };

struct Settings {
  Mode mode = Mode::Normal;
  bool externalHolder = false;
};

struct Caller {
  int pid;
  unsigned long long start;
};

// Applies one call to the state; returns the answer (1 or 0).
int Acquire(Holder& h, const Settings& s, const Caller& me, int client, bool holderAlive);
int Release(Holder& h, const Settings& s, const Caller& me, int client, bool holderAlive);

std::string Format(const Holder& h);
bool Parse(const std::string& text, Holder& h);

}  // namespace portlock
