// print_least JOBFILE SPOOLFILE OUTFILE OUTBYTES: the least a replay must
// move, as a program of its own for print_replay_bench to time beside
// spoolrun and cat: the job file read and written into a spool file, then
// OUTBYTES bytes read back from it (from its start again as often as
// needed) and written to the output file, then the spool file removed.
// Plain system calls and the C library only, so that it starts as cat does.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

namespace {

char g_piece[131072];  // what cat reads at a time

// `length` bytes of `from` to the end of `to`, from the start of `from`
// again as often as needed; length < 0: all of `from`.
bool Copy(int from, int to, long long length) {
  if (lseek(from, 0, SEEK_SET) != 0) return false;
  for (bool all = length < 0; all || length > 0;) {
    const size_t want =
        all || length > static_cast<long long>(sizeof g_piece) ? sizeof g_piece : static_cast<size_t>(length);
    ssize_t n = read(from, g_piece, want);
    if (n == 0 && all) return true;
    if (n == 0 && lseek(from, 0, SEEK_SET) == 0) continue;
    if (n <= 0 || write(to, g_piece, static_cast<size_t>(n)) != n) return false;
    if (!all) length -= n;
  }
  return true;
}

}  // namespace

constexpr char kUsage[] =
    "usage: print_least JOBFILE SPOOLFILE OUTFILE OUTBYTES\n"
    "The least a print replay must move, for print_replay_bench: JOBFILE copied into SPOOLFILE, OUTBYTES\n"
    "bytes of it (from its start again as often as needed) into OUTFILE, SPOOLFILE removed.\n";

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "--help") == 0 || strcmp(argv[1], "-h") == 0)) {
    fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 5) {
    fputs(kUsage, stderr);
    return 2;
  }
  int job = open(argv[1], O_RDONLY);
  int spool = open(argv[2], O_RDWR | O_CREAT | O_TRUNC, 0644);
  int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0644);
  bool ok = job >= 0 && spool >= 0 && out >= 0 && Copy(job, spool, -1) && Copy(spool, out, atoll(argv[4])) &&
            close(out) == 0 && close(spool) == 0 && unlink(argv[2]) == 0;
  return ok ? 0 : 1;
}
