#!/usr/bin/env bash
# What one tick touches: the distinct 64-byte lines and 4 KiB pages of code
# and of data that the gauge's clock thread reads or writes in a tick, and the
# instructions it runs, next to the same figures of the C loop that makes the
# tick's system calls and draws nothing (bench/side_by_side/tick_calls.c),
# both under valgrind's lackey on one private Xvfb. A loop that wakes every
# 10 ms finds its caches and address translations cold: added to the loop of
# the tick's calls on this machine, each page of code a tick enters cost
# about 0.3 % of a tick, a thousand instructions some 0.4 %, while lines of
# data read independently of each other cost almost nothing. Unlike the
# side-by-side CPU ratios these counts do not move with the machine's load,
# so they show what a change to the tick's code saves. The kernel's
# work is not counted. Lackey runs a program about a hundred times slower: the
# gauge takes a minute or two to start, so the run is long.
#
#   bench/footprint/run.sh [gauge binary] [seconds] [state]
#
# The gauge defaults to build/release/bin/kalupa, the seconds to 240, the
# state to busy (as the side-by-side benchmark's, in a private mount
# namespace with a moving /proc/meminfo; needs root) or quiet.
# What the script sources, shellcheck finds from its own folder.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"
source "$here/../lib/moving_meminfo.sh"
source "$here/../lib/gauge.sh"
source "$here/../lib/clean_up.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-240}"
state="${3:-busy}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ] || ! [[ "$state" =~ ^(busy|quiet)$ ]]; then
  echo "usage: $0 [gauge binary] [seconds] [busy|quiet]" >&2
  exit 2
fi
gauge="$(kalupa_bench_gauge "$gauge")" || exit 2

if [ -z "${KALUPA_BENCH_INNER:-}" ]; then
  kalupa_install_packages binutils gcc libxcb1-dev libxcb-res0-dev util-linux valgrind \
    "${KALUPA_DISPLAY_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}"
  if [ "$state" = busy ]; then
    kalupa_may_move_meminfo busy || exit 2
    exec env KALUPA_BENCH_INNER=busy unshare -m --propagation private -- "$0" "$gauge" "$seconds" busy
  fi
fi

work="$(mktemp -d)"
kalupa_bench_clean_up_at_exit "$work"

cc -O2 -Wall -Wextra -o "$work/tick_calls" "$here/../side_by_side/tick_calls.c" -lxcb -lxcb-res
cc -O2 -Wall -Wextra -o "$work/lines_touched" "$here/lines_touched.c"

# Valgrind loads a position-independent program at this address (amd64).
loadAddress() {
  if readelf -hW "$1" | grep -q 'Type: *DYN'; then echo $((0x108000)); else echo 0; fi
}
# The address of the first instruction after the call to clock_nanosleep in
# the named function: where each tick starts once the sleep is over.
markerOf() {
  local address
  address="$(objdump -d --no-show-raw-insn -C "$1" |
    awk -v name="<$2>:" 'index($0, name) { inside = 1; next }
      inside && /^$/ { exit }
      inside && /clock_nanosleep/ { getline; sub(":", "", $1); print $1; exit }')"
  if [ -z "$address" ]; then
    echo "no call to clock_nanosleep in $2 of $1" >&2
    return 1
  fi
  printf '%x' $(($(loadAddress "$1") + 0x$address))
}
# The program's own code: its executable segment, as loaded.
codeRangeOf() {
  local base start size
  base="$(loadAddress "$1")"
  read -r start size < <(readelf -lW "$1" | awk '$1 == "LOAD" && $7 == "R" && $8 == "E" { print $3, $6; exit }')
  printf '%x %x\n' $((base + start)) $((base + start + size))
}

mkdir "$work/program"
kalupa_copy_gauge "$gauge" "$work/program"
program="$work/program/$(basename "$gauge")"
gaugeMarker="$(markerOf "$program" 'kalupa::ClockTimer::Run()')"
callsMarker="$(markerOf "$work/tick_calls" main)"
read -r gaugeFrom gaugeTo < <(codeRangeOf "$program")
read -r callsFrom callsTo < <(codeRangeOf "$work/tick_calls")

[ "$state" = busy ] && kalupa_start_moving_meminfo "$work"
kalupa_start_xvfb 1024x768x24
mkdir -p "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
# Each runs with nothing of the real session (kalupa_run_clean); its trace
# goes to lines_touched, its output nowhere.
traced() {
  local marker="$1" from="$2" to="$3" figures="$4"
  shift 4
  (kalupa_run_clean "$work" "$(dirname "$1")" valgrind --tool=lackey --trace-mem=yes --log-fd=3 "$@") 3>&1 \
    >/dev/null 2>&1 | "$work/lines_touched" "$marker" "$from" "$to" >"$figures" || true
}
# (A background job ignores SIGINT, so valgrind is stopped with SIGTERM; the
# shell's word of it goes nowhere.)
traced "$gaugeMarker" "$gaugeFrom" "$gaugeTo" "$work/gauge.figures" "$program" 2>/dev/null &
kalupa_bench_started $!
traced "$callsMarker" "$callsFrom" "$callsTo" "$work/calls.figures" "$work/tick_calls" 2>/dev/null &
kalupa_bench_started $!
sleep "$seconds"
# Stopping valgrind ends each trace, and lines_touched prints.
pkill -f "valgrind.*--tool=lackey.*$work" 2>/dev/null || true
kalupa_bench_wait

for side in gauge calls; do
  if ! grep -q '^ticks' "$work/$side.figures"; then
    echo "No tick of the $side loop was traced in $seconds s: give it more seconds." >&2
    exit 1
  fi
done
echo "State \"$state\", $seconds s under valgrind's lackey; per tick, the median (10th-90th percentile):"
awk '
  FNR == 1 { side++ }
  $1 == "ticks" { ticks[side] = $2; next }
  { name = $0; sub(/ [0-9]+ [0-9]+ [0-9]+$/, "", name); n = split($0, f, " ")
    if (side == 1) order[++count] = name
    median[side, name] = f[n - 2]; low[side, name] = f[n - 1]; high[side, name] = f[n] }
  END {
    printf "  %-16s %22s %22s %14s\n", "", "gauge (" ticks[1] " ticks)", "tick_calls (" ticks[2] " ticks)", "gauge - calls"
    for (i = 1; i <= count; ++i) {
      name = order[i]
      printf "  %-16s %8d (%5d-%5d) %8d (%5d-%5d) %14d\n", name, median[1, name], low[1, name], high[1, name],
        median[2, name], low[2, name], high[2, name], median[1, name] - median[2, name]
    }
  }' "$work/gauge.figures" "$work/calls.figures"
