#!/usr/bin/env bash
# The gauge over time on a private Xvfb with a window manager: its resident
# memory sampled every 10 s for a long run (default 600 s), with the right
# button's menu and the About box opened and closed once a minute (the first
# time after 20 s), its peak and the growth after the first minute; then a
# shorter run (default 30 s) under valgrind's leak checker. Prints figures;
# it is a benchmark and never fails on a figure.
#
#   bench/soak/run.sh [gauge binary] [seconds] [leak-check seconds (0: none)]
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-600}"
leakSeconds="${3:-30}"
if [ ! -x "$gauge" ]; then
  echo "No gauge at $gauge: build it first (scripts/run) or name it." >&2
  exit 2
fi
kalupa_install_packages valgrind "${KALUPA_DISPLAY_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}"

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
  rm -rf "$work"
}
trap cleanUp EXIT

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

# The menu by a right click on the gauge, About from it by its access key,
# then the box's OK by Return.
openMenuAndAbout() {
  local gaugeWindow x y width height
  gaugeWindow="$(visible --classname '^kalupa$' | head -n1)" || return 0
  eval "$(tool xdotool getwindowgeometry --shell "$gaugeWindow" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  tool xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 3
  waitFor "the menu to open" test "$(visible --classname '^kalupa$' | wc -l)" -ge 2 || return 0
  tool xdotool key a
  waitFor "the About box to open" visible --name '^About\.\.\.$' || return 0
  tool xdotool key Return
  waitFor "the About box to close" notVisible --name '^About\.\.\.$' || return 0
  # The point is what is left once they are gone: the pointer away from the
  # gauge and the edges, as a user leaves it.
  tool xdotool mousemove 512 384
}

echo "Resident memory of the gauge, every 10 s for $seconds s, the menu and the About box opened at 20 s" \
  "and then once a minute:"
runClean "$work/program/kalupa" >"$work/gauge.log" 2>&1 &
gaugePid=$!
waitFor "the gauge's window to show" visible --classname '^kalupa$' || true
sleep 1
printf '  fresh    %6d KiB\n' "$(rssKib "$gaugePid")"
atMinute=
last=
for ((elapsed = 10; elapsed <= seconds; elapsed += 10)); do
  sleep 10
  if ! kill -0 "$gaugePid" 2>/dev/null; then
    echo "the gauge ended early:"; cat "$work/gauge.log"; exit 1
  fi
  opened=
  if [ $(((elapsed - 20) % 60)) -eq 0 ]; then
    openMenuAndAbout
    opened="  (after the menu and the About box)"
    sleep 1
  fi
  last="$(rssKib "$gaugePid")"
  [ "$elapsed" -eq 60 ] && atMinute="$last"
  printf '  %4d s  %6d KiB%s\n' "$elapsed" "$last" "$opened"
done
peak="$(peakKib "$gaugePid")"
kill "$gaugePid"; wait "$gaugePid" 2>/dev/null || true
gaugePid=
printf 'peak resident memory: %s MiB (budget 30 MiB at all times: %s)\n' \
  "$(awk -v k="$peak" 'BEGIN { printf "%.1f", k / 1024 }')" "$([ "$peak" -le 30720 ] && echo PASS || echo OVER)"
if [ -n "$atMinute" ]; then
  growth=$((last - atMinute))
  verdict=PASS
  [ "$growth" -ge 1024 ] && verdict=OVER
  printf 'after the first minute: %d KiB, at the end: %d KiB, growth %d KiB (budget under 1024 KiB: %s)\n' \
    "$atMinute" "$last" "$growth" "$verdict"
  printf 'resident memory at the end: %s MiB (budget 30 MiB: %s)\n' "$(awk -v k="$last" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$([ "$last" -le 30720 ] && echo PASS || echo OVER)"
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
