// The clock: real time, or the virtual clock that tests drive.
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "internal.h"

namespace {
// g_mutex guards every clock variable below, and each exported function takes it before it touches
// them.
std::mutex g_mutex;
// Explicit calls to WhClock_UseVirtual or WhClock_UseReal set this flag, so InitLocked never reads
// the environment afterwards and cannot override their choice.
bool g_init = false;
bool g_virtual = false;
// Virtual milliseconds since the virtual clock started; it is only read or moved while g_virtual
// is set.
ULONGLONG g_now = 0;
// How far each GetTickCount poll moves virtual time; zero makes the tick count stand still.
DWORD g_step = 1;
// The wall time that the virtual clock reports when g_now is zero.
SYSTEMTIME g_epoch = {2004, 6, 2, 1, 9, 0, 0, 0};

void InitLocked() {
  if (g_init) return;
  g_init = true;
  // Helper processes of a test can start on the virtual clock too.
  const char* env = getenv("WINHOST_CLOCK");
  if (env && strncmp(env, "virtual", 7) == 0) {
    g_virtual = true;
    // "virtual" starts at 0 and "virtual:N" starts at N ms, where N is parsed with base 0, so
    // "virtual:5000" starts at 5000.
    g_now = env[7] == ':' ? strtoull(env + 8, nullptr, 0) : 0;
  }
}

// Uses the monotonic clock, so real tick counts do not jump when the wall clock is changed.
ULONGLONG RealMs() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (ULONGLONG)ts.tv_sec * 1000 + (ULONGLONG)ts.tv_nsec / 1000000;
}

// Days from 1970-01-01 of a civil date (proleptic Gregorian).
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  // Counts years from March so that a leap day is the year's last day. Trace for 1970-01-01:
  // y=1969, era=4, yoe=369, doy=306, doe=135080, and 4*146097+135080-719468 = 0.
  y -= m <= 2;
  // Floors the division so that negative years fall into the right 400-year era.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = (unsigned)(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + (long long)doe - 719468;
}

void FromUnixMs(long long ms, SYSTEMTIME* out) {
  long long secs = ms / 1000;
  long long days = secs / 86400;
  long long rem = secs % 86400;
  long long z = days + 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = (unsigned)(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  long long y = (long long)yoe + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  const unsigned d = doy - (153 * mp + 2) / 5 + 1;
  // Maps March-based months back to January-based ones; for mp=10, the unsigned wrap of -9 gives
  // 1.
  const unsigned m = mp + (mp < 10 ? 3 : -9);
  y += m <= 2;
  out->wYear = (WORD)y;
  out->wMonth = (WORD)m;
  out->wDay = (WORD)d;
  // Day 0 gives (0+11)%7 = 4, counting Sunday as 0.
  out->wDayOfWeek = (WORD)((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  out->wHour = (WORD)(rem / 3600);
  out->wMinute = (WORD)(rem % 3600 / 60);
  out->wSecond = (WORD)(rem % 60);
  out->wMilliseconds = (WORD)(ms % 1000);
}

void VirtualTime(SYSTEMTIME* out) {
  // Treats the epoch as milliseconds since 1970 with no zone shift, then adds g_now. For example,
  // g_now=90000 reports the epoch plus 1.5 minutes.
  long long base = (DaysFromCivil(g_epoch.wYear, g_epoch.wMonth, g_epoch.wDay) * 86400 + g_epoch.wHour * 3600 +
                    g_epoch.wMinute * 60 + g_epoch.wSecond) *
                       1000 +
                   g_epoch.wMilliseconds;
  FromUnixMs(base + (long long)g_now, out);
}

void FromTm(const struct tm& t, long ms, SYSTEMTIME* out) {
  out->wYear = (WORD)(t.tm_year + 1900);
  out->wMonth = (WORD)(t.tm_mon + 1);
  out->wDayOfWeek = (WORD)t.tm_wday;
  out->wDay = (WORD)t.tm_mday;
  out->wHour = (WORD)t.tm_hour;
  out->wMinute = (WORD)t.tm_min;
  out->wSecond = (WORD)t.tm_sec;
  out->wMilliseconds = (WORD)ms;
}
}  // namespace

extern "C" {

// Restarts virtual time at startMs. Because startMs is a DWORD, the clock can only start below
// 2^32 ms this way.
WH_EXPORT void WINAPI WhClock_UseVirtual(DWORD startMs) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_init = true;
  g_virtual = true;
  g_now = startMs;
}

WH_EXPORT void WINAPI WhClock_UseReal(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_init = true;
  g_virtual = false;
}

WH_EXPORT BOOL WINAPI WhClock_IsVirtual(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  InitLocked();
  return g_virtual;
}

WH_EXPORT void WINAPI WhClock_Advance(DWORD ms) {
  std::lock_guard<std::mutex> lock(g_mutex);
  InitLocked();
  // In real mode the call does nothing.
  if (g_virtual) g_now += ms;
}

WH_EXPORT ULONGLONG WINAPI WhClock_Now(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  InitLocked();
  return g_virtual ? g_now : RealMs();
}

WH_EXPORT void WINAPI WhClock_SetPollStep(DWORD ms) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_step = ms;
}

// A null pointer leaves the epoch unchanged.
WH_EXPORT void WINAPI WhClock_SetEpoch(const SYSTEMTIME* localTime) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (localTime) g_epoch = *localTime;
}

// Real ms are cut to 32 bits, so the count wraps after about 49.7 days.
WH_EXPORT DWORD WINAPI GetTickCount(void) {
  std::lock_guard<std::mutex> lock(g_mutex);
  InitLocked();
  if (!g_virtual) return (DWORD)RealMs();
  // Each poll moves virtual time on a little, so that busy waits end.
  ULONGLONG t = g_now;
  g_now += g_step;
  // Returns the time before the step. With g_now=1000 and a step of 1, successive polls give 1000,
  // 1001, 1002.
  return (DWORD)t;
}

// A virtual sleep only adds ms and returns at once; a real sleep leaves the lock scope first, so
// other threads can read the clock while it waits.
WH_EXPORT void WINAPI Sleep(DWORD ms) {
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    InitLocked();
    if (g_virtual) {
      g_now += ms;
      return;
    }
  }
  usleep((useconds_t)ms * 1000);
}

namespace {
// The wall clock as local or universal time; the virtual machine's time zone is UTC.
void CurrentTime(LPSYSTEMTIME time, bool local) {
  // A null pointer returns before the lock is taken.
  if (!time) return;
  std::lock_guard<std::mutex> lock(g_mutex);
  InitLocked();
  // Local and universal time are the same in virtual mode, since both come from the epoch with no
  // zone offset.
  if (g_virtual) {
    VirtualTime(time);
    return;
  }
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  struct tm t;
  if (local)
    localtime_r(&ts.tv_sec, &t);
  else
    gmtime_r(&ts.tv_sec, &t);
  FromTm(t, ts.tv_nsec / 1000000, time);
}
}  // namespace

WH_EXPORT void WINAPI GetLocalTime(LPSYSTEMTIME time) { CurrentTime(time, true); }

WH_EXPORT void WINAPI GetSystemTime(LPSYSTEMTIME time) { CurrentTime(time, false); }

}  // extern "C"
