// The flush switch of the benchmarks (flush_switch.cpp): fsync and fdatasync
// on or off for the whole process, and the number of them called.
#pragma once

extern "C" {
__attribute__((visibility("default"))) void BenchFlush_Enable(int on);
__attribute__((visibility("default"))) long BenchFlush_Calls(void);
}
