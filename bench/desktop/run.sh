#!/usr/bin/env bash
# The desktop's cost of the shown gauge (run.py says what is measured), in
# the busy state: in a private mount namespace, a copy of /proc/meminfo
# rewritten every 2 ms lies over the real one (bench/lib/moving_meminfo.sh),
# so the gauge's memory text changes at every tick. Needs root.
#
#   bench/desktop/run.sh [gauge binary] [seconds] [desktops]
#
# The gauge defaults to build/release/bin/kalupa, the seconds to 10, the
# desktops to "kwin gnome xfwm4". Prints figures; it never fails on one.
# What the script sources, shellcheck finds from its own folder.
# shellcheck source-path=SCRIPTDIR
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
source "$here/../../scripts/lib/common.sh"
source "$here/../lib/moving_meminfo.sh"
source "$here/../lib/gauge.sh"
source "$here/../lib/clean_up.sh"

gauge="${1:-$KALUPA_RELEASE_DIR/bin/kalupa}"
seconds="${2:-10}"
desktops="${3:-kwin gnome xfwm4}"
gauge="$(kalupa_bench_gauge "$gauge")" || exit 2

if [ -z "${KALUPA_BENCH_INNER:-}" ]; then
  kalupa_install_packages gcc libxcb1-dev util-linux xfwm4 xdotool python3-dbus "${KALUPA_WAYLAND_PACKAGES[@]}" \
    "${KALUPA_DISPLAY_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}"
  kalupa_may_move_meminfo busy || exit 2
  exec env KALUPA_BENCH_INNER=busy unshare -m --propagation private -- "$0" "$gauge" "$seconds" "$desktops"
fi

work="$(mktemp -d)"
kalupa_bench_clean_up_at_exit "$work"
cc -O2 -Wall -Wextra -o "$work/changing_window" "$here/changing_window.c" -lxcb
kalupa_start_moving_meminfo "$work"
/usr/bin/python3 -B "$here/run.py" --binary "$gauge" --yardstick "$work/changing_window" --seconds "$seconds" \
  --desktops "$desktops"
