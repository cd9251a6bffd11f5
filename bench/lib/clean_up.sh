# shellcheck shell=bash
# What every benchmark leaves behind, ended and removed however it ends: the
# processes it started and measured, its Wine server, its private Xvfb, the
# writer of its moving /proc/meminfo and its work folder. Sourced after
# scripts/lib/common.sh (and scripts/lib/windows.sh or moving_meminfo.sh where
# the benchmark uses them), not run; the caller sets `set -euo pipefail`.
#
#   work="$(mktemp -d)"
#   kalupa_bench_clean_up_at_exit "$work"
#   (some program) & kalupa_bench_started $!
#   ...
#   kalupa_bench_stop                       # between two measurements

# The processes the clean-up ends, in the order it ends them. A benchmark may
# read them by index (beside a list of its own of what each one is).
KALUPA_BENCH_PIDS=()
KALUPA_BENCH_WORK=

# kalupa_bench_started [--first] <pid...>: processes for the clean-up to end:
# ones this shell started, or ones it only found (a Wine program, a program
# strace runs), which it cannot wait for. With --first they go before the
# others, for a program that has to end before the one that runs it. An
# empty pid (a process that was looked for and not found) is left out.
kalupa_bench_started() {
  local first=
  if [ "${1:-}" = --first ]; then
    first=1
    shift
  fi
  local pid
  local -a found=()
  for pid in "$@"; do
    if [ -n "$pid" ]; then found+=("$pid"); fi
  done
  if [ -n "$first" ]; then
    KALUPA_BENCH_PIDS=("${found[@]}" "${KALUPA_BENCH_PIDS[@]}")
  else
    KALUPA_BENCH_PIDS+=("${found[@]}")
  fi
}

# kalupa_bench_stop: ends every process of KALUPA_BENCH_PIDS, all at once,
# then waits until each is gone (kalupa_bench_wait).
kalupa_bench_stop() {
  local pid
  for pid in "${KALUPA_BENCH_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
  kalupa_bench_wait
}

# kalupa_bench_wait [pid...]: waits, without ending any, until the named
# processes (all of KALUPA_BENCH_PIDS when none is named) are gone, and
# forgets them. A process this shell did not start is watched in /proc for
# at most 5 s, since `wait` knows only the shell's own children.
# (The benchmarks name the processes; here it is only called without.)
# shellcheck disable=SC2120
kalupa_bench_wait() {
  local pid
  local -a ended=("$@")
  if [ $# -eq 0 ]; then ended=("${KALUPA_BENCH_PIDS[@]}"); fi
  for pid in "${ended[@]}"; do
    wait "$pid" 2>/dev/null || true
    for _ in $(seq 50); do
      [ -d "/proc/$pid" ] || break
      sleep 0.1
    done
  done
  local -a kept=()
  if [ $# -gt 0 ]; then
    for pid in "${KALUPA_BENCH_PIDS[@]}"; do
      if [[ " ${ended[*]} " != *" $pid "* ]]; then kept+=("$pid"); fi
    done
  fi
  KALUPA_BENCH_PIDS=("${kept[@]}")
}

# The EXIT trap: the processes first, then what they ran on (the Wine server,
# the X server), the meminfo writer, and the work folder last.
kalupa_bench_clean_up() {
  kalupa_bench_stop
  if declare -F kalupa_stop_wine >/dev/null; then kalupa_stop_wine; fi
  kalupa_stop_xvfb
  if declare -F kalupa_stop_moving_meminfo >/dev/null; then kalupa_stop_moving_meminfo; fi
  if [ -n "$KALUPA_BENCH_WORK" ]; then rm -rf -- "$KALUPA_BENCH_WORK"; fi
}

# kalupa_bench_clean_up_at_exit <work folder>: the clean-up runs as this shell
# exits, and removes the folder.
kalupa_bench_clean_up_at_exit() {
  KALUPA_BENCH_WORK="$1"
  trap kalupa_bench_clean_up EXIT
}
