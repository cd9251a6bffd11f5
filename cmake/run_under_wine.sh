#!/bin/sh
# Runs one of the Windows build's test programs under Wine: the tests'
# emulator, given Wine's path and then the program's command line. Wine has
# been seen, once in some thousands of runs with two at a time on one server,
# to end at once with an error and without a word from itself or the
# program; such a start, which never reached the program, is made once more.
# A program that ran always says something (the test framework's lines), so
# a failure of its own is never run again. What it wrote is passed on when it
# has ended, its output and its errors each to their own stream. Wine runs
# without TMPDIR, as every Wine program of the tests does (kalupa_wine in
# scripts/lib/windows.sh says why); this script's own files stay in it.
wine="$1"
shift
said="$(mktemp -d)" || exit 1
trap 'rm -rf "$said"' EXIT
for attempt in 1 2; do
  env -u TMPDIR "$wine" "$@" >"$said/out" 2>"$said/err"
  status=$?
  if [ "$status" -eq 0 ] || [ -s "$said/out" ] || [ -s "$said/err" ] || [ "$attempt" -eq 2 ]; then break; fi
done
cat "$said/out"
cat "$said/err" >&2
exit "$status"
