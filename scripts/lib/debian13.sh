# shellcheck shell=bash
# The Debian 13 stage of scripts/test: a Debian 13 ("trixie") tree under
# build/debian13, made with debootstrap from the archive the machine's apt
# already uses, in which scripts/test runs again on a copy of the source, as
# on a Debian 13 machine. The tree is kept between runs (its packages too), and
# made anew when it is not sound. Sourced after common.sh, not run; the caller
# sets `set -euo pipefail`.

KALUPA_DEBIAN13_DIR="$KALUPA_ROOT/build/debian13"
KALUPA_DEBIAN13_TREE="$KALUPA_DEBIAN13_DIR/root"
# Where the copy of the source lives inside the tree.
KALUPA_DEBIAN13_SOURCE=/kalupa
# What making and entering the tree needs on the machine (scripts/test
# installs it).
# shellcheck disable=SC2034
KALUPA_DEBIAN13_PACKAGES=(debootstrap)

# The archive of the first Debian source the machine's apt names (deb822
# .sources files first, then sources.list), or Debian's own.
kalupa_debian_archive() {
  local archive
  archive="$(awk 'tolower($1) == "uris:" { print $2; exit }' /etc/apt/sources.list.d/*.sources 2>/dev/null || true)"
  if [ -z "$archive" ]; then
    archive="$(awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i !~ /^\[/) { print $i; exit } }' \
      /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null | head -n1 || true)"
  fi
  printf '%s\n' "${archive:-http://deb.debian.org/debian}"
}

# Whether anything is mounted at or below the folder: a tree in use is never
# removed.
kalupa_has_mounts_below() {
  awk -v folder="$1" '$5 == folder || index($5, folder "/") == 1 { found = 1 } END { exit !found }' \
    /proc/self/mountinfo
}

# A tree is sound when debootstrap finished it (the mark is written last),
# it is Debian 13, and its package database has nothing half-installed.
kalupa_debian13_tree_is_sound() {
  local tree="$1"
  [ -f "$tree/.kalupa-tree-complete" ] || return 1
  grep -q '^13' "$tree/etc/debian_version" 2>/dev/null || return 1
  [ -z "$(chroot "$tree" /usr/bin/dpkg --audit 2>&1)" ]
}

# Makes the tree, or keeps the one there when it is sound. A tree that
# debootstrap did not finish (a run cut short) is removed and made again.
kalupa_debian13_tree() {
  local tree="$KALUPA_DEBIAN13_TREE"
  if kalupa_debian13_tree_is_sound "$tree"; then
    echo "Using the Debian 13 tree $tree"
    return 0
  fi
  local folder
  for folder in "$tree" "$tree.new"; do
    if kalupa_has_mounts_below "$folder"; then
      echo "The Debian 13 tree $folder is in use (something is mounted in it); it is left as it is" >&2
      return 1
    fi
  done
  rm -rf -- "$tree" "$tree.new"
  mkdir -p "$KALUPA_DEBIAN13_DIR"
  local archive
  archive="$(kalupa_debian_archive)"
  echo "Making a Debian 13 tree in $tree from $archive"
  local log="$KALUPA_DEBIAN13_DIR/debootstrap.log"
  if ! debootstrap --variant=minbase --include=git,ca-certificates trixie "$tree.new" "$archive" >"$log" 2>&1; then
    echo "debootstrap could not make the Debian 13 tree; what it printed last:" >&2
    tail -n 20 "$log" >&2
    return 1
  fi
  touch "$tree.new/.kalupa-tree-complete"
  mv -- "$tree.new" "$tree"
}

# Copies the source as git knows it (tracked files and new ones that are not
# ignored, as they are now) into the tree, where the builds of the copy stay
# between runs; files gone from the source go from the copy too.
kalupa_debian13_copy_source() {
  local copy="$KALUPA_DEBIAN13_TREE$KALUPA_DEBIAN13_SOURCE"
  mkdir -p "$copy"
  find "$copy" -mindepth 1 -maxdepth 1 ! -name build -exec rm -rf -- {} +
  (
    cd "$KALUPA_ROOT" || exit
    git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' file; do if [ -e "$file" ]; then printf '%s\0' "$file"; fi; done |
      tar --null --no-recursion -T - -cf -
  ) | tar -C "$copy" -xf -
}

# Runs a command in the tree as root, with /proc, /sys, /dev and its shared
# memory mounted in a mount namespace of its own, so that nothing stays
# mounted when it ends, however it ends. The machine's name server is the
# tree's.
kalupa_in_debian13() {
  cp -- /etc/resolv.conf "$KALUPA_DEBIAN13_TREE/etc/resolv.conf"
  # The inner shell expands its own arguments.
  # shellcheck disable=SC2016
  unshare --mount --propagation private /bin/sh -euc '
    tree="$1"; shift
    mount -t proc proc "$tree/proc"
    mount --rbind /sys "$tree/sys"
    mount --bind /dev "$tree/dev"
    mount --bind /dev/pts "$tree/dev/pts"
    mount --bind /dev/shm "$tree/dev/shm"
    exec chroot "$tree" "$@"
  ' kalupa_in_debian13 "$KALUPA_DEBIAN13_TREE" "$@"
}

# The stage itself: the tree, the copy, and scripts/test inside it with the
# given stages, in a clean environment as on a new machine (no locale, no
# display, a home of its own).
kalupa_debian13_stage() {
  kalupa_debian13_tree
  kalupa_debian13_copy_source
  local home=/tmp/kalupa-home
  rm -rf -- "$KALUPA_DEBIAN13_TREE$home"
  mkdir -p "$KALUPA_DEBIAN13_TREE$home"
  kalupa_in_debian13 /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME="$home" \
    KALUPA_TEST_STAGES="$1" "$KALUPA_DEBIAN13_SOURCE/scripts/test"
}
