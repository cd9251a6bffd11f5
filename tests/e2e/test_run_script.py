"""scripts/run on a machine without a display: it shows the gauge on a
private Xvfb from a throw-away copy of the program folder, so the settings
in build/release/bin are what they were (none, or the user's own), and the
user's home is as it was.

The script runs as on a fresh machine, with no locale, no runtime folder
and no session bus, from a copy of the scripts in a temporary tree whose
build/release/bin holds the program under test, with a cmake on PATH that
does nothing: the build is not what is tested here, and the real tree's
build/release stays untouched. Its font library keeps its cache in the
user's home, as it does for any user but root while the system's cache is
out of date."""

import os
import shutil
import stat
import subprocess
import tempfile
import unittest

import harness

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
SKIN_EXTENSIONS = (".bmp", ".jpg", ".gif", ".dat")
# The system's fonts and their rules, with the cache in $XDG_CACHE_HOME
# (~/.cache) alone.
USER_FONT_CACHE = """<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>/usr/share/fonts</dir>
  <include ignore_missing="yes">/etc/fonts/conf.d</include>
  <cachedir prefix="xdg">fontconfig</cachedir>
</fontconfig>
"""


def tree(folder):
    """Everything in folder, the folder too, each with its size and the time
    it was last changed."""
    found = {}
    for where, folders, files in os.walk(folder):
        for name in [""] + folders + files:
            path = os.path.join(where, name) if name else where
            info = os.lstat(path)
            found[os.path.relpath(path, folder)] = (info.st_size, info.st_mtime_ns)
    return found


class RunWithoutADisplay(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="kalupa-run-")
        self.addCleanup(shutil.rmtree, self.root, True)
        for script in ("scripts/run", "scripts/lib/common.sh", "scripts/lib/xvfb"):
            os.makedirs(os.path.join(self.root, os.path.dirname(script)), exist_ok=True)
            shutil.copy2(os.path.join(SOURCE, script), os.path.join(self.root, script))
        self.bin = os.path.join(self.root, "build", "release", "bin")
        os.makedirs(self.bin)
        shutil.copy2(harness.options.binary, os.path.join(self.bin, "kalupa"))
        for name in os.listdir(harness.options.skins):
            if name.lower().endswith(SKIN_EXTENSIONS):
                shutil.copy2(os.path.join(harness.options.skins, name), self.bin)
        tools = os.path.join(self.root, "tools")
        os.mkdir(tools)
        with open(os.path.join(tools, "cmake"), "w", encoding="ascii") as fake:
            fake.write("#!/bin/sh\nexit 0\n")
        os.chmod(os.path.join(tools, "cmake"), stat.S_IRWXU)
        self.temporary = os.path.join(self.root, "tmp")
        os.mkdir(self.temporary)
        self.home = os.path.join(self.root, "home")
        os.mkdir(self.home)
        with open(os.path.join(self.home, ".profile"), "w", encoding="ascii") as profile:
            profile.write("PATH=$HOME/bin:$PATH\n")
        fonts = os.path.join(self.root, "fonts.conf")
        with open(fonts, "w", encoding="ascii") as output:
            output.write(USER_FONT_CACHE)
        # As on a fresh machine: no locale, no runtime folder and no session
        # bus; the system bus leads nowhere.
        self.environment = {"PATH": tools + ":/usr/bin:/bin", "HOME": self.home, "TMPDIR": self.temporary,
                            "FONTCONFIG_FILE": fonts, "DBUS_SYSTEM_BUS_ADDRESS": "unix:path=/nonexistent"}

    def run_script(self):
        home = tree(self.home)
        result = subprocess.run([os.path.join(self.root, "scripts", "run")], env=self.environment,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout)
        self.assertIn("No display", result.stdout)
        gauge = harness.Image.from_file(os.path.join(self.root, "build", "release", "kalupa-window.png"))
        self.assertEqual((gauge.width, gauge.height), (111, 55))
        self.assertEqual(os.listdir(self.temporary), [], "the throw-away copy and runtime folder are gone")
        self.assertNotIn("QStandardPaths", result.stdout)
        after = tree(self.home)
        changed = sorted(name for name in set(home) | set(after) if home.get(name) != after.get(name))
        if changed:
            # Named by the outermost of each part that changed.
            self.fail("the home changed: " + ", ".join(
                name for name in changed if name != "." and os.path.dirname(name) not in changed))
        return result

    def test_no_settings_file_is_left_behind(self):
        listing = sorted(os.listdir(self.bin))
        self.run_script()
        self.assertEqual(sorted(os.listdir(self.bin)), listing)

    def test_the_users_settings_stay_as_they_were(self):
        settings = os.path.join(self.bin, "Kalupa.ini")
        with open(settings, "wb") as output:
            output.write(b"[Kalupa]\r\nX=28500\r\nY=15000\r\nWall=dusk.jpg\r\n")
        with open(settings, "rb") as source:
            before = source.read()
        modified = os.stat(settings).st_mtime_ns
        self.run_script()
        with open(settings, "rb") as source:
            self.assertEqual(source.read(), before)
        self.assertEqual(os.stat(settings).st_mtime_ns, modified)


if __name__ == "__main__":
    harness.main()
