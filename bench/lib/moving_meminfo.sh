# shellcheck shell=bash
# The busy desktop of the benchmarks: in a private mount namespace, a copy of
# /proc/meminfo that bench/side_by_side/meminfo_writer.c rewrites every 2 ms
# with a moving MemAvailable is bind-mounted over the real one, so that the
# gauge's memory text changes at every tick. Sourced, not run; the caller sets
# `set -euo pipefail`. Needs root (the namespace and the mount) and gcc.
#
# A benchmark runs itself again inside the namespace:
#
#   if [ -z "${KALUPA_BENCH_INNER:-}" ]; then
#     kalupa_may_move_meminfo <state> && kalupa_run_in_moving_meminfo <state> "$0" args...
#   else
#     kalupa_start_moving_meminfo "$work"                 # inside: the copy goes over /proc/meminfo
#     ...
#     kalupa_stop_moving_meminfo                           # (kalupa_bench_clean_up does)
#   fi
#
# The inner run finds the state it was started for in KALUPA_BENCH_INNER.

KALUPA_BENCH_DIR="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KALUPA_MEMINFO_WRITER_PID=

# kalupa_may_move_meminfo <state>: whether this user can make the namespace;
# says so when not.
kalupa_may_move_meminfo() {
  if [ "$(id -u)" -ne 0 ]; then
    echo "The $1 state needs a private mount namespace: run as root (or under sudo)." >&2
    return 1
  fi
}

# kalupa_run_in_moving_meminfo <state> <command...>: the command in a private
# mount namespace, with KALUPA_BENCH_INNER set to the state.
kalupa_run_in_moving_meminfo() {
  local state="$1"
  shift
  KALUPA_BENCH_INNER="$state" unshare -m --propagation private -- "$@"
}

# kalupa_start_moving_meminfo <work folder>: builds the writer there, starts
# it on a copy there and, once the copy has its first text, mounts it over
# /proc/meminfo for this namespace.
kalupa_start_moving_meminfo() {
  local work="$1"
  cc -O2 -Wall -Wextra -o "$work/meminfo_writer" "$KALUPA_BENCH_DIR/side_by_side/meminfo_writer.c"
  local copy="$work/meminfo"
  "$work/meminfo_writer" "$copy" &
  KALUPA_MEMINFO_WRITER_PID=$!
  for _ in $(seq 100); do
    [ -s "$copy" ] && break
    sleep 0.01
  done
  if [ ! -s "$copy" ]; then
    echo "the moving copy of /proc/meminfo was not written" >&2
    return 1
  fi
  mount --bind "$copy" /proc/meminfo
}

kalupa_stop_moving_meminfo() {
  if [ -n "$KALUPA_MEMINFO_WRITER_PID" ]; then
    kill "$KALUPA_MEMINFO_WRITER_PID" 2>/dev/null || true
    wait "$KALUPA_MEMINFO_WRITER_PID" 2>/dev/null || true
    KALUPA_MEMINFO_WRITER_PID=
  fi
}
