# Sourced by scripts/test and .ci/run: phase NAME COMMAND... runs one phase
# of the run and then prints, on stderr, its wall time, the processor time
# of what it ran (user and system, the commands it waited for) and the load
# of the machine at its end:
#   == phase build: 312 s wall, 1630 s processor (1410 user, 220 system), load 5.1 4.8 3.9

# children_cpu: sets REPLY to "USER SYSTEM", the processor time in seconds
# of what this shell has run and waited for. It must run in this shell, not
# in a $(...) subshell, whose own children are none.
children_cpu() {
  local file
  file=$(mktemp)
  times >"$file"
  REPLY=$(awk 'NR == 2 { split($0, f, /[ ms]+/); print f[1] * 60 + f[2], f[3] * 60 + f[4] }' "$file")
  rm -f "$file"
}
# phase NAME COMMAND...: runs one phase, then prints its times on stderr.
phase() {
  local name=$1 start before
  shift
  start=$(date +%s.%N)
  children_cpu
  before=$REPLY
  local status=0
  "$@" || status=$?
  children_cpu
  awk -v n="$name" -v t0="$start" -v t1="$(date +%s.%N)" -v b="$before" -v a="$REPLY" \
      -v l="$(cut -d' ' -f1-3 /proc/loadavg)" 'BEGIN {
    split(b, x, " "); split(a, y, " "); u = y[1] - x[1]; s = y[2] - x[2]
    printf "== phase %s: %.0f s wall, %.0f s processor (%.0f user, %.0f system), load %s\n", n, t1 - t0, u + s, u, s, l
  }' >&2
  # The phase's own answer: a phase run inside $(...) or an if, where the
  # shell's -e does not stop at a failed command, still fails.
  return "$status"
}
