#!/usr/bin/env bash
# The gauge's memory over time on a private Xvfb with a window manager, next to
# its yardstick: an empty Qt 6 widgets window (empty_window.cpp, built here)
# shown on the same server. Every 10 s for a long run (default 600 s) it
# prints the gauge's private memory, Anonymous and Private_Dirty of
# /proc/<pid>/smaps_rollup (the heap, the stacks, what Qt and the X libraries
# allocate), and its resident memory (RSS), printed and not budgeted: most of
# it is the pages of Qt's shared libraries and the fonts, which every Qt
# program maps, which stay in the page cache and which dropping would only
# lower the figure. The right button's menu and then the About box are opened
# and closed once a minute (the first time after 20 s); the figures while each
# is open, and the peak Anonymous of each opening (sampled every 10 ms), are
# held against the budget: at most the yardstick's Anonymous and a mebibyte,
# and no growth after the first minute. Then a shorter run (default 30 s)
# under valgrind's leak checker. Prints figures; it is a benchmark and never
# fails on a figure.
#
#   bench/soak/run.sh [gauge binary] [seconds] [leak-check seconds (0: none)] [state]
#
# The state is busy (the default) or quiet. Busy runs everything in a private
# mount namespace where a moving copy of /proc/meminfo lies over the real one
# (bench/lib/moving_meminfo.sh), so the memory text changes at every tick, and
# needs root; quiet reads the real one.
# What the script sources, shellcheck finds from its own folder.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"
source "$here/../lib/moving_meminfo.sh"
source "$here/../lib/gauge.sh"
source "$here/../lib/clean_up.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-600}"
leakSeconds="${3:-30}"
state="${4:-busy}"
if ! [[ "$seconds" =~ ^[0-9]+$ ]] || ! [[ "$leakSeconds" =~ ^[0-9]+$ ]] || ! [[ "$state" =~ ^(busy|quiet)$ ]]; then
  echo "usage: $0 [gauge binary] [seconds] [leak-check seconds] [busy|quiet]" >&2
  exit 2
fi
gauge="$(kalupa_bench_gauge "$gauge")" || exit 2
kalupa_install_packages gcc g++ pkg-config qt6-base-dev util-linux valgrind "${KALUPA_DISPLAY_PACKAGES[@]}" \
  "${KALUPA_FONT_PACKAGES[@]}"

# The busy state runs this script again inside its namespace.
if [ "$state" = busy ] && [ -z "${KALUPA_BENCH_INNER:-}" ]; then
  kalupa_may_move_meminfo busy || exit 2
  kalupa_run_in_moving_meminfo busy "$here/run.sh" "$gauge" "$seconds" "$leakSeconds" busy
  exit $?
fi

work="$(mktemp -d)"
kalupa_bench_clean_up_at_exit "$work"
if [ -n "${KALUPA_BENCH_INNER:-}" ]; then kalupa_start_moving_meminfo "$work"; fi

mkdir -p "$work/program" "$work/runtime" "$work/home"
chmod 700 "$work/runtime"
cp "$gauge" "$work/program/"
# The yardstick as the gauge is built: optimised, against the same Qt.
# pkg-config's flags are words of their own.
# shellcheck disable=SC2046
g++ -std=c++17 -O2 -fPIC -o "$work/empty_window" "$here/empty_window.cpp" $(pkg-config --cflags --libs Qt6Widgets)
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
kalupa_bench_started $!

peakKib() { awk '/^VmHWM:/ { print $2 }' "/proc/$1/status"; }
# "rss anonymous private_dirty", in KiB, from smaps_rollup: the kernel walks
# the process's pages for it, so the figures are exact.
memoryOf() {
  awk '/^Rss:/ { rss = $2 } /^Anonymous:/ { anonymous = $2 } /^Private_Dirty:/ { dirty = $2 }
    END { print rss + 0, anonymous + 0, dirty + 0 }' "/proc/$1/smaps_rollup"
}
anonymousKib() { memoryOf "$1" | cut -d' ' -f2; }
describe() {
  local rss anonymous dirty
  read -r rss anonymous dirty <<<"$1"
  printf 'Anonymous %6d KiB, Private_Dirty %6d KiB, RSS %6d KiB' "$anonymous" "$dirty" "$rss"
}
mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
tool() { DISPLAY="$KALUPA_XVFB_DISPLAY" "$@"; }

# waitFor <what> <command...>: until the command succeeds, for at most 5 s.
waitFor() {
  local what="$1"
  shift
  for _ in $(seq 100); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  echo "  ($what did not happen)"
  return 1
}
visible() { tool xdotool search --onlyvisible "$@"; }
notVisible() { ! tool xdotool search --onlyvisible "$@"; }

# The gauge's Anonymous memory, every 10 ms, until the file $2 appears; then
# the highest figure.
samplePeak() {
  local pid="$1" stop="$2" peak=0 key value
  while [ ! -e "$stop" ]; do
    while read -r key value _; do
      if [ "$key" = Anonymous: ]; then
        if [ "$value" -gt "$peak" ]; then peak="$value"; fi
        break
      fi
    done <"/proc/$pid/smaps_rollup" || break
    sleep 0.01
  done
  echo "$peak"
}

# The menu by a right click on the gauge, About from it by its access key,
# then the box's OK by Return. Leaves the gauge's Anonymous memory while each
# was open (a moment after it showed, once drawn) in menuKib and aboutKib.
menuKib=0
aboutKib=0
openMenuAndAbout() {
  local gaugeWindow X Y WIDTH HEIGHT
  menuKib=0
  aboutKib=0
  gaugeWindow="$(visible --classname '^kalupa$' | head -n1)" || return 0
  eval "$(tool xdotool getwindowgeometry --shell "$gaugeWindow" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  tool xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  waitFor "the menu to open" test "$(visible --classname '^kalupa$' | wc -l)" -ge 2 || return 0
  sleep 0.3
  menuKib="$(anonymousKib "$gaugePid")"
  tool xdotool key a
  waitFor "the About box to open" visible --name '^About\.\.\.$' || return 0
  sleep 0.3
  aboutKib="$(anonymousKib "$gaugePid")"
  tool xdotool key Return
  waitFor "the About box to close" notVisible --name '^About\.\.\.$' || return 0
  # The point is what is left once they are gone: the pointer away from the
  # gauge and the edges, as a user leaves it.
  tool xdotool mousemove 512 384
}

# The yardstick, shown and settled, then gone before the gauge starts.
runClean "$work/empty_window" >"$work/yardstick.log" 2>&1 &
yardstickPid=$!
kalupa_bench_started "$yardstickPid"
waitFor "the empty window to show" visible --classname '^empty_window$' || true
sleep 2
yardstick="$(memoryOf "$yardstickPid")"
kill "$yardstickPid"; kalupa_bench_wait "$yardstickPid"
read -r _ yardstickAnonymous _ <<<"$yardstick"
budgetKib=$((yardstickAnonymous + 1024))
printf 'An empty Qt 6 widgets window, shown: %s\n' "$(describe "$yardstick")"

echo "The gauge ($state), every 10 s for $seconds s, the menu and the About box opened at 20 s and then once a" \
  "minute:"
runClean "$work/program/kalupa" >"$work/gauge.log" 2>&1 &
gaugePid=$!
kalupa_bench_started "$gaugePid"
waitFor "the gauge's window to show" visible --classname '^kalupa$' || true
sleep 1
fresh="$(memoryOf "$gaugePid")"
printf '  fresh   %s\n' "$(describe "$fresh")"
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
    opened="$(printf '  after the menu and the About box; Anonymous while open: menu %d, About %d, peak %d KiB' \
      "$menuKib" "$aboutKib" "$peak")"
  fi
  last="$(memoryOf "$gaugePid")"
  [ "$elapsed" -eq 60 ] && atMinute="$last"
  printf '  %4d s  %s%s\n' "$elapsed" "$(describe "$last")" "$opened"
done
runPeak="$(peakKib "$gaugePid")"
kill "$gaugePid"; kalupa_bench_wait "$gaugePid"
printf 'the yardstick'"'"'s Anonymous: %d KiB; the budget, with a mebibyte: %d KiB\n' "$yardstickAnonymous" "$budgetKib"
printf 'fresh: %s\n' "$(describe "$fresh")"
if [ "$openings" -gt 0 ]; then
  printf 'peak Anonymous with the menu and then the About box open: %d KiB, the highest of %d openings' \
    "$openPeak" "$openings"
  printf ' (budget %d KiB: %s)\n' "$budgetKib" "$([ "$openPeak" -le "$budgetKib" ] && echo PASS || echo OVER)"
fi
if [ -n "$last" ]; then
  read -r _ lastAnonymous _ <<<"$last"
  printf 'at the end: %s (budget %d KiB: %s)\n' "$(describe "$last")" "$budgetKib" \
    "$([ "$lastAnonymous" -le "$budgetKib" ] && echo PASS || echo OVER)"
fi
if [ -n "$atMinute" ]; then
  read -r _ minuteAnonymous _ <<<"$atMinute"
  growth=$((lastAnonymous - minuteAnonymous))
  # A few pages come and go with the heap's free lists; a leak of one menu's
  # worth a minute is ten times that within the run.
  printf 'Anonymous after the first minute: %d KiB, at the end: %d KiB, growth %d KiB (budget under 128 KiB: %s)\n' \
    "$minuteAnonymous" "$lastAnonymous" "$growth" "$([ "$growth" -lt 128 ] && echo PASS || echo OVER)"
fi
printf 'resident (RSS, printed, not budgeted): peak over the run %s MiB, at the end %s MiB\n' "$(mib "$runPeak")" \
  "$(mib "$(cut -d' ' -f1 <<<"$last")")"

[ "$leakSeconds" -gt 0 ] || exit 0
echo
echo "Leak check: $leakSeconds s under valgrind, then the session's end (SIGTERM)."
runClean valgrind --leak-check=full --errors-for-leak-kinds=definite --show-leak-kinds=definite \
  --log-file="$work/valgrind.log" "$work/program/kalupa" >"$work/gauge.log" 2>&1 &
gaugePid=$!
kalupa_bench_started "$gaugePid"
sleep "$leakSeconds"
kill -TERM "$gaugePid"; kalupa_bench_wait "$gaugePid"
grep -E 'definitely lost|indirectly lost|ERROR SUMMARY' "$work/valgrind.log" | sed 's/^==[0-9]*== /  /'
if grep -q 'definitely lost: 0 bytes' "$work/valgrind.log" || ! grep -q 'definitely lost' "$work/valgrind.log"; then
  echo "no definite leak"
else
  echo "definite leaks:"
  sed -n '/definitely lost in/,/^==[0-9]*== $/p' "$work/valgrind.log" | sed 's/^==[0-9]*== /  /' | head -60
fi
