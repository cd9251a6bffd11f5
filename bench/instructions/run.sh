#!/usr/bin/env bash
# The tick's cost in counts that do not swing with the machine's load: the
# instructions the gauge runs a tick, next to those of the C loop that makes
# the tick's system calls and draws nothing (bench/side_by_side/tick_calls.c),
# with the budget line; the system calls each makes a tick; and the bytes
# each sends to the X server a tick.
#
# What is counted:
#   instructions  under valgrind's callgrind, every instruction the process
#                 runs in user mode, in all of its threads (the clock thread,
#                 the user-interface thread, Qt's X event reader) and in every
#                 library it calls (Qt, libxcb, the C library), summed; not
#                 the kernel's work for it, which is the same system calls in
#                 both (see below). Measurement is switched on once the
#                 window is up and the start is over (callgrind_control), so
#                 the start is not counted. Per tick: that sum over the
#                 ticks in the window, the mean, not the median, which hides
#                 the ticks that paint.
#   ticks         the calls to clock_nanosleep: the clock thread's sleep,
#                 once a tick, as tick_calls' loop sleeps.
#   system calls  of all threads of the process running natively, counted by
#                 the kernel (perf's raw_syscalls:sys_enter tracepoint), over
#                 the ticks counted the same way.
#   bytes         the bytes the process writes to its UNIX sockets, which are
#                 its X connections (strace of the write calls alone), over
#                 those ticks.
# Both programs run at once on one private Xvfb, once under callgrind and
# once natively. Four states of a desktop (as bench/side_by_side/run.sh's):
#
#   quiet     the real /proc/meminfo: the memory text changes a few times a
#             second, the memory bar now and then;
#   busy      in a private mount namespace, a copy of /proc/meminfo
#             rewritten every 2 ms with a moving MemAvailable is bind-mounted
#             over the real one, so the memory text changes at every tick;
#   subpixel  busy, with subpixel smoothing in the X server's resources;
#   scaled    busy, with the gauge at QT_SCALE_FACTOR=1.5.
#
#   bench/instructions/run.sh [gauge binary] [seconds] [states]
#
# The gauge defaults to build/release/bin/kalupa, the seconds measured per
# state to 20 (about 2000 ticks), the states to "quiet busy subpixel scaled"
# (all but quiet need root). A state takes about a minute. A budget that is
# over is reported, not failed.
# What the script sources, shellcheck finds from its own folder.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"
source "$here/../lib/moving_meminfo.sh"
source "$here/../lib/gauge.sh"
source "$here/../lib/clean_up.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-20}"
states="${3:-quiet busy subpixel scaled}"
warmUp=3
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || [ "$seconds" -eq 0 ]; then
  echo "usage: $0 [gauge binary] [seconds] [states]" >&2
  exit 2
fi
gauge="$(kalupa_bench_gauge "$gauge")" || exit 2

if [ -z "${KALUPA_BENCH_INNER:-}" ]; then
  kalupa_install_packages gcc libxcb1-dev libxcb-res0-dev linux-perf strace util-linux valgrind \
    "${KALUPA_DISPLAY_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}"
fi

work="$(mktemp -d)"
kalupa_bench_clean_up_at_exit "$work"
summary="${KALUPA_BENCH_SUMMARY:-$work/summary}"

cc -O2 -Wall -Wextra -o "$work/tick_calls" "$here/../side_by_side/tick_calls.c" -lxcb -lxcb-res

# The instructions of a callgrind dump, all threads summed.
instructionsOf() {
  awk '$1 == "summary:" || $1 == "totals:" { print $2; exit }' "$1"
}
# The calls to clock_nanosleep in a callgrind dump, from any function but
# the C library's own sleeps (nanosleep goes through it).
sleepsOf() {
  awk '
    # Names are given once with their number, "(12) name", and then by the
    # number alone.
    function name(text,    id) {
      if (match(text, /^\([0-9]+\)/)) {
        id = substr(text, 2, RLENGTH - 2)
        text = substr(text, RLENGTH + 1)
        sub(/^ /, "", text)
        if (text != "") names[id] = text
        return names[id]
      }
      return text
    }
    /^fn=/ { caller = name(substr($0, 4)); next }
    /^cfn=/ { callee = name(substr($0, 5)); next }
    /^calls=/ {
      split(substr($0, 7), f, " ")
      if (callee ~ /clock_nanosleep/ && caller !~ /nanosleep/) sleeps += f[1]
    }
    END { print sleeps + 0 }' "$1"
}
# The bytes a strace log shows written to UNIX sockets between two times
# (seconds since the epoch), and the ticks (clock_nanosleep calls) there.
# (A call another thread's call interrupts in the log ends on a line of its
# own, "<... writev resumed>", which names no descriptor.)
socketBytesOf() {
  awk -v from="$2" -v to="$3" '
    $3 ~ /^<\.\.\./ { if (pending[$1] && / = [0-9]+$/) bytes += $NF; pending[$1] = 0; next }
    $2 < from || $2 >= to || !/<UNIX-STREAM:/ { next }
    /<unfinished \.\.\.>$/ { pending[$1] = 1; next }
    / = [0-9]+$/ { bytes += $NF }
    END { print bytes + 0 }' "$1"
}
ticksOf() {
  awk -v from="$2" -v to="$3" '$2 >= from && $2 < to && $3 ~ /^clock_nanosleep\(/ { ++ticks } END { print ticks + 0 }' \
    "$1"
}
now() { date +%s.%N; }
# A perf stat -x, figure by its event's name.
perfFigure() {
  awk -F, -v event="$2" '$3 == event { print $1 }' "$1"
}

measureState() {
  local state="$1"
  mkdir -p "$work/home" "$work/runtime"
  chmod 700 "$work/runtime"
  rm -rf "${work:?}/$state"
  mkdir -p "$work/$state/counted" "$work/$state/native"
  kalupa_copy_gauge "$gauge" "$work/$state/counted"
  kalupa_copy_gauge "$gauge" "$work/$state/native"

  kalupa_start_xvfb 1024x768x24
  if [ "$state" = subpixel ]; then
    printf 'Xft.rgba: rgb\nXft.antialias: true\n' | DISPLAY="$KALUPA_XVFB_DISPLAY" xrdb -merge
  fi
  local -a desktop=()
  if [ "$state" = subpixel ]; then desktop=(XDG_CURRENT_DESKTOP=GNOME); fi
  if [ "$state" = scaled ]; then desktop=(QT_SCALE_FACTOR=1.5); fi
  runClean() { kalupa_run_clean "$work" "$@"; }

  local out="$work/$state"
  local -a callgrind=(valgrind --tool=callgrind --instr-atstart=no --vgdb-prefix="$out/vgdb")
  # Each runs in a subshell that execs it, so $! is the process itself (for
  # strace, the tracer; its child is the program).
  (runClean "$out/counted" "${desktop[@]}" "${callgrind[@]}" --callgrind-out-file="$out/gauge.cg" \
    "./$(basename "$gauge")") >"$out/gauge-counted.log" 2>&1 &
  local countedGauge=$!
  kalupa_bench_started $!
  (runClean "$work" "${callgrind[@]}" --callgrind-out-file="$out/calls.cg" "$work/tick_calls") \
    >"$out/calls-counted.log" 2>&1 &
  local countedCalls=$!
  kalupa_bench_started $!
  # The lists of calls are strace's, with its commas.
  # shellcheck disable=SC2054
  local -a strace=(strace -f --seccomp-bpf -qq -ttt -e trace=write,writev,sendmsg,sendto,pwrite64,clock_nanosleep
    -e signal=none -yy -s 0)
  (runClean "$out/native" "${desktop[@]}" "${strace[@]}" -o "$out/gauge.strace" "./$(basename "$gauge")") \
    >"$out/gauge-native.log" 2>&1 &
  local tracedGauge=$!
  kalupa_bench_started $!
  (runClean "$work" "${strace[@]}" -o "$out/calls.strace" "$work/tick_calls") >"$out/calls-native.log" 2>&1 &
  local tracedCalls=$!
  kalupa_bench_started $!

  # Both gauges' windows up (the one under valgrind takes a while).
  for _ in $(seq 600); do
    [ "$(DISPLAY="$KALUPA_XVFB_DISPLAY" xdotool search --onlyvisible --classname '^kalupa$' 2>/dev/null | wc -l)" -ge 2 ] &&
      break
    sleep 0.2
  done
  sleep "$warmUp"
  local nativeGauge nativeCalls pid
  nativeGauge="$(pgrep -P "$tracedGauge" | head -n1)"
  nativeCalls="$(pgrep -P "$tracedCalls" | head -n1)"
  # The programs strace runs go first, and strace ends with them.
  kalupa_bench_started --first "$nativeGauge" "$nativeCalls"
  for pid in "$countedGauge" "$countedCalls" "$nativeGauge" "$nativeCalls"; do
    if [ -z "$pid" ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "State \"$state\": a measured process is not running; its output:" >&2
      cat "$out"/*.log >&2
      exit 1
    fi
  done

  local events=raw_syscalls:sys_enter,syscalls:sys_enter_clock_nanosleep
  callgrind_control --vgdb-prefix="$out/vgdb" -i on "$countedGauge" >/dev/null 2>&1
  callgrind_control --vgdb-prefix="$out/vgdb" -i on "$countedCalls" >/dev/null 2>&1
  local from to
  from="$(now)"
  perf stat -x, -o "$out/gauge.perf" -e "$events" -p "$nativeGauge" -- sleep "$seconds" 2>/dev/null &
  local perfGauge=$!
  perf stat -x, -o "$out/calls.perf" -e "$events" -p "$nativeCalls" -- sleep "$seconds" 2>/dev/null &
  local perfCalls=$!
  wait "$perfGauge" "$perfCalls" || true
  to="$(now)"
  callgrind_control --vgdb-prefix="$out/vgdb" -d "$countedGauge" >/dev/null 2>&1
  callgrind_control --vgdb-prefix="$out/vgdb" -d "$countedCalls" >/dev/null 2>&1
  kalupa_bench_stop
  local load
  load="$(cut -d' ' -f1-3 /proc/loadavg)"
  kalupa_stop_xvfb

  # callgrind_control's dump is the file numbered 1; the one written at the
  # end is the rest.
  local gaugeDump="$out/gauge.cg.1" callsDump="$out/calls.cg.1"
  if [ ! -s "$gaugeDump" ] || [ ! -s "$callsDump" ]; then
    echo "State \"$state\": callgrind wrote no dump; its output:" >&2
    cat "$out"/*-counted.log >&2
    exit 1
  fi
  if [ -n "${KALUPA_BENCH_KEEP:-}" ]; then cp "$gaugeDump" "$KALUPA_BENCH_KEEP/$state-gauge.cg"; fi
  if [ -n "${KALUPA_BENCH_KEEP:-}" ]; then cp "$callsDump" "$KALUPA_BENCH_KEEP/$state-calls.cg"; fi

  echo "State \"$state\": $seconds s measured after the window showed and $warmUp s more, load average $load:"
  awk -v state="$state" -v summary="$summary" \
    -v gi="$(instructionsOf "$gaugeDump")" -v gt="$(sleepsOf "$gaugeDump")" \
    -v ci="$(instructionsOf "$callsDump")" -v ct="$(sleepsOf "$callsDump")" \
    -v gs="$(perfFigure "$out/gauge.perf" raw_syscalls:sys_enter)" \
    -v gn="$(perfFigure "$out/gauge.perf" syscalls:sys_enter_clock_nanosleep)" \
    -v cs="$(perfFigure "$out/calls.perf" raw_syscalls:sys_enter)" \
    -v cn="$(perfFigure "$out/calls.perf" syscalls:sys_enter_clock_nanosleep)" \
    -v gb="$(socketBytesOf "$out/gauge.strace" "$from" "$to")" -v gw="$(ticksOf "$out/gauge.strace" "$from" "$to")" \
    -v cb="$(socketBytesOf "$out/calls.strace" "$from" "$to")" -v cw="$(ticksOf "$out/calls.strace" "$from" "$to")" '
    function per(total, ticks) { return ticks > 0 ? total / ticks : 0 }
    BEGIN {
      gaugeInstructions = per(gi, gt); callsInstructions = per(ci, ct)
      ratio = callsInstructions > 0 ? gaugeInstructions / callsInstructions : 0
      gaugeCalls = per(gs, gn); callsCalls = per(cs, cn)
      printf "  %-34s %14s %14s\n", "per tick (ticks counted)", "gauge", "tick_calls"
      printf "  %-34s %14.0f %14.0f   (%d and %d ticks)\n", "instructions, all threads, mean", gaugeInstructions,
        callsInstructions, gt, ct
      printf "  %-34s %14.2f %14.2f   (%d and %d ticks)\n", "system calls", gaugeCalls, callsCalls, gn, cn
      printf "  %-34s %14.1f %14.1f   (%d and %d ticks)\n", "bytes sent to the X server", per(gb, gw), per(cb, cw),
        gw, cw
      printf "budget (%s): instructions at most 1.40 x tick_calls'"'"' (aim 1.25)  %5.2f x  %s\n", state, ratio,
        ratio <= 1.4 ? (ratio <= 1.25 ? "PASS (at the aim)" : "PASS") : "OVER"
      # (Fewer is no fault: the budget is that drawing adds none.)
      printf "budget (%s): system calls per tick no more than tick_calls'"'"'  %5.2f against %.2f  %s\n", state,
        gaugeCalls, callsCalls, gaugeCalls <= callsCalls + 0.005 ? "PASS" : "OVER"
      printf "%-9s %9.0f %9.0f %7.2f %8.2f %8.2f %8.1f %8.1f\n", state, gaugeInstructions, callsInstructions, ratio,
        gaugeCalls, callsCalls, per(gb, gw), per(cb, cw) >> summary
    }'
  echo
}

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
      "$state" ;;
  *) echo "unknown state: $state" >&2; exit 2 ;;
  esac
done

if [ -s "$summary" ]; then
  echo "Per tick, $seconds s a state (budget: instructions at most 1.40 x tick_calls', aim 1.25; system calls equal):"
  printf "%-9s %9s %9s %7s %8s %8s %8s %8s\n" state "gauge" "calls" "ratio" "gauge sc" "calls sc" "gauge B" \
    "calls B"
  cat "$summary"
fi
