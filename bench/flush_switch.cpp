// A switch for the flushes of a benchmarked program: fsync and fdatasync of
// this library stand in for the C library's, so that one run can time the
// same operation with its flushes and without them. Linked into a benchmark
// it is found before the C library (it comes first in the link); in another
// program it is loaded by LD_PRELOAD.
//
//   BENCH_FLUSH=off             the flushes answer success at once
//   BENCH_FLUSH_CALLS=<file>    the number of flushes is written there at exit
//
// Only for the benchmarks: a flush that is switched off loses what a power
// cut would find unwritten.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "flush_switch.h"

namespace {

std::atomic<bool> g_on{true};
std::atomic<long> g_calls{0};

__attribute__((constructor)) void ReadSwitch() {
  const char* value = getenv("BENCH_FLUSH");
  if (value && strcmp(value, "off") == 0) g_on = false;
}

__attribute__((destructor)) void WriteCalls() {
  const char* path = getenv("BENCH_FLUSH_CALLS");
  if (!path || !*path) return;
  if (FILE* f = fopen(path, "w")) {
    fprintf(f, "%ld\n", g_calls.load());
    fclose(f);
  }
}

int Flush(long call, int fd) {
  ++g_calls;
  if (!g_on) return 0;
  return static_cast<int>(syscall(call, fd));
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) int fsync(int fd) { return Flush(SYS_fsync, fd); }
__attribute__((visibility("default"))) int fdatasync(int fd) { return Flush(SYS_fdatasync, fd); }

void BenchFlush_Enable(int on) { g_on = on != 0; }
long BenchFlush_Calls(void) { return g_calls.load(); }
}
