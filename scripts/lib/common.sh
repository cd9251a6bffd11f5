# shellcheck shell=bash
# Shared by the scripts and the benchmarks: the Debian packages the project
# needs, how to install the missing ones, the Release build, and a private X
# server. Sourced, not run; the caller sets `set -euo pipefail`.

KALUPA_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"

# What building the program needs.
KALUPA_BUILD_PACKAGES=(g++ cmake pkg-config make qt6-base-dev libxcb-randr0-dev libxcb-res0-dev)
# What the program needs to look right: the layouts' Arial (Liberation Sans is
# its metric twin) and the Japanese menu texts.
KALUPA_FONT_PACKAGES=(fonts-liberation fonts-ipafont-gothic)
# A private X server with a window manager, and the tools that drive it and
# take its pictures.
KALUPA_DISPLAY_PACKAGES=(xvfb openbox xdotool x11-apps x11-utils x11-xserver-utils imagemagick)
# Headless Wayland compositors with their XWayland, for the tests of the
# pointer they report, and what the tests' small Wayland clients and the
# remote-desktop driver are built and run with.
KALUPA_WAYLAND_PACKAGES=(
  kwin-wayland gnome-shell xwayland
  libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols python3-dbus
)
# What the tests drive the desktop with beside the display: the window
# manager's requests, a terminal to type into, and a session manager with a
# small client of the session protocol.
KALUPA_DESKTOP_TEST_PACKAGES=(wmctrl xterm x11-session-utils libsm-dev)
# The window managers the gauge is tested under, besides openbox (the same
# names in Debian 12 and 13); Marco reads the mouse settings of MATE's daemon,
# and KWin frames no window without a decoration, Breeze's its default.
KALUPA_WINDOW_MANAGER_PACKAGES=(
  xfwm4 fluxbox icewm i3-wm fvwm metacity marco mate-settings-daemon-common kwin-x11 kwin-style-breeze mutter
)
# Everything a build, the tests and a headless run need.
KALUPA_PACKAGES=(
  "${KALUPA_BUILD_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}" "${KALUPA_DISPLAY_PACKAGES[@]}"
  "${KALUPA_WAYLAND_PACKAGES[@]}" "${KALUPA_DESKTOP_TEST_PACKAGES[@]}" "${KALUPA_WINDOW_MANAGER_PACKAGES[@]}"
  libgtest-dev libgmock-dev libbenchmark-dev
  dbus python3 python3-dbusmock
  # The check of every shell script of the tree.
  shellcheck
  # The profile files' tests build a Japanese EUC-JP locale of their own
  # from its sources with localedef.
  locales
)

# The Release program of scripts/run, scripts/install and scripts/screenshot.
KALUPA_RELEASE_DIR="$KALUPA_ROOT/build/release"

kalupa_missing_packages() {
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}\n' "$package" 2>/dev/null | grep -q ' installed$'; then
      printf '%s\n' "$package"
    fi
  done
}

# Installs whichever of the given packages (default: KALUPA_PACKAGES) are not
# there yet. The package lists are refreshed only when something is missing,
# so a ready machine starts without touching the network.
kalupa_install_packages() {
  local -a wanted=("$@")
  if [ ${#wanted[@]} -eq 0 ]; then wanted=("${KALUPA_PACKAGES[@]}"); fi
  local -a missing
  mapfile -t missing < <(kalupa_missing_packages "${wanted[@]}")
  if [ ${#missing[@]} -eq 0 ]; then return 0; fi

  local -a asRoot=()
  if [ "$(id -u)" -ne 0 ]; then
    if ! command -v sudo >/dev/null 2>&1; then
      {
        echo "These packages are missing: ${missing[*]}"
        echo "There is no sudo to install them with; as root, run:"
        echo "  apt-get update && apt-get install --no-install-recommends ${missing[*]}"
      } >&2
      return 1
    fi
    asRoot=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
  "${asRoot[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "${missing[@]}"
}

kalupa_jobs() {
  nproc 2>/dev/null || echo 2
}

# Installs what the build needs and builds the program and its skins, without
# the tests, into KALUPA_RELEASE_DIR. Arguments go to CMake's configure step
# and stay in the build folder's cache.
kalupa_build_release() {
  kalupa_install_packages "${KALUPA_BUILD_PACKAGES[@]}" "${KALUPA_FONT_PACKAGES[@]}"
  cmake -S "$KALUPA_ROOT" -B "$KALUPA_RELEASE_DIR" -DCMAKE_BUILD_TYPE=Release -DKALUPA_TESTS=OFF "$@"
  # Only the program and the skins it shows; the benchmarks have targets of
  # their own there.
  cmake --build "$KALUPA_RELEASE_DIR" -j "$(kalupa_jobs)" --target kalupa kalupa_skins
}

# Starts a private Xvfb (scripts/lib/xvfb) on a display number it picks itself,
# so it never collides with a desktop or another test run. Sets
# KALUPA_XVFB_PID and KALUPA_XVFB_DISPLAY (":N"). The caller stops it with
# kalupa_stop_xvfb.
kalupa_start_xvfb() {
  local geometry="${1:-1024x768x24}"
  local numberFile
  numberFile="$(mktemp)"
  "$KALUPA_ROOT/scripts/lib/xvfb" 3 "$geometry" 3>"$numberFile" >/dev/null 2>&1 &
  KALUPA_XVFB_PID=$!
  for _ in $(seq 100); do
    if grep -q '^[0-9][0-9]*$' "$numberFile" 2>/dev/null; then break; fi
    if ! kill -0 "$KALUPA_XVFB_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  local number
  number="$(head -n1 "$numberFile" 2>/dev/null || true)"
  rm -f "$numberFile"
  if ! [[ "$number" =~ ^[0-9]+$ ]]; then
    echo "Xvfb did not start" >&2
    kalupa_stop_xvfb
    return 1
  fi
  # The callers read it.
  # shellcheck disable=SC2034
  KALUPA_XVFB_DISPLAY=":$number"
}

kalupa_stop_xvfb() {
  if [ -n "${KALUPA_XVFB_PID:-}" ]; then
    kill "$KALUPA_XVFB_PID" 2>/dev/null || true
    wait "$KALUPA_XVFB_PID" 2>/dev/null || true
    KALUPA_XVFB_PID=
  fi
}
