"""The scripts' package step on a machine that lacks packages, as a user
who is not root and has no sudo: it names the missing packages and the
command that installs them, and ends without trying apt-get.

The step runs from the real scripts/lib/common.sh with a PATH of stand-ins:
dpkg-query that knows no package, id that answers a user's number, and an
apt-get that only notes that it was called."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import harness

COMMON = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib", "common.sh")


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
        path = os.path.join(self.tools, name)
        with open(path, "w", encoding="ascii") as script:
            script.write("#!/bin/sh\n%s\n" % body)
        os.chmod(path, stat.S_IRWXU)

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


if __name__ == "__main__":
    harness.main()
