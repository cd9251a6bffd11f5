#!/usr/bin/env bash
# The Windows build's tick under Wine next to its yardstick, both running at
# once in one private Wine prefix on one private Xvfb: kalupa.exe, and a
# plain Win32 loop making the calls of the gauge's tick and drawing nothing
# (tick_calls.c: GlobalMemoryStatusEx twice, GetGuiResources four times,
# GetCursorPos once, every 10 ms). Prints what a tick costs each of them on a
# CPU, in microseconds, and the ratio, for several windows with both started
# afresh for each, and the medians. The wineserver serves both; its own cost
# is printed beside them. Wine's cost dominates, so there is no budget: it is
# a yardstick to read, and never fails on a figure.
#
#   bench/windows/run.sh [kalupa.exe] [seconds per window] [windows]
#
# kalupa.exe defaults to build/windows/bin/kalupa.exe (scripts/build-windows
# builds it), the windows to five of 15 seconds.
# What the script sources, shellcheck finds from its own folder.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"
source "$here/../../scripts/lib/windows.sh"
source "$here/../lib/clean_up.sh"

exe="${1:-$KALUPA_ROOT/build/windows/bin/kalupa.exe}"
seconds="${2:-15}"
windows="${3:-5}"
warmUp=3
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ] || ! [[ "$windows" =~ ^[0-9]+$ ]] || [ "$windows" -eq 0 ]; then
  echo "usage: $0 [kalupa.exe] [seconds per window] [windows]" >&2
  exit 2
fi
if [ ! -f "$exe" ]; then
  echo "No kalupa.exe at $exe: build it first (scripts/build-windows) or name it." >&2
  exit 2
fi
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")"
kalupa_install_packages "${KALUPA_WINDOWS_BUILD_PACKAGES[@]}" "${KALUPA_WINE_PACKAGES[@]}" \
  "${KALUPA_DISPLAY_PACKAGES[@]}"

work="$(mktemp -d)"
kalupa_bench_clean_up_at_exit "$work"

x86_64-w64-mingw32-gcc -O2 -Wall -Wextra -static -o "$work/tick_calls.exe" "$here/tick_calls.c" -lwinmm

kalupa_start_xvfb 1024x768x24
export DISPLAY="$KALUPA_XVFB_DISPLAY"
unset WAYLAND_DISPLAY
kalupa_start_wine "$KALUPA_ROOT/build/wine-bench"

# Nanoseconds on a CPU of all the threads of a process; empty once it is gone.
cpuNanoseconds() {
  local pid="$1"
  [ -d "/proc/$pid/task" ] || return 0
  cat "/proc/$pid"/task/*/schedstat 2>/dev/null | awk '{ total += $1 } END { printf "%.0f\n", total }'
}

# The Linux process running a Windows program of this run's prefix: Wine's
# loader becomes it, and its command line names the program's file.
processOf() {
  local name="$1" entry pid
  for _ in $(seq 100); do
    for entry in /proc/[0-9]*; do
      pid="${entry#/proc/}"
      [[ "$pid" =~ ^[0-9]+$ ]] || continue
      if tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" &&
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/cmdline" | grep -qF "$name"; then
        echo "$pid"
        return 0
      fi
    done
    sleep 0.1
  done
  return 1
}

mkdir -p "$work/program" "$work/calls"
cp "$exe" "$work/program/kalupa.exe"
find "$(dirname "$exe")" -maxdepth 1 -type f \( -iname '*.bmp' -o -iname '*.jpg' -o -iname '*.gif' -o -iname '*.dat' \) \
  -exec cp {} "$work/program/" \;
cp "$work/tick_calls.exe" "$work/calls/"

names=(kalupa.exe tick_calls.exe)
lines=()
for ((window = 1; window <= windows; ++window)); do
  (cd "$work/program" && exec env -u TMPDIR wine ./kalupa.exe) >"$work/gauge.log" 2>&1 &
  (cd "$work/calls" && exec env -u TMPDIR wine ./tick_calls.exe) >"$work/calls.log" 2>&1 &
  for name in "${names[@]}"; do
    pid="$(processOf "$name")" || { echo "$name did not start" >&2; exit 1; }
    kalupa_bench_started "$pid"
  done
  sleep "$warmUp"
  start=()
  for pid in "${KALUPA_BENCH_PIDS[@]}" "$KALUPA_WINESERVER_PID"; do start+=("$(cpuNanoseconds "$pid")"); done
  sleep "$seconds"
  finish=()
  for pid in "${KALUPA_BENCH_PIDS[@]}" "$KALUPA_WINESERVER_PID"; do finish+=("$(cpuNanoseconds "$pid")"); done
  for i in 0 1; do
    if [ -z "${finish[$i]}" ]; then
      echo "${names[$i]} stopped during the measurement" >&2
      exit 1
    fi
  done
  lines+=("${start[*]} ${finish[*]}")
  # The gauge ends from its menu; here the prefix's programs are ended (Wine
  # started them, so they are watched until they are gone), the server stays
  # for the next window.
  kalupa_bench_stop
done

echo "kalupa.exe and its yardstick under Wine: $windows windows of $seconds s, each after a fresh start and a" \
  "$warmUp s warm-up, a tick every 10 ms:"
printf '%s\n' "${lines[@]}" | awk -v seconds="$seconds" '
function median(values, count,    sorted, n, i, j, swap) {
  n = 0
  for (i = 1; i <= count; ++i) sorted[++n] = values[i]
  for (i = 1; i <= n; ++i)
    for (j = i + 1; j <= n; ++j)
      if (sorted[j] < sorted[i]) { swap = sorted[i]; sorted[i] = sorted[j]; sorted[j] = swap }
  return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
}
BEGIN {
  ticks = seconds * 100
  printf "%8s %18s %18s %18s %16s\n", "window", "kalupa.exe us/tick", "calls us/tick", "wineserver us/tick",
    "kalupa / calls"
}
{
  # Start, then finish, nanoseconds of kalupa.exe, tick_calls.exe and the wineserver.
  gauge = ($4 - $1) / 1e3 / ticks; calls = ($5 - $2) / 1e3 / ticks; server = ($6 - $3) / 1e3 / ticks
  ++count
  gaugeTick[count] = gauge; callsTick[count] = calls; serverTick[count] = server
  ratio[count] = gauge / (calls > 0 ? calls : 1e-9)
  printf "%8d %18.1f %18.1f %18.1f %16.2f\n", count, gauge, calls, server, ratio[count]
}
END {
  printf "%8s %18.1f %18.1f %18.1f %16.2f\n", "median", median(gaugeTick, count), median(callsTick, count),
    median(serverTick, count), median(ratio, count)
  printf "(no budget under Wine: its own cost dominates; the wineserver serves both)\n"
}'
