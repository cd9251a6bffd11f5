# shellcheck shell=bash
# Shared by scripts/build-windows and scripts/test: the Windows build, cross-
# compiled with mingw-w64, and a private Wine prefix under build/ to run it in.
# The prefix is never the user's ~/.wine. Sourced after common.sh, not run;
# the caller sets `set -euo pipefail`.

# What cross-building needs, and for the tests GoogleTest's sources, which
# come with libgtest-dev and libgmock-dev and are built for Windows with them.
# These lists and the toolchain are read by the scripts that source this file.
# shellcheck disable=SC2034
KALUPA_WINDOWS_BUILD_PACKAGES=(g++-mingw-w64-x86-64-posix cmake make)
# shellcheck disable=SC2034
KALUPA_WINDOWS_TEST_PACKAGES=(libgtest-dev libgmock-dev)
# What running the Windows build here needs: Wine, and the fonts it lacks for
# the menus and the layouts (Liberation Sans stands in for Arial).
# shellcheck disable=SC2034
KALUPA_WINE_PACKAGES=(wine wine64 fonts-ipafont-gothic fonts-liberation)

# shellcheck disable=SC2034
KALUPA_WINDOWS_TOOLCHAIN="$KALUPA_ROOT/cmake/mingw-w64-x86_64.cmake"

# Points every Wine call of this shell at prefix and quiets Wine: no debug
# channels, and no prompts to install Mono or Gecko, which the gauge needs
# neither of, nor menu entries for the prefix's programs.
#
# Wine turns Windows file names into Unix ones in the locale's character set;
# with no locale that is ASCII, and a name such as "日本.bmp" cannot be made.
# So Wine always runs in C.UTF-8, whatever the caller's locale: the tests
# also expect the Windows code page that locale gives (Windows-1252).
#
# Wine keeps the prefix's "My Documents" and the like beside the home's own
# folders and writes desktop entries into the home; its home here is a
# folder of the prefix, so a run leaves the user's home untouched.
kalupa_wine_environment() {
  export WINEPREFIX="$1"
  export WINEARCH=win64
  export WINEDEBUG=-all
  export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  unset WINESERVER WINELOADER
  export LC_ALL=C.UTF-8
  unset LANGUAGE
  export HOME="$1/home"
  export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share" XDG_CACHE_HOME="$HOME/.cache"
}

# Runs a Wine command (wine, wineserver) as every Wine program of the prefix
# runs: without TMPDIR. Debian's Wine keeps the wineserver's socket in a
# folder it makes under TMPDIR, or /tmp without one, and names in the
# prefix's file "wineserver" (unless /run/user/<uid> exists: then it uses
# that); Debian 13's Wine 10 hands the value it read from the environment to
# free(), so the server and every Wine program die ("free(): invalid
# pointer") wherever TMPDIR is set, whatever it names. So no Wine program of
# the scripts or the tests gets it, and all of them find the one server; the
# rest of a run keeps its own TMPDIR.
kalupa_wine() {
  env -u TMPDIR "$@"
}

# Makes a fresh prefix at the given folder (removing what a previous run left
# there), starts its wineserver in the foreground of a background job so that
# it can be ended by its own id, and boots the prefix once. Without a running
# server every Wine program started later waits seconds for the services'
# inherited output pipe, or hangs. Sets KALUPA_WINESERVER_PID; the caller ends
# it with kalupa_stop_wine. A step that fails says which it was and what Wine
# printed; the prefix is then made once more from the start, and if that fails
# too the function returns 1.
kalupa_start_wine() {
  local prefix="$1"
  case "$prefix" in
    "$KALUPA_ROOT"/build/*) ;;
    *) echo "A Wine prefix for the tests lives under $KALUPA_ROOT/build, not at $prefix" >&2; return 1 ;;
  esac
  kalupa_wine_environment "$prefix"
  if kalupa_make_wine_prefix "$prefix"; then return 0; fi
  echo "Making the Wine prefix $prefix once more" >&2
  kalupa_make_wine_prefix "$prefix"
}

kalupa_make_wine_prefix() {
  local prefix="$1"
  # A server left running in the old prefix would go on serving it after the
  # folder is made anew; it ends with the programs of that prefix first, and
  # the folder of its socket goes.
  if [ -d "$prefix" ]; then
    kalupa_wine wineserver -k >/dev/null 2>&1 || true
    kalupa_remove_wine_socket_folder "$prefix"
  fi
  rm -rf "$prefix"
  mkdir -p "$prefix" "$HOME"
  # What the server prints goes to a file of the prefix, shown if it fails.
  # It runs without TMPDIR as kalupa_wine runs a command, but started by env
  # itself, which becomes the server, so that the job's id is the server's.
  env -u TMPDIR wineserver -f -p >"$prefix/server.log" 2>&1 </dev/null &
  KALUPA_WINESERVER_PID=$!
  # Until the server holds its prefix's lock, the first Wine program would
  # start a server of its own, which ends a few seconds after its last
  # program, and this one would give way to it. (Where the lock cannot be
  # seen, the set-up goes on after a while, as long as the server runs.)
  for _ in $(seq 100); do
    if kalupa_holds_a_lock "$KALUPA_WINESERVER_PID"; then break; fi
    if ! kill -0 "$KALUPA_WINESERVER_PID" 2>/dev/null; then break; fi
    sleep 0.1
  done
  if ! kill -0 "$KALUPA_WINESERVER_PID" 2>/dev/null; then
    local status=0
    wait "$KALUPA_WINESERVER_PID" || status=$?
    printf 'The wineserver of %s did not start (status %s)\n' "$prefix" "$status" >&2
    kalupa_show_wineserver_output
    kalupa_stop_wine
    return 1
  fi
  # The menu and the message boxes are in Japanese; Wine's default user
  # interface font has no such characters, so it borrows them from IPA Gothic.
  # The layouts name Arial, which Windows has and Wine does not.
  if ! kalupa_wine_step wine wineboot --init ||
    ! kalupa_wine_step wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink' \
      /v Tahoma /t REG_MULTI_SZ /d 'ipag.ttf,IPAGothic' /f ||
    ! kalupa_wine_step wine reg add 'HKCU\Software\Wine\Fonts\Replacements' \
      /v Arial /t REG_SZ /d 'Liberation Sans' /f; then
    kalupa_stop_wine
    return 1
  fi
}

# Whether the process holds a POSIX lock: the wineserver takes its prefix's
# lock before it opens its socket.
kalupa_holds_a_lock() {
  awk -v pid="$1" '$2 == "POSIX" && $5 == pid { found = 1 } END { exit !found }' /proc/locks 2>/dev/null
}

# Runs one Wine command of the prefix's set-up with no input and its output
# in a file of the prefix (not a pipe: the services it starts would hold a
# pipe open); if it fails, shows the command and that output on stderr.
kalupa_wine_step() {
  local log="$WINEPREFIX/setup.log" status=0
  kalupa_wine "$@" >"$log" 2>&1 </dev/null || status=$?
  if [ "$status" -ne 0 ]; then
    printf 'Setting up the Wine prefix failed (status %s): %s\n' "$status" "$*" >&2
    cat "$log" >&2
    if ! kill -0 "${KALUPA_WINESERVER_PID:-}" 2>/dev/null; then
      echo "The wineserver of $WINEPREFIX has ended" >&2
      kalupa_show_wineserver_output
    fi
  fi
  return "$status"
}

# Shows on stderr what the prefix's wineserver printed.
kalupa_show_wineserver_output() {
  if [ -s "$WINEPREFIX/server.log" ]; then
    echo "It printed:" >&2
    cat "$WINEPREFIX/server.log" >&2
  else
    echo "It printed nothing." >&2
  fi
}

kalupa_stop_wine() {
  if [ -n "${KALUPA_WINESERVER_PID:-}" ]; then
    # The server ends the programs of its own prefix, then itself; a program
    # left without its server would linger.
    kalupa_wine wineserver -k >/dev/null 2>&1 || true
    kill "$KALUPA_WINESERVER_PID" 2>/dev/null || true
    wait "$KALUPA_WINESERVER_PID" 2>/dev/null || true
    KALUPA_WINESERVER_PID=
    kalupa_remove_wine_socket_folder "$WINEPREFIX"
  fi
}

# Removes the folder under /tmp where the prefix's ended server kept its
# socket: the server leaves it, with its lock file, behind. Only a folder of
# the name Debian's Wine gives it, named by the prefix, and this user's.
kalupa_remove_wine_socket_folder() {
  local name
  name="$(head -n 1 "$1/wineserver" 2>/dev/null)" || return 0
  if [[ "$name" =~ ^wine-[A-Za-z0-9]{6}$ ]] && [ -d "/tmp/$name" ] && [ -O "/tmp/$name" ]; then
    rm -rf -- "/tmp/$name"
  fi
}
