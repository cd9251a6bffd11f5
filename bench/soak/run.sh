#!/usr/bin/env bash
# The gauge over time on a private Xvfb: its resident memory sampled every
# 10 s for a long run (default 600 s), the growth after the first minute, and
# a shorter run (default 30 s) under valgrind's leak checker. Prints figures;
# it is a benchmark and never fails on a figure.
#
#   bench/soak/run.sh [gauge binary] [seconds] [leak-check seconds]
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
cleanUp() {
  if [ -n "$gaugePid" ]; then kill "$gaugePid" 2>/dev/null || true; wait "$gaugePid" 2>/dev/null || true; fi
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

rssKib() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

echo "Resident memory of the gauge, every 10 s for $seconds s:"
runClean "$work/program/kalupa" >"$work/gauge.log" 2>&1 &
gaugePid=$!
sleep 1
atMinute=
last=
for ((elapsed = 10; elapsed <= seconds; elapsed += 10)); do
  sleep 10
  if ! kill -0 "$gaugePid" 2>/dev/null; then
    echo "the gauge ended early:"; cat "$work/gauge.log"; exit 1
  fi
  last="$(rssKib "$gaugePid")"
  [ "$elapsed" -eq 60 ] && atMinute="$last"
  printf '  %4d s  %6d KiB\n' "$elapsed" "$last"
done
kill "$gaugePid"; wait "$gaugePid" 2>/dev/null || true
gaugePid=
if [ -n "$atMinute" ]; then
  growth=$((last - atMinute))
  verdict=PASS
  [ "$growth" -ge 1024 ] && verdict=OVER
  printf 'after the first minute: %d KiB, at the end: %d KiB, growth %d KiB (budget under 1024 KiB: %s)\n' \
    "$atMinute" "$last" "$growth" "$verdict"
  printf 'resident memory at the end: %s MiB (budget 30 MiB: %s)\n' "$(awk -v k="$last" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$([ "$last" -le 30720 ] && echo PASS || echo OVER)"
fi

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
