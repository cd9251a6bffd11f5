# shellcheck shell=bash
# The gauge as the benchmarks run it. Sourced, not run; the caller sets
# `set -euo pipefail`.

# kalupa_bench_gauge <path>: the gauge binary's absolute path; where there is
# none, says how to get one and fails.
kalupa_bench_gauge() {
  if [ ! -x "$1" ]; then
    echo "No gauge at $1: build it first (scripts/run) or name it." >&2
    return 2
  fi
  echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"
}

# kalupa_copy_gauge <gauge> <folder>: the binary and the skins beside it, into
# a throw-away folder to run it from (it keeps its settings beside itself).
kalupa_copy_gauge() {
  cp "$1" "$2/"
  find "$(dirname "$1")" -maxdepth 1 -type f \( -iname '*.bmp' -o -iname '*.jpg' -o -iname '*.gif' \
    -o -iname '*.dat' \) -exec cp {} "$2/" \;
}

# kalupa_run_clean <work> <folder> [NAME=value...] <command...>: becomes the
# command, run in folder with nothing of the real session: the benchmark's
# display, a throw-away home and runtime folder under work, and no way to
# reach the real session's buses. Run in a background subshell, $! is the
# command's own process.
kalupa_run_clean() {
  local work="$1" folder="$2"
  shift 2
  exec env -i -C "$folder" PATH=/usr/bin:/bin DISPLAY="$KALUPA_XVFB_DISPLAY" HOME="$work/home" \
    XDG_RUNTIME_DIR="$work/runtime" LANG=C.UTF-8 QT_QPA_PLATFORM=xcb \
    DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/no-session-bus" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/runtime/no-system-bus" \
    "$@"
}
