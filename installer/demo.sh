#!/usr/bin/env bash
# The installer against its sample package in a machine root:
#   installer/demo.sh ROOT
# runs setup from C:\PACKAGE as a user would (fresh install), then again
# (the uninstall entry now selects the maintenance run: repair), then a
# removal, with the dialog libraries answering from their script in ROOT/sim.ini.
set -euo pipefail
usage() { echo "usage: installer/demo.sh ROOT   (a machine root made by mkroot, with the sample package)"; }
case "${1:-}" in
  -h | --help) usage; exit 0 ;;
  "") echo "installer/demo.sh: no machine root given ($(usage))" >&2; exit 2 ;;
  -*) echo "installer/demo.sh: unknown option $1 ($(usage))" >&2; exit 2 ;;
esac
[ $# -eq 1 ] || { echo "installer/demo.sh: one machine root only ($(usage))" >&2; exit 2; }
[ -d "$1" ] || { echo "installer/demo.sh: no folder $1" >&2; exit 1; }
root=$(cd "$1" && pwd)
setup="$root/C/PACKAGE/SETUP.EXE"
[ -x "$setup" ] || { echo "no sample package in $root (make the root with mkroot)" >&2; exit 1; }
export WINHOST_ROOT="$root"
log="$root/sim/installer.log"

run() {
  local before=0
  [ -f "$log" ] && before=$(wc -l <"$log")
  echo "-- setup: $1"
  (cd "$root/C/PACKAGE" && WINHOST_TRACE=${2:-0} "$setup")
  tail -n +"$((before + 1))" "$log" | grep '^call' | sed 's/^/   /'
}

run "fresh install (the layer's trace shows the recorded start of the ECP service tool)" 1
run "second start: maintenance, repair"
printf '\n[installer]\nanswers.SdAutoRunDlg=10\n' >>"$root/sim.ini"
run "maintenance, remove"
echo "-- after the removal"
echo "   local folder C:\\WINDOWS\\Velmora\\MF3100: $(ls -A "$root/C/WINDOWS/Velmora/MF3100" 2>/dev/null | wc -l) entries"
hex=$(grep -A3 -i '^K Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce$' "$root/registry/HKLM.reg" |
  grep -m1 '^V 1 Velmora' | awk '{print $4}' || true)
if [ -n "$hex" ]; then
  printf '   RunOnce "Velmora MF3100 Series" = %b\n' "$(printf '%s' "${hex%00}" | sed 's/../\\x&/g')"
fi
