"""scripts/test's Wine part as on a fresh machine or in CI, where the
environment names no locale and the home is empty: a fresh prefix made by
scripts/lib/windows.sh, and in it the tests that need Wine to turn Windows
file names that are not ASCII into Unix ones (a folder of any name, a
Japanese file name). Wine leaves the home as it found it.

The run has a TMPDIR of its own, as scripts/test gives it: Wine works all
the same (Debian 13's dies where it gets one), puts nothing in it, and the
folder of the server's socket that it makes under /tmp is gone once the
server has been stopped.

The prefix lives under the source tree's build/, where the scripts keep
theirs, beside the one the rest of the run shares; it needs no display."""

import os
import shutil
import subprocess
import tempfile
import unittest

import harness

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
PREFIX = os.path.join(SOURCE, "build", "wine-scripts-test")
# The two tests that fail where Wine has no character set for such names, by
# the program that holds them.
CASES = (("platform_profile_tests", "RewriteSmallFileOnWindows.MakesAMissingFileInAFolderOfAnyName"),
         ("platform_windows_tests", "WindowsFolderListing.OrdinaryMatchingFilesSortedIgnoringCaseByTheirLongNames"))
SCRIPT = """set -euo pipefail
source scripts/lib/common.sh
source scripts/lib/windows.sh
trap kalupa_stop_wine EXIT
kalupa_start_wine "$1"
shift
status=0
while [ $# -gt 0 ]; do
  kalupa_wine wine "$1" --gtest_filter="$2" || status=1
  shift 2
done
exit "$status"
"""


def gtest_program(name):
    for path in harness.options.tests:
        if os.path.splitext(os.path.basename(path))[0] == name:
            return path
    raise harness.HarnessError("no --tests program %s among %r" % (name, harness.options.tests))


def socket_folder():
    """The folder under /tmp that the prefix names as its server's, or None
    where it names none (where /run/user holds one for this user, Debian's
    Wine keeps its sockets there)."""
    try:
        with open(os.path.join(PREFIX, "wineserver"), encoding="ascii") as name:
            return os.path.join("/tmp", name.readline().strip())
    except FileNotFoundError:
        return None


class WineWithoutALocale(unittest.TestCase):
    def test_names_beyond_ascii_are_made_and_the_home_stays_empty(self):
        home = tempfile.mkdtemp(prefix="kalupa-home-")
        self.addCleanup(shutil.rmtree, home, True)
        own_tmpdir = tempfile.mkdtemp(prefix="kalupa-tmpdir-")
        os.chmod(own_tmpdir, 0o711)
        self.addCleanup(shutil.rmtree, own_tmpdir, True)
        self.addCleanup(shutil.rmtree, PREFIX, True)
        arguments = [part for program, case in CASES for part in (gtest_program(program), case)]
        process = subprocess.Popen(["/bin/bash", "-c", SCRIPT, "bash", PREFIX, *arguments], cwd=SOURCE,
                                   env={"PATH": "/usr/sbin:/usr/bin:/sbin:/bin", "HOME": home,
                                        "TMPDIR": own_tmpdir},
                                   stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                   text=True, start_new_session=True)
        try:
            output, _ = process.communicate(timeout=240)
        finally:
            harness.stop_process_group(process)
        self.assertEqual(process.returncode, 0, output)
        self.assertEqual(output.count("[  PASSED  ] 1 test."), len(CASES), output)
        self.assertEqual(os.listdir(home), [], "Wine wrote into the home")
        self.assertEqual(os.listdir(own_tmpdir), [], "Wine wrote into TMPDIR")
        folder = socket_folder()
        if folder is None:
            self.assertTrue(os.path.isdir("/run/user/%d" % os.getuid()), "the prefix names no socket folder")
        else:
            self.assertFalse(os.path.exists(folder), "the server's socket folder %s is left" % folder)


if __name__ == "__main__":
    harness.main()
