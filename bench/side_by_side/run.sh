#!/usr/bin/env bash
# The gauge's CPU and memory next to two yardsticks, all running at once on
# one private Xvfb: a bare C loop that reads /proc/meminfo twice every 10 ms,
# and conky refreshing every 10 ms. Prints the figures and the budget lines;
# a budget that is over is reported, not failed.
#
#   bench/side_by_side/run.sh [gauge binary] [seconds]
#
# The gauge defaults to build/release/bin/kalupa (scripts/run builds it) and
# the measurement to 20 seconds, after a 2-second warm-up.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-20}"
warmUp=2

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [gauge binary] [seconds]" >&2
  exit 2
fi
if [ ! -x "$gauge" ]; then
  echo "No gauge at $gauge: build it first (scripts/run) or name it." >&2
  exit 2
fi

kalupa_install_packages conky-std gcc "${KALUPA_DISPLAY_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}"

work="$(mktemp -d)"
pids=()
cleanUp() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  kalupa_stop_xvfb
  rm -rf "$work"
}
trap cleanUp EXIT

cc -O2 -Wall -Wextra -o "$work/bare_loop" "$here/bare_loop.c"

# The gauge runs from a throw-away copy of its folder, the binary and its
# skins, since it keeps its settings beside itself.
mkdir -p "$work/program" "$work/home" "$work/runtime"
chmod 700 "$work/runtime"
cp "$gauge" "$work/program/"
find "$(dirname "$gauge")" -maxdepth 1 -type f \( -iname '*.bmp' -o -iname '*.jpg' -o -iname '*.gif' \
  -o -iname '*.dat' \) -exec cp {} "$work/program/" \;

kalupa_start_xvfb 1024x768x24

# Every process gets the same clean environment: the benchmark's display, a
# throw-away home, and no way to reach the real session's buses.
# runClean <folder> <command...>
runClean() {
  local folder="$1"
  shift
  exec env -i -C "$folder" PATH=/usr/bin:/bin DISPLAY="$KALUPA_XVFB_DISPLAY" HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/no-session-bus" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/runtime/no-system-bus" \
    "$@"
}

# Each runs in a subshell that execs it, so the process id is its own.
names=(gauge bare conky)
(runClean "$work/program" "./$(basename "$gauge")") >"$work/gauge.log" 2>&1 &
pids+=($!)
(runClean "$work" "$work/bare_loop") >"$work/bare.log" 2>&1 &
pids+=($!)
(runClean "$work" conky -c "$here/conky.conf") >"$work/conky.log" 2>&1 &
pids+=($!)

# Nanoseconds on a CPU of all the threads of a process: the first field of
# each thread's schedstat. Empty when the process is gone.
cpuNanoseconds() {
  local pid="$1"
  [ -d "/proc/$pid/task" ] || return 0
  cat "/proc/$pid"/task/*/schedstat 2>/dev/null | awk '{ total += $1 } END { printf "%.0f\n", total }'
}

residentKilobytes() {
  awk '/^VmRSS:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true
}

sleep "$warmUp"

for i in "${!names[@]}"; do
  if ! kill -0 "${pids[$i]}" 2>/dev/null; then
    echo "${names[$i]} is not running; its output:" >&2
    cat "$work/${names[$i]}.log" >&2
    exit 1
  fi
done

start=()
for pid in "${pids[@]}"; do start+=("$(cpuNanoseconds "$pid")"); done
sleep "$seconds"
finish=()
resident=()
for pid in "${pids[@]}"; do
  finish+=("$(cpuNanoseconds "$pid")")
  resident+=("$(residentKilobytes "$pid")")
done

for i in "${!names[@]}"; do
  if [ -z "${finish[$i]}" ] || [ -z "${resident[$i]}" ]; then
    echo "${names[$i]} stopped during the measurement; its output:" >&2
    cat "$work/${names[$i]}.log" >&2
    exit 1
  fi
done

echo "Side by side on one Xvfb, ${seconds} s after a ${warmUp} s warm-up, refresh every 10 ms:"
echo
awk -v seconds="$seconds" \
    -v names="${names[*]}" -v starts="${start[*]}" -v finishes="${finish[*]}" -v residents="${resident[*]}" '
BEGIN {
  count = split(names, name, " ")
  split(starts, first, " ")
  split(finishes, last, " ")
  split(residents, rss, " ")
  printf "%-8s %10s %14s %9s\n", "process", "CPU ms", "CPU % of core", "RSS MiB"
  for (i = 1; i <= count; ++i) {
    cpu[name[i]] = (last[i] - first[i]) / 1e6
    mib[name[i]] = rss[i] / 1024
    printf "%-8s %10.1f %14.2f %9.1f\n", name[i], cpu[name[i]], cpu[name[i]] / (seconds * 10), mib[name[i]]
  }
  print ""
  bare = cpu["bare"] > 0 ? cpu["bare"] : 1e-9
  conky = cpu["conky"] > 0 ? cpu["conky"] : 1e-9
  toBare = cpu["gauge"] / bare
  toConky = cpu["gauge"] / conky
  printf "gauge / bare:  %6.2f\n", toBare
  printf "gauge / conky: %6.2f\n", toConky
  print ""
  printf "budget: gauge CPU at most 1.5 x bare     %6.2f x     %s\n", toBare, toBare <= 1.5 ? "PASS" : "OVER"
  printf "budget: gauge CPU at most 1/3 of conky   %6.2f x     %s\n", toConky, toConky <= 1 / 3 ? "PASS" : "OVER"
  printf "budget: gauge RSS at most 30 MiB         %6.1f MiB   %s\n", mib["gauge"], mib["gauge"] <= 30 ? "PASS" : "OVER"
}'
