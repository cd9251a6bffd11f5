"""The program's command line, and its start where it has no display:
--version and --help answer and end without a display, anything else is
refused with the usage and status 2, and with no X server to draw on the
program says so in one line and ends with status 1, where there is no
DISPLAY and where the X server refuses it. A session that asks Qt for
Wayland gets the gauge through XWayland all the same."""

import os
import shutil
import signal
import struct
import subprocess
import unittest

import harness

USAGE_START = "Usage: kalupa [--help | --version]\n"


def refusing_auth_file(path):
    """An Xauthority file with one cookie; an X server started with -auth on
    it refuses every client that does not bring the cookie."""
    def counted(data):
        return struct.pack(">H", len(data)) + data
    with open(path, "wb") as output:
        output.write(struct.pack(">H", 0xFFFF) + counted(b"") + counted(b"") + counted(b"MIT-MAGIC-COOKIE-1") +
                     counted(os.urandom(16)))


class CommandLine(unittest.TestCase):
    def setUp(self):
        self.folder = harness.ProgramFolder(harness.options.binary)
        self.addCleanup(self.folder.remove)

    def run_program(self, arguments, display=None, extra_environment=None):
        """Status, standard output and standard error of one run, with no
        display unless one is given."""
        environment = {"PATH": "/usr/bin:/bin", "HOME": self.folder.home, "XDG_RUNTIME_DIR": self.folder.runtime,
                       "LANG": "C.UTF-8", **(extra_environment or {})}
        if display is not None:
            environment["DISPLAY"] = display
        result = subprocess.run([self.folder.binary, *arguments], env=environment, cwd=self.folder.root,
                                capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT)
        # Nothing of the gauge ran: no settings were written.
        self.assertEqual(sorted(os.listdir(self.folder.folder)), ["kalupa"])
        return result.returncode, result.stdout, result.stderr

    def test_version_and_help_answer_without_a_display(self):
        self.assertEqual(self.run_program(["--version"]), (0, "kalupa 1.4.0.1\n", ""))
        for option in ("--help", "-h"):
            with self.subTest(option=option):
                status, output, errors = self.run_program([option])
                self.assertEqual((status, errors), (0, ""))
                self.assertTrue(output.startswith(USAGE_START), output)
                self.assertIn("Settings: %s/Kalupa.ini " % self.folder.folder, output)
                for named in ("--help", "--version"):
                    self.assertIn(named, output)
                # Beside this copy there is no README to name (TheReadme).
                self.assertNotIn("README", output)

    def test_anything_else_is_refused_with_the_usage_and_status_2(self):
        usage = self.run_program(["--help"])[1]
        for arguments, complaint in ((["--bogus"], 'kalupa: unknown option "--bogus"\n'),
                                     ([""], 'kalupa: unknown option ""\n'),
                                     (["-platform", "offscreen"], "kalupa: one option at most\n"),
                                     (["--version", "--help"], "kalupa: one option at most\n")):
            with self.subTest(arguments=arguments):
                self.assertEqual(self.run_program(arguments), (2, "", complaint + "\n" + usage))

    def test_without_an_x_server_one_line_and_status_1(self):
        self.assertEqual(self.run_program([]), (
            1, "", "kalupa: no display to open (DISPLAY is not set): is an X server (or XWayland) running?\n"))

        # A session that asks for Wayland gets the same line: the gauge runs
        # through XWayland only.
        for platform in ("wayland", "wayland-egl", "wayland;xcb"):
            with self.subTest(QT_QPA_PLATFORM=platform):
                self.assertEqual(self.run_program([], extra_environment={"QT_QPA_PLATFORM": platform,
                                                                         "WAYLAND_DISPLAY": "wayland-64999"}), (
                    1, "", "kalupa: no display to open (DISPLAY is not set): is an X server (or XWayland) running?\n"))

        # A display number far above any the tests' servers take.
        self.assertEqual(self.run_program([], display=":64999"), (
            1, "", 'kalupa: cannot open the display ":64999": is an X server (or XWayland) running?\n'))

        auth = os.path.join(self.folder.root, "server-cookie")
        refusing_auth_file(auth)
        xvfb = harness.Xvfb(arguments=("-auth", auth))
        self.addCleanup(xvfb.stop)
        # The server's own reason, in the program's one line.
        self.assertEqual(self.run_program([], display=xvfb.display), (
            1, "", 'kalupa: the display "%s" refused the connection: Authorization required, but no authorization'
                   ' protocol specified\n' % xvfb.display))

    def test_a_session_that_asks_for_wayland_gets_the_gauge_through_xwayland(self):
        with harness.Session(harness.options.binary) as session:
            program = session.start(extra_environment={"QT_QPA_PLATFORM": "wayland",
                                                       "WAYLAND_DISPLAY": "wayland-64999"})
            window = session.find_window()
            geometry = harness.window_geometry(session.display, window)
            self.assertEqual((geometry.width, geometry.height), (111, 55))
            self.assertTrue(program.running(), program.log_text())


class PlatformsQtCannotStart(unittest.TestCase):
    """A QT_QPA_PLATFORM that Qt cannot start here ends the program as a
    missing display does, with one line and status 1, where Qt would abort
    with many; Qt takes a platform's name in any case, and so does the
    gauge, so a Wayland name in capitals is XWayland's too."""

    NO_DISPLAY = "kalupa: no display to open (DISPLAY is not set): is an X server (or XWayland) running?\n"

    def setUp(self):
        self.folder = harness.ProgramFolder(harness.options.binary)
        self.addCleanup(self.folder.remove)
        # eglfs on a DRM device that is not there, so that it cannot start on
        # any machine, one with a graphics card too.
        self.kms = os.path.join(self.folder.root, "kms.json")
        with open(self.kms, "w", encoding="utf-8") as output:
            output.write('{"device": "%s"}\n' % os.path.join(self.folder.root, "no-card"))

    def run_program(self, platform, display=None):
        environment = {"PATH": "/usr/bin:/bin", "HOME": self.folder.home, "XDG_RUNTIME_DIR": self.folder.runtime,
                       "LANG": "C.UTF-8", "QT_QPA_PLATFORM": platform, "QT_QPA_EGLFS_INTEGRATION": "eglfs_kms",
                       "QT_QPA_EGLFS_KMS_CONFIG": self.kms}
        if display is not None:
            environment["DISPLAY"] = display
        result = subprocess.run([self.folder.binary], env=environment, cwd=self.folder.root, capture_output=True,
                                text=True, timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(sorted(os.listdir(self.folder.folder)), ["kalupa"])
        return result.returncode, result.stdout, result.stderr

    @staticmethod
    def refused(platform):
        return ('kalupa: no display to open (Qt cannot start QT_QPA_PLATFORM="%s" here): leave it unset to draw on'
                ' the X server (or XWayland)\n' % platform)

    def test_one_line_and_status_1_for_a_platform_qt_cannot_start(self):
        xvfb = harness.Xvfb()
        self.addCleanup(xvfb.stop)
        rows = (
            # Names of Qt's own platforms in other cases: XWayland's and X's,
            # and so without a DISPLAY the line for that.
            ("WAYLAND", None, self.NO_DISPLAY),
            ("Wayland-EGL", None, self.NO_DISPLAY),
            ("XCB", None, self.NO_DISPLAY),
            # No such platform, with a display or without.
            ("bogus", None, self.refused("bogus")),
            ("bogus", xvfb.display, self.refused("bogus")),
            # Every platform of a list tried in vain.
            ("bogus;xcb", None, self.refused("bogus;xcb")),
            # Platforms that find nothing to draw on: eglfs no DRM device,
            # linuxfb no framebuffer (it fails only at the first window).
            ("eglfs", None, self.refused("eglfs")),
            ("eglfs", xvfb.display, self.refused("eglfs")),
            ("linuxfb:fb=/nonexistent/fb0", None, self.refused("linuxfb:fb=/nonexistent/fb0")),
        )
        for platform, display, line in rows:
            with self.subTest(QT_QPA_PLATFORM=platform, display=display):
                self.assertEqual(self.run_program(platform, display), (1, "", line))

    def test_a_wayland_name_in_capitals_gets_the_gauge_through_xwayland(self):
        with harness.Session(harness.options.binary) as session:
            program = session.start(extra_environment={"QT_QPA_PLATFORM": "WAYLAND",
                                                       "WAYLAND_DISPLAY": "wayland-64999"})
            window = session.find_window()
            geometry = harness.window_geometry(session.display, window)
            self.assertEqual((geometry.width, geometry.height), (111, 55))
            self.assertTrue(program.running(), program.log_text())


class TheReadme(unittest.TestCase):
    """--help names the README beside the program it runs, and only where
    there is one: the build puts one beside its program, as an install does
    beside the installed one (the install test runs that one), and a copy of
    the program with none beside it names none, wherever it was built."""

    def help_text(self, binary):
        result = subprocess.run([binary, "--help"], env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"},
                                capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual((result.returncode, result.stderr), (0, ""))
        return result.stdout

    def test_the_readme_beside_the_program_and_none_where_there_is_none(self):
        built = os.path.realpath(harness.options.binary)
        beside_the_build = os.path.join(os.path.dirname(built), "README.md")
        self.assertTrue(self.help_text(built).endswith("\n\nMore in the README: %s\n" % beside_the_build))

        folder = harness.ProgramFolder(built)
        self.addCleanup(folder.remove)
        self.assertNotIn("README", self.help_text(folder.binary))
        shutil.copy(beside_the_build, folder.folder)
        self.assertTrue(self.help_text(folder.binary).endswith(
            "\n\nMore in the README: %s\n" % folder.path("README.md")))


class QuietStart(unittest.TestCase):
    def test_a_start_without_a_runtime_folder_or_a_locale_says_nothing(self):
        with harness.Session(harness.options.binary) as session:
            # Qt makes a runtime folder of its own in TMPDIR, which the
            # harness points into the test's folder: none is left in /tmp.
            program = session.start(extra_environment={"XDG_RUNTIME_DIR": None, "LANG": None})
            session.find_window()
            program.send_signal(signal.SIGTERM)
            self.assertEqual(program.wait(), 0)
            self.assertEqual(program.log_text(), "")


if __name__ == "__main__":
    harness.main()
