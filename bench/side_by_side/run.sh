#!/usr/bin/env bash
# The gauge's CPU and memory next to its yardsticks, all running at once on
# one private Xvfb: a bare C loop that reads /proc/meminfo twice every 10 ms,
# conky refreshing every 10 ms, and a C loop making the system calls of the
# gauge's tick and drawing nothing (tick_calls.c), which shows what of the
# gauge's cost is its own code; that loop also runs a second time without the X
# questions, which shows what they cost. Four states of a desktop are measured:
#
#   quiet     the real /proc/meminfo: the memory text changes a few times a second;
#   busy      in a private mount namespace, a copy of /proc/meminfo rewritten
#             every 2 ms with a moving MemAvailable is bind-mounted over the
#             real one, so the memory text changes at every tick; all of them
#             run inside it;
#   subpixel  busy, with subpixel smoothing in the X server's resources
#             (Xft.rgba: rgb, Xft.antialias: true) as GNOME's and Xfce's
#             settings daemons leave them, and the gauge told it runs on such
#             a desktop (Qt reads those resources only there);
#   scaled    busy, with the gauge at a fractional scale (QT_SCALE_FACTOR=1.5).
#
# Each state is measured over several windows, each with every process started
# afresh and warmed up; the ratios are taken inside each window (the machine is
# noisy) and their medians printed with the budget lines, and at the end a
# table of every state's medians. What a 10 ms loop costs here depends on
# where in the 10 ms it wakes beside the others, drawn anew at each start: the
# same loop measured against itself with one copy of each came out 0.91 in one
# state and 1.14 in the next. So each window runs several copies of the gauge
# and of the loop making the tick's calls, started one of each in turn, and
# takes each one's median copy (with three, the loop against itself came out
# 0.88 and 0.97: a few hundredths are still noise). Resident memory is the
# first gauge's in the last window, at its end, and its peak over that window
# (bench/soak follows it for longer, with the menu and the About box opened).
# None of these is budgeted: CPU time swings here by more than the gauge is
# from its yardstick (the same binary against itself, ±6 % a round), so the
# budget is set on the instructions a tick (bench/instructions/run.sh), and on
# private memory rather than resident (bench/soak/run.sh).
#
#   bench/side_by_side/run.sh [gauge binary] [seconds per window] [windows] [states] [copies]
#
# The gauge defaults to build/release/bin/kalupa (scripts/run builds it), the
# windows to five of 15 seconds, the states to "quiet busy subpixel scaled"
# (all but quiet need root), the copies to three.
# What the script sources, shellcheck finds from its own folder.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"
source "$here/../lib/moving_meminfo.sh"
source "$here/../lib/gauge.sh"
source "$here/../lib/clean_up.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-15}"
windows="${3:-5}"
states="${4:-quiet busy subpixel scaled}"
copies="${5:-3}"
warmUp=3

if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ] || ! [[ "$windows" =~ ^[0-9]+$ ]] || [ "$windows" -eq 0 ] ||
  ! [[ "$copies" =~ ^[0-9]+$ ]] || [ "$copies" -eq 0 ]; then
  echo "usage: $0 [gauge binary] [seconds per window] [windows] [states] [copies]" >&2
  exit 2
fi
gauge="$(kalupa_bench_gauge "$gauge")" || exit 2

# The busy state runs this script again inside its namespace; the outer run
# has installed and built what it needs.
if [ -z "${KALUPA_BENCH_INNER:-}" ]; then
  kalupa_install_packages conky-std gcc libxcb1-dev libxcb-res0-dev util-linux "${KALUPA_DISPLAY_PACKAGES[@]}" \
    "${KALUPA_FONT_PACKAGES[@]}"
fi

work="$(mktemp -d)"
kalupa_bench_clean_up_at_exit "$work"
# Each state adds a line of medians here; the outer run prints them all at the end.
summary="${KALUPA_BENCH_SUMMARY:-$work/summary}"

cc -O2 -Wall -Wextra -o "$work/bare_loop" "$here/bare_loop.c"
cc -O2 -Wall -Wextra -o "$work/tick_calls" "$here/tick_calls.c" -lxcb -lxcb-res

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

peakKilobytes() {
  awk '/^VmHWM:/ { print $2 }' "/proc/$1/status" 2>/dev/null || true
}

# measureState <state>: the gauge and its yardsticks side by side on a fresh
# Xvfb; prints one line per window and the medians.
measureState() {
  local state="$1"
  local k
  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  # Each gauge runs from a throw-away copy of its folder, the binary and its
  # skins, since it keeps its settings beside itself.
  for ((k = 1; k <= copies; ++k)); do
    mkdir -p "$work/program-$state-$k"
    kalupa_copy_gauge "$gauge" "$work/program-$state-$k"
  done

  kalupa_start_xvfb 1024x768x24
  # Qt reads the smoothing from the server's resources, as a desktop's
  # settings daemon leaves them there.
  if [ "$state" = subpixel ]; then
    printf 'Xft.rgba: rgb\nXft.antialias: true\n' | DISPLAY="$KALUPA_XVFB_DISPLAY" xrdb -merge
  fi
  local -a desktop=()
  if [ "$state" = subpixel ]; then desktop=(XDG_CURRENT_DESKTOP=GNOME); fi
  if [ "$state" = scaled ]; then desktop=(QT_SCALE_FACTOR=1.5); fi

  # Every process gets the same clean environment (kalupa_run_clean).
  runClean() { kalupa_run_clean "$work" "$@"; }

  # Each runs in a subshell that execs it, so the process id is its own; its
  # name says which figure it counts in and names its log.
  local -a names
  startMeasured() {
    names=()
    for ((k = 1; k <= copies; ++k)); do
      (runClean "$work/program-$state-$k" "${desktop[@]}" "./$(basename "$gauge")") >"$work/gauge-$k.log" 2>&1 &
      kalupa_bench_started $!
      names+=("gauge-$k")
      (runClean "$work" "$work/tick_calls") >"$work/calls-$k.log" 2>&1 &
      kalupa_bench_started $!
      names+=("calls-$k")
    done
    (runClean "$work" "$work/bare_loop") >"$work/bare.log" 2>&1 &
    kalupa_bench_started $!
    names+=(bare)
    (runClean "$work" conky -c "$here/conky.conf") >"$work/conky.log" 2>&1 &
    kalupa_bench_started $!
    names+=(conky)
    (runClean "$work" "$work/tick_calls" --without-x) >"$work/files.log" 2>&1 &
    kalupa_bench_started $!
    names+=(files)
  }
  pidOf() {
    local i
    for i in "${!names[@]}"; do if [ "${names[$i]}" = "$1" ]; then echo "${KALUPA_BENCH_PIDS[$i]}"; fi; done
  }
  # The median of the nanoseconds each process of a figure ran in the window.
  medianOf() {
    local figure="$1" i
    for i in "${!names[@]}"; do
      if [ "${names[$i]%-*}" = "$figure" ]; then echo $((finish[i] - start[i])); fi
    done | sort -n |
      awk '{ value[NR] = $1 } END { print NR % 2 ? value[(NR + 1) / 2] : (value[NR / 2] + value[NR / 2 + 1]) / 2 }'
  }

  # All of them start afresh for each window: what a 10 ms loop costs here
  # depends on when in the 10 ms it wakes beside the others, which is fixed
  # for a run, so the windows' median is taken over several such draws.
  local i window
  local -a start finish lines
  local resident='' peak=''
  for ((window = 1; window <= windows; ++window)); do
    startMeasured
    sleep "$warmUp"
    for i in "${!names[@]}"; do
      if ! kill -0 "${KALUPA_BENCH_PIDS[$i]}" 2>/dev/null; then
        echo "${names[$i]} is not running; its output:" >&2
        cat "$work/${names[$i]}.log" >&2
        exit 1
      fi
    done
    start=()
    for i in "${!KALUPA_BENCH_PIDS[@]}"; do start+=("$(cpuNanoseconds "${KALUPA_BENCH_PIDS[$i]}")"); done
    sleep "$seconds"
    finish=()
    for i in "${!KALUPA_BENCH_PIDS[@]}"; do finish+=("$(cpuNanoseconds "${KALUPA_BENCH_PIDS[$i]}")"); done
    for i in "${!names[@]}"; do
      if [ -z "${finish[$i]}" ]; then
        echo "${names[$i]} stopped during the measurement; its output:" >&2
        cat "$work/${names[$i]}.log" >&2
        exit 1
      fi
    done
    lines+=("$(medianOf gauge) $(medianOf bare) $(medianOf conky) $(medianOf calls) $(medianOf files)")
    resident="$(residentKilobytes "$(pidOf gauge-1)") $(residentKilobytes "$(pidOf bare)")"
    resident+=" $(residentKilobytes "$(pidOf conky)")"
    peak="$(peakKilobytes "$(pidOf gauge-1)")"
    kalupa_bench_stop
  done
  local load
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  kalupa_stop_xvfb

  echo "State \"$state\": $windows windows of $seconds s, each after a fresh start and a $warmUp s warm-up," \
    "$copies copies of the gauge and of the tick's calls, refresh every 10 ms, load average $load:"
  printf '%s\n' "${lines[@]}" | awk -v seconds="$seconds" -v residents="$resident" -v peak="$peak" \
    -v state="$state" -v summary="$summary" '
  function median(values, count,    sorted, n, i, j, swap) {
    n = 0
    for (i = 1; i <= count; ++i) sorted[++n] = values[i]
    for (i = 1; i <= n; ++i)
      for (j = i + 1; j <= n; ++j)
        if (sorted[j] < sorted[i]) { swap = sorted[i]; sorted[i] = sorted[j]; sorted[j] = swap }
    return n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
  }
  BEGIN {
    printf "%8s %9s %9s %9s %9s %13s %13s %13s %13s\n", "window", "gauge %", "bare %", "conky %", "calls %",
      "gauge / bare", "gauge / conky", "calls / bare", "gauge / calls"
  }
  {
    # Nanoseconds on a CPU in the window of the median gauge, bare, conky,
    # the median loop of the tick calls and the tick calls without the X
    # questions.
    gauge = $1 / 1e6; bare = $2 / 1e6; conky = $3 / 1e6; calls = $4 / 1e6; files = $5 / 1e6
    if (bare <= 0) bare = 1e-9
    if (calls <= 0) calls = 1e-9
    ++count
    toBare[count] = gauge / bare
    toConky[count] = gauge / (conky > 0 ? conky : 1e-9)
    callsToBare[count] = calls / bare
    filesToBare[count] = files / bare
    toCalls[count] = gauge / calls
    gaugeShare[count] = gauge / (seconds * 10); bareShare[count] = bare / (seconds * 10)
    conkyShare[count] = conky / (seconds * 10); callsShare[count] = calls / (seconds * 10)
    printf "%8d %9.2f %9.2f %9.2f %9.2f %13.2f %13.2f %13.2f %13.2f\n", count, gaugeShare[count], bareShare[count],
      conkyShare[count], callsShare[count], toBare[count], toConky[count], callsToBare[count], toCalls[count]
  }
  END {
    split(residents, rss, " ")
    medianBare = median(toBare, count)
    medianConky = median(toConky, count)
    medianCalls = median(toCalls, count)
    mib = rss[1] / 1024
    peakMib = peak / 1024
    printf "%8s %9.2f %9.2f %9.2f %9.2f %13.2f %13.2f %13.2f %13.2f\n", "median", median(gaugeShare, count),
      median(bareShare, count), median(conkyShare, count), median(callsShare, count), medianBare, medianConky,
      median(callsToBare, count), medianCalls
    printf "resident: gauge %.1f MiB (peak %.1f MiB), bare %.1f MiB, conky %.1f MiB\n", mib, peakMib, rss[2] / 1024,
      rss[3] / 1024
    # CPU time here swings more than the gauge is from its yardstick, and
    # resident memory is mostly Qt'"'"'s shared libraries: both are printed, the
    # budget is on instructions (bench/instructions) and private memory
    # (bench/soak).
    printf "(%s) gauge CPU %.2f x the tick'"'"'s calls, resident peak %.1f MiB (printed, not budgeted)\n", state,
      medianCalls, peakMib
    printf "(%s) the tick'"'"'s calls alone cost %.2f x bare (%.2f x without the X questions)\n", state,
      median(callsToBare, count), median(filesToBare, count)
    printf "%-9s %13.2f %13.2f %13.2f %13.2f %9.1f %9.1f\n", state, medianCalls, medianBare,
      median(callsToBare, count), medianConky, mib, peakMib >> summary
  }'
  echo
}

# Inside the busy state's namespace: the moving copy goes over /proc/meminfo
# for this namespace only, then the state is measured.
if [ -n "${KALUPA_BENCH_INNER:-}" ]; then
  kalupa_start_moving_meminfo "$work"
  measureState "$KALUPA_BENCH_INNER"
  exit 0
fi

for state in $states; do
  case "$state" in
  quiet) measureState quiet ;;
  busy | subpixel | scaled)
    kalupa_may_move_meminfo "$state" || continue
    KALUPA_BENCH_SUMMARY="$summary" kalupa_run_in_moving_meminfo "$state" "$here/run.sh" "$gauge" "$seconds" \
      "$windows" "$state" "$copies" ;;
  *) echo "unknown state: $state" >&2; exit 2 ;;
  esac
done

if [ -s "$summary" ]; then
  echo "Medians, $windows windows of $seconds s each, $copies copies (printed, not budgeted):"
  printf "%-9s %13s %13s %13s %13s %9s %9s\n" state "gauge / calls" "gauge / bare" "calls / bare" "gauge / conky" \
    "MiB" "peak MiB"
  cat "$summary"
fi
