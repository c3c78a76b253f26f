/*
 * Applies acquire and release calls to a Holder record, and turns that record into one text line
 * and back. Both calls first honour the Settings overrides, then clear a holder reported dead,
 * then compare the caller's pid and start time with the holder's before granting or counting.
 */
#include "port_lock.h"

#include <cstdio>

namespace portlock {

namespace {

void ForgetDeadHolder(Holder& h, bool holderAlive) {
  if (h.pid > 0 && !holderAlive) h = Holder{};
}

bool HeldBy(const Holder& h, const Caller& me) { return h.pid == me.pid && h.start == me.start && h.count > 0; }

}  // namespace

int Acquire(Holder& h, const Settings& s, const Caller& me, int client, bool holderAlive) {
  if (s.mode == Mode::Grant) return 1;
  if (s.mode == Mode::Refuse || s.externalHolder) return 0;
  ForgetDeadHolder(h, holderAlive);
  if (h.pid == 0) {
    h = Holder{me.pid, me.start, client, 1};
    return 1;
  }
  if (HeldBy(h, me)) {
    ++h.count;
    return 1;
  }
  return 0;
}

int Release(Holder& h, const Settings& s, const Caller& me, int client, bool holderAlive) {
  if (s.mode == Mode::Grant) return 1;
  // Refuse mode only blocks acquires: a holder can still count its lock down and free it.
  if (s.externalHolder) return 0;
  ForgetDeadHolder(h, holderAlive);
  if (!HeldBy(h, me)) return 0;
  if (--h.count == 0) h = Holder{};
  return 1;
}

std::string Format(const Holder& h) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%d %llu %d %d\n", h.pid, h.start, h.client, h.count);
  return buf;
}

bool Parse(const std::string& text, Holder& h) {
  Holder v;
  if (std::sscanf(text.c_str(), "%d %llu %d %d", &v.pid, &v.start, &v.client, &v.count) != 4) return false;
  // A line is accepted only if pid and count are both zero or both nonzero, so "0 0 0 0" parses
  // and "5 0 7 0" does not.
  if (v.pid < 0 || v.count < 0 || (v.pid == 0) != (v.count == 0)) return false;
  h = v;
  return true;
}

}  // namespace portlock
