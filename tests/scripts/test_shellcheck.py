"""Every shell script of the tree passes shellcheck.

The scripts are found from git's list of the tree's files (tracked, and new
ones that are not ignored), so a script added later is checked without being
named here: a file is a shell script when its name ends in .sh or .bash or its
first line runs a shell. Where the tree is no git work tree (the copy that the
Debian 13 stage of scripts/test makes from that same list), its folders are
walked instead, leaving out the build folders. shellcheck follows what a
script sources (-x), and a missing shellcheck fails the test: scripts/test
installs it with the test packages."""

import os
import re
import shutil
import subprocess
import tempfile
import unittest

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))

# A first line that runs a shell, directly or through env (with or without
# -S and options): "#!/bin/sh -eu", "#!/usr/bin/env bash".
SHEBANG = re.compile(rb"^#!\s*(?:\S*/)?(?:env\s+(?:-\S+\s+)*)?(?:\S*/)?(?:sh|bash|dash|ksh)(?:\s|$)")
EXTENSIONS = (".sh", ".bash")


def is_shell_script(path):
    if path.endswith(EXTENSIONS):
        return True
    try:
        with open(path, "rb") as handle:
            first = handle.readline(256)
    except OSError:
        return False
    return SHEBANG.match(first) is not None


def tree_files(root):
    """The tree's files relative to root, as git knows them, or walked."""
    try:
        listing = subprocess.run(["git", "-C", root, "ls-files", "-z", "--cached", "--others", "--exclude-standard"],
                                 capture_output=True)
    except OSError:
        listing = None
    if listing is not None and listing.returncode == 0:
        names = [name.decode() for name in listing.stdout.split(b"\0") if name]
        return sorted(name for name in names if os.path.isfile(os.path.join(root, name)))
    files = []
    for folder, subfolders, names in os.walk(root):
        if folder == root:
            subfolders[:] = [name for name in subfolders if name != ".git" and not name.startswith("build")]
        else:
            subfolders[:] = [name for name in subfolders if name != ".git"]
        files += [os.path.relpath(os.path.join(folder, name), root) for name in names]
    return sorted(files)


def shell_scripts(root):
    return [name for name in tree_files(root) if is_shell_script(os.path.join(root, name))]


def shellcheck(root, scripts):
    """shellcheck's status and what it printed, for the scripts of root."""
    if shutil.which("shellcheck") is None:
        raise AssertionError("shellcheck is not installed: scripts/test installs it (Debian's package shellcheck)")
    run = subprocess.run(["shellcheck", "-x", "--format=gcc", "--", *scripts], cwd=root, capture_output=True,
                         text=True)
    return run.returncode, run.stdout + run.stderr


def write(root, name, text, mode=0o644):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as handle:
        handle.write(text if isinstance(text, bytes) else text.encode())
    os.chmod(path, mode)


class TheTree(unittest.TestCase):
    def test_every_shell_script_passes_shellcheck(self):
        scripts = shell_scripts(ROOT)
        # The ones that must be among them, of each kind: run, sourced, with
        # and without an extension.
        for name in ["scripts/test", "scripts/lib/common.sh", "scripts/lib/xvfb", "bench/lib/clean_up.sh",
                     "bench/side_by_side/run.sh", ".ci/run"]:
            self.assertIn(name, scripts)
        self.assertNotIn("tests/scripts/test_shellcheck.py", scripts)
        status, output = shellcheck(ROOT, scripts)
        self.assertEqual(status, 0, "shellcheck found:\n" + output)


class Finding(unittest.TestCase):
    # (file, its text, whether it is a shell script)
    FILES = [
        ("tool", "#!/usr/bin/env bash\necho tool\n", True),
        ("run", "#!/bin/sh -eu\necho run\n", True),
        ("flow", "#!/usr/bin/env -S bash -e\necho flow\n", True),
        ("dash_tool", "#! /bin/dash\necho dash\n", True),
        ("lib/helpers.sh", "# shellcheck shell=bash\nhelper() { echo helper; }\n", True),
        ("old.bash", "echo old\n", True),
        ("probe.py", "#!/usr/bin/env python3\nprint('sh')\n", False),
        ("fish_tool", "#!/usr/bin/fish\necho fish\n", False),
        ("bashful", "#!/usr/bin/bashful\necho bashful\n", False),
        ("notes.txt", "sh is a shell\n", False),
        ("program", b"\x7fELF\x02\x01\x01\x00#!/bin/sh\n", False),
        # Made by a build: ignored, and not walked.
        ("build/made.sh", "echo made\n", False),
    ]

    def make_tree(self, root):
        for name, text, _ in self.FILES:
            write(root, name, text, 0o755)
        write(root, ".gitignore", "/build*/\n")

    def expected(self):
        return sorted(name for name, _, script in self.FILES if script)

    def test_scripts_are_found_by_their_first_line_and_name(self):
        with tempfile.TemporaryDirectory() as root:
            self.make_tree(root)
            # Some tracked, the rest new and not ignored: git lists both.
            git = ["git", "-C", root, "-c", "user.name=k", "-c", "user.email=k@localhost"]
            subprocess.run(git + ["init", "-q"], check=True)
            subprocess.run(git + ["add", "tool", "lib/helpers.sh", ".gitignore"], check=True)
            subprocess.run(git + ["commit", "-q", "-m", "first"], check=True)
            self.assertEqual(shell_scripts(root), self.expected())

    def test_a_tree_without_git_is_walked(self):
        with tempfile.TemporaryDirectory() as root:
            self.make_tree(root)
            self.assertEqual(shell_scripts(root), self.expected())


class Checking(unittest.TestCase):
    # (the script's text, the library it sources, the finding expected, or
    # None where it passes)
    CASES = [
        ('#!/usr/bin/env bash\nrm -f "$1"\n', None, None),
        ("#!/usr/bin/env bash\nrm -f $1\n", None, "SC2086"),
        # A sourced library says its shell, or nothing can be said of it.
        ('#!/usr/bin/env bash\n# shellcheck source-path=SCRIPTDIR\nsource "$(dirname "$0")/lib.sh"\necho "$NAME"\n',
         "NAME=kalupa\n", "SC2148"),
        # What a library sets is known to the script that sources it.
        ('#!/usr/bin/env bash\n# shellcheck source-path=SCRIPTDIR\nsource "$(dirname "$0")/lib.sh"\necho "$NAME"\n',
         "# shellcheck shell=bash\nNAME=kalupa\nexport NAME\n", None),
        ('#!/usr/bin/env bash\n# shellcheck source-path=SCRIPTDIR\nsource "$(dirname "$0")/lib.sh"\necho "$NAME"\n',
         "# shellcheck shell=bash\nNAME=$(uname)x\nexport NAME\ncd /tmp\n", "SC2164"),
    ]

    def test_faults_are_found(self):
        for script, library, finding in self.CASES:
            with self.subTest(script=script, library=library), tempfile.TemporaryDirectory() as root:
                write(root, "tool", script, 0o755)
                if library is not None:
                    write(root, "lib.sh", library)
                status, output = shellcheck(root, shell_scripts(root))
                if finding is None:
                    self.assertEqual(status, 0, output)
                else:
                    self.assertNotEqual(status, 0, output)
                    self.assertIn(finding, output)


if __name__ == "__main__":
    unittest.main()
