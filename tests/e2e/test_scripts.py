"""Two steps of the scripts, each from the real scripts/lib with stand-ins
for the tools it drives.

The package step on a machine that lacks packages, as a user who is not root
and has no sudo: it names the missing packages and the command that installs
them, and ends without trying apt-get. Its stand-ins: dpkg-query that knows no
package, id that answers a user's number, and an apt-get that only notes that
it was called.

Making the tests' Wine prefix, where a step of it fails (the server's start
among them): the step is named with what Wine printed, and the prefix is
made once more from the start; a second failure ends it with status 1 and no
server left running. Its stand-ins: a wineserver that holds a lock until it
is told to end, or dies at its start as often as the test says, and a wine
whose wineboot fails as often as the test says. Both die wherever TMPDIR is
set, as Debian 13's Wine does, and the step runs with the TMPDIR of a run of
scripts/test."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import harness

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
COMMON = os.path.join(SOURCE, "scripts", "lib", "common.sh")
WINDOWS = os.path.join(SOURCE, "scripts", "lib", "windows.sh")

# What Debian 13's Wine says as it dies.
BAD_FREE = "free(): invalid pointer"

# The stand-in wineserver: "-f -p" takes a lock on a file of the prefix (or,
# as Wine's does, ends with status 2 where another server holds it), notes its
# process and waits until it is ended, unless it is to die at its start;
# "-k" ends the one that holds the lock. Wherever TMPDIR is set it dies.
WINESERVER = """#!/usr/bin/env python3
import fcntl, os, signal, sys, time
if "TMPDIR" in os.environ:
    sys.exit("%(bad_free)s")
lock = os.path.join(os.environ["WINEPREFIX"], "stand-in.lock")
holder = os.path.join(os.environ["WINEPREFIX"], "stand-in.pid")
if "-k" in sys.argv:
    try:
        os.kill(int(open(holder).read()), signal.SIGTERM)
    except (OSError, ValueError):
        pass
    sys.exit(0)
left = int(open("%(failures)s").read())
if left > 0:
    open("%(failures)s", "w").write("%%d\\n" %% (left - 1))
    sys.exit("%(bad_free)s")
handle = open(lock, "w")
try:
    fcntl.lockf(handle, fcntl.LOCK_EX | fcntl.LOCK_NB)
except OSError:
    sys.exit(2)
open(holder, "w").write(str(os.getpid()))
open("%(servers)s", "a").write("%%d\\n" %% os.getpid())
while True:
    time.sleep(1)
"""

# The stand-in wine: notes each call; wineboot fails while failures are left.
# Wherever TMPDIR is set it dies.
WINE = """#!/bin/sh
if [ -n "${TMPDIR+set}" ]; then echo "%(bad_free)s" >&2; exit 134; fi
echo "$*" >> "%(calls)s"
if [ "$1" = wineboot ]; then
  left=$(cat "%(failures)s")
  if [ "$left" -gt 0 ]; then
    echo $((left - 1)) > "%(failures)s"
    echo "wineboot: the prefix could not be booted"
    exit 3
  fi
fi
exit 0
"""


def write_tool(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w", encoding="ascii") as script:
        script.write(text)
    os.chmod(path, stat.S_IRWXU)


class PackagesWithoutSudo(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kalupa-scripts-")
        self.addCleanup(shutil.rmtree, self.root, True)
        self.tools = os.path.join(self.root, "tools")
        os.mkdir(self.tools)
        self.apt_calls = os.path.join(self.root, "apt-get-called")
        self.tool("dpkg-query", "exit 1")
        self.tool("id", 'if [ "$1" = -u ]; then echo 1000; else echo "uid=1000(someone)"; fi')
        self.tool("apt-get", 'echo "$@" >> "%s"' % self.apt_calls)
        # What the step needs besides them; no sudo among them.
        for command in ("dirname", "grep"):
            os.symlink(shutil.which(command), os.path.join(self.tools, command))

    def tool(self, name, body):
        write_tool(self.tools, name, "#!/bin/sh\n%s\n" % body)

    def test_the_missing_packages_and_the_command_are_named(self):
        result = subprocess.run(["/bin/bash", "-c", 'set -euo pipefail; source "$1"; kalupa_install_packages xvfb locales',
                                 "bash", COMMON], env={"PATH": self.tools, "HOME": self.root},
                                capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(result.returncode, 1, result.stderr)
        self.assertEqual(result.stdout, "")
        self.assertIn("missing: xvfb locales", result.stderr)
        self.assertIn("apt-get install --no-install-recommends xvfb locales", result.stderr)
        self.assertNotIn("command not found", result.stderr)
        self.assertFalse(os.path.exists(self.apt_calls), "apt-get was not tried")

    def test_each_script_names_every_package_it_needs_at_once(self):
        """On a bare machine a user learns in one message what to install:
        scripts/test also the cross-compiler and Wine, scripts/run without a
        display also the private X server; scripts/build-windows builds no
        tests and wants no test library."""
        rows = (
            ("test", ("g++", "qt6-base-dev", "xvfb", "kwin-wayland", "libgtest-dev", "g++-mingw-w64-x86-64-posix",
                      "wine"), ()),
            ("run", ("g++", "qt6-base-dev", "fonts-liberation", "xvfb"), ("wine",)),
            ("build-windows", ("g++-mingw-w64-x86-64-posix",), ("libgtest-dev", "libgmock-dev")),
        )
        for script, named, unnamed in rows:
            with self.subTest(script=script):
                result = subprocess.run(["/bin/bash", os.path.join(SOURCE, "scripts", script)],
                                        env={"PATH": self.tools, "HOME": self.root}, capture_output=True, text=True,
                                        timeout=harness.DEFAULT_TIMEOUT)
                self.assertEqual(result.returncode, 1, result.stderr)
                lines = [line for line in result.stderr.splitlines() if line.startswith("These packages are missing: ")]
                self.assertEqual(len(lines), 1, result.stderr)
                missing = lines[0].split(": ", 1)[1].split()
                for package in named:
                    self.assertIn(package, missing)
                for package in unnamed:
                    self.assertNotIn(package, missing)
                self.assertFalse(os.path.exists(self.apt_calls), "apt-get was not tried")


class WinePrefixWhereAStepFails(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kalupa-wine-setup-")
        self.addCleanup(shutil.rmtree, self.root, True)
        # A prefix for the tests lives under the source tree's build/.
        self.prefix = os.path.join(SOURCE, "build", "wine-setup-test-%d" % os.getpid())
        self.addCleanup(shutil.rmtree, self.prefix, True)
        self.tools = os.path.join(self.root, "tools")
        os.mkdir(self.tools)
        self.calls = os.path.join(self.root, "wine-calls")
        self.failures = os.path.join(self.root, "wineboot-failures")
        self.server_failures = os.path.join(self.root, "server-failures")
        self.servers = os.path.join(self.root, "servers")
        # The run's own TMPDIR, as scripts/test has one.
        self.tmpdir = os.path.join(self.root, "tmp")
        os.mkdir(self.tmpdir)
        write_tool(self.tools, "wineserver", WINESERVER % {"servers": self.servers, "failures": self.server_failures,
                                                           "bad_free": BAD_FREE})
        write_tool(self.tools, "wine", WINE % {"calls": self.calls, "failures": self.failures, "bad_free": BAD_FREE})

    def start_wine(self, server_failures, failures):
        for path, count in ((self.server_failures, server_failures), (self.failures, failures)):
            with open(path, "w", encoding="ascii") as left:
                left.write("%d\n" % count)
        script = ('set -euo pipefail; source "$1"; source "$2"; status=0; kalupa_start_wine "$3" || status=$?; '
                  'echo "server:${KALUPA_WINESERVER_PID:-none}"; kalupa_stop_wine; exit "$status"')
        return subprocess.run(["/bin/bash", "-c", script, "bash", COMMON, WINDOWS, self.prefix],
                              env={"PATH": self.tools + ":/usr/bin:/bin", "HOME": self.root, "TMPDIR": self.tmpdir},
                              stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=harness.DEFAULT_TIMEOUT)

    def wine_calls(self):
        try:
            with open(self.calls, encoding="ascii") as calls:
                return [line.split()[0] for line in calls]
        except FileNotFoundError:
            return []

    def test_a_failed_step_is_named_and_the_prefix_made_once_more(self):
        # (server failures, wineboot failures, status, times the server was
        # named, times wineboot was, calls of wine)
        cases = ((0, 0, 0, 0, 0, ["wineboot", "reg", "reg"]),
                 (0, 1, 0, 0, 1, ["wineboot", "wineboot", "reg", "reg"]),
                 (0, 2, 1, 0, 2, ["wineboot", "wineboot"]),
                 (1, 0, 0, 1, 0, ["wineboot", "reg", "reg"]),
                 (2, 0, 1, 2, 0, []),
                 (1, 1, 1, 1, 1, ["wineboot"]))
        for server_failures, failures, status, server_named, named, calls in cases:
            with self.subTest(server_failures=server_failures, failures=failures):
                if os.path.exists(self.calls):
                    os.remove(self.calls)
                result = self.start_wine(server_failures, failures)
                self.assertEqual(result.returncode, status, result.stderr)
                self.assertEqual(result.stderr.count("did not start (status 1)"), server_named, result.stderr)
                # What the server said as it died.
                self.assertEqual(result.stderr.count(BAD_FREE), server_named, result.stderr)
                self.assertEqual(result.stderr.count("failed (status 3): wine wineboot --init"), named, result.stderr)
                self.assertEqual(result.stderr.count("the prefix could not be booted"), named, result.stderr)
                self.assertEqual(result.stderr.count("once more"), min(server_failures + failures, 1), result.stderr)
                self.assertEqual(self.wine_calls(), calls)
                # A failed set-up stops its own server; a good one leaves it to the caller.
                self.assertEqual("server:none" in result.stdout, status != 0, result.stdout)
                self.assertEqual(self.servers_running(), [], "a server was left running")

    def servers_running(self):
        running = []
        if not os.path.exists(self.servers):
            return running
        with open(self.servers, encoding="ascii") as servers:
            for pid in servers.read().split():
                try:
                    with open("/proc/%s/stat" % pid, encoding="ascii") as process:
                        if process.read().split()[2] != "Z":
                            running.append(pid)
                except OSError:
                    pass
        return running


if __name__ == "__main__":
    harness.main()
