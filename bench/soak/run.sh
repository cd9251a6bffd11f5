#!/usr/bin/env bash
# The gauge over time on a private Xvfb with a window manager: its resident
# memory sampled every 10 s for a long run (default 600 s), with the right
# button's menu and the About box opened and closed once a minute (the first
# time after 20 s), what it is while they are open and its peak then, the
# peak over the run and the growth after the first minute; then a shorter run
# (default 30 s) under valgrind's leak checker. Prints figures; it is a
# benchmark and never fails on a figure.
#
#   bench/soak/run.sh [gauge binary] [seconds] [leak-check seconds (0: none)] [state]
#
# The state is busy (the default) or quiet. Busy runs everything in a private
# mount namespace where a moving copy of /proc/meminfo lies over the real one
# (bench/lib/moving_meminfo.sh), so the memory text changes at every tick, and
# needs root; quiet reads the real one.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"
source "$here/../lib/moving_meminfo.sh"
source "$here/../lib/gauge.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-600}"
leakSeconds="${3:-30}"
state="${4:-busy}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ! [[ "$leakSeconds" =~ ^[0-9]+$ ]] || ! [[ "$state" =~ ^(busy|quiet)$ ]]; then
  echo "usage: $0 [gauge binary] [seconds] [leak-check seconds] [busy|quiet]" >&2
  exit 2
fi
gauge="$(kalupa_bench_gauge "$gauge")" || exit 2
kalupa_install_packages gcc util-linux valgrind "${KALUPA_DISPLAY_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}"

# The busy state runs this script again inside its namespace.
if [ "$state" = busy ] && [ -z "${KALUPA_BENCH_INNER:-}" ]; then
  kalupa_may_move_meminfo busy || exit 2
  kalupa_run_in_moving_meminfo busy "$here/run.sh" "$gauge" "$seconds" "$leakSeconds" busy
  exit $?
fi

work="$(mktemp -d)"
gaugePid=
windowManagerPid=
cleanUp() {
  if [ -n "$gaugePid" ]; then kill "$gaugePid" 2>/dev/null || true; wait "$gaugePid" 2>/dev/null || true; fi
  if [ -n "$windowManagerPid" ]; then
    kill "$windowManagerPid" 2>/dev/null || true
    wait "$windowManagerPid" 2>/dev/null || true
  fi
  kalupa_stop_xvfb
  kalupa_stop_moving_meminfo
  rm -rf "$work"
}
trap cleanUp EXIT
if [ -n "${KALUPA_BENCH_INNER:-}" ]; then kalupa_start_moving_meminfo "$work"; fi

mkdir -p "$work/program" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
cp "$gauge" "$work/program/"
kalupa_start_xvfb 1024x768x24

# Run in the background, the function's subshell becomes the program itself,
# so $! is the gauge's own process.
runClean() {
  exec env -i PATH=/usr/bin:/bin DISPLAY="$KALUPA_XVFB_DISPLAY" HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime" \
    LANG=C.UTF-8 DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent "$@"
}
# The About box is a window of its own: a window manager gives it the focus
# that its OK button's Return needs.
(runClean openbox --config-file /dev/null) >"$work/openbox.log" 2>&1 &
windowManagerPid=$!

rssKib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }
peakKib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# What of the resident memory is the heap and other anonymous memory, and what
# is pages of files (the program, its libraries, fonts).
residentParts() {
  awk '/^Rss:/ { rss = $2 } /^Anonymous:/ { anonymous = $2 }
    END { printf "anonymous %d KiB, files %d KiB", anonymous, rss - anonymous }' "/proc/$1/smaps_rollup"
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
verdict() { [ "$1" -le 30720 ] && echo PASS || echo OVER; }
tool() { DISPLAY="$KALUPA_XVFB_DISPLAY" "$@"; }

# waitFor <what> <command...>: until the command succeeds, for at most 5 s.
waitFor() {
  local what="$1"
  shift
  local tries
  for tries in $(seq 100); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  echo "  ($what did not happen)"
  return 1
}
visible() { tool xdotool search --onlyvisible "$@"; }
notVisible() { ! tool xdotool search --onlyvisible "$@"; }

# What the gauge has resident, every 10 ms, until the file $2 appears; then
# the highest figure. The kernel's own peak (VmHWM) comes from counters that
# lag behind by up to a few hundred kilobytes per CPU, so it can miss a short
# peak by more than a megabyte; VmRSS is counted exactly.
samplePeak() {
  local pid="$1" stop="$2" peak=0 key value unit
  while [ ! -e "$stop" ]; do
    while read -r key value unit; do
      if [ "$key" = VmRSS: ]; then
        if [ "$value" -gt "$peak" ]; then peak="$value"; fi
        break
      fi
    done <"/proc/$pid/status" || break
    sleep 0.01
  done
  echo "$peak"
}

# The menu by a right click on the gauge, About from it by its access key,
# then the box's OK by Return. Leaves what the gauge had resident while each
# was open (a moment after it showed, once drawn) in menuKib and aboutKib.
menuKib=0
aboutKib=0
openMenuAndAbout() {
  local gaugeWindow x y width height
  menuKib=0
  aboutKib=0
  gaugeWindow="$(visible --classname '^kalupa$' | head -n1)" || return 0
  eval "$(tool xdotool getwindowgeometry --shell "$gaugeWindow" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  tool xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  waitFor "the menu to open" test "$(visible --classname '^kalupa$' | wc -l)" -ge 2 || return 0
  sleep 0.3
  menuKib="$(rssKib "$gaugePid")"
  tool xdotool key a
  waitFor "the About box to open" visible --name '^About\.\.\.$' || return 0
  sleep 0.3
  aboutKib="$(rssKib "$gaugePid")"
  tool xdotool key Return
  waitFor "the About box to close" notVisible --name '^About\.\.\.$' || return 0
  # The point is what is left once they are gone: the pointer away from the
  # gauge and the edges, as a user leaves it.
  tool xdotool mousemove 512 384
}

echo "Resident memory of the gauge ($state), every 10 s for $seconds s, the menu and the About box opened at 20 s" \
  "and then once a minute:"
runClean "$work/program/kalupa" >"$work/gauge.log" 2>&1 &
gaugePid=$!
waitFor "the gauge's window to show" visible --classname '^kalupa$' || true
sleep 1
fresh="$(rssKib "$gaugePid")"
printf '  fresh    %6d KiB  (%s)\n' "$fresh" "$(residentParts "$gaugePid")"
atMinute=
last=
openings=0
openPeak=0
for ((elapsed = 10; elapsed <= seconds; elapsed += 10)); do
  sleep 10
  if ! kill -0 "$gaugePid" 2>/dev/null; then
    echo "the gauge ended early:"; cat "$work/gauge.log"; exit 1
  fi
  opened=
  if [ $(((elapsed - 20) % 60)) -eq 0 ]; then
    samplePeak "$gaugePid" "$work/opened" >"$work/peak" &
    sampler=$!
    openMenuAndAbout
    # Once the menu's step of giving memory back has run.
    sleep 1
    touch "$work/opened"
    wait "$sampler" || true
    rm -f "$work/opened"
    peak="$(cat "$work/peak")"
    openings=$((openings + 1))
    if [ "$peak" -gt "$openPeak" ]; then openPeak="$peak"; fi
    opened="$(printf '  after the menu and the About box; while open: menu %d, About %d, peak %d KiB' \
      "$menuKib" "$aboutKib" "$peak")"
  fi
  last="$(rssKib "$gaugePid")"
  [ "$elapsed" -eq 60 ] && atMinute="$last"
  printf '  %4d s  %6d KiB%s\n' "$elapsed" "$last" "$opened"
done
# The kernel's peak covers the start; the openings' sampled one may be higher.
runPeak="$(peakKib "$gaugePid")"
if [ "$openPeak" -gt "$runPeak" ]; then runPeak="$openPeak"; fi
printf '  end      %6d KiB  (%s)\n' "$last" "$(residentParts "$gaugePid")"
kill "$gaugePid"; wait "$gaugePid" 2>/dev/null || true
gaugePid=
printf 'fresh: %s MiB\n' "$(mib "$fresh")"
printf 'peak resident memory over the run: %s MiB (budget 30 MiB at all times: %s)\n' "$(mib "$runPeak")" \
  "$(verdict "$runPeak")"
if [ "$openings" -gt 0 ]; then
  printf 'peak while the menu or the About box was open: %s MiB (%d KiB), the highest of %d openings\n' \
    "$(mib "$openPeak")" "$openPeak" "$openings"
fi
if [ -n "$last" ]; then
  printf 'resident memory at the end: %s MiB (budget 30 MiB: %s)\n' "$(mib "$last")" "$(verdict "$last")"
fi
if [ -n "$atMinute" ]; then
  growth=$((last - atMinute))
  printf 'after the first minute: %d KiB, at the end: %d KiB, growth %d KiB (budget under 1024 KiB: %s)\n' \
    "$atMinute" "$last" "$growth" "$([ "$growth" -lt 1024 ] && echo PASS || echo OVER)"
fi

[ "$leakSeconds" -gt 0 ] || exit 0
echo
echo "Leak check: $leakSeconds s under valgrind, then the session's end (SIGTERM)."
runClean valgrind --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
  --log-file="$work/valgrind.log" "$work/program/kalupa" >"$work/gauge.log" 2>&1 &
gaugePid=$!
sleep "$leakSeconds"
kill -TERM "$gaugePid"; wait "$gaugePid" 2>/dev/null || true
gaugePid=
grep -E 'definitely lost|indirectly lost|ERROR SUMMARY' "$work/valgrind.log" | sed 's/^==[0-9]*== /  /'
if grep -q 'definitely lost: 0 bytes' "$work/valgrind.log" || ! grep -q 'definitely lost' "$work/valgrind.log"; then
  echo "no definite leak"
else
  echo "definite leaks:"
  sed -n '/definitely lost in/,/^==[0-9]*== $/p' "$work/valgrind.log" | sed 's/^==[0-9]*== /  /' | head -60
fi
