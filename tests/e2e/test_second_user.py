"""Two local users and one program folder: only a user who may write the
folder, and so its settings, counts as another copy. A user who may only read
the folder cannot keep its owner's gauge from starting, however they lock the
folder, and cannot open the lock file at all; a user who may write it as well
meets the running copy as its owner would, also from another display. The
users are made for the test with useradd and removed after it, which takes
root."""

import errno
import grp
import os
import pwd
import signal
import subprocess
import sys
import time
import unittest
import uuid

import harness

SETTINGS = "[Kalupa]\r\nX=3000\r\nY=4500\r\nWall=\r\n"
LOCK_FILE = ".kalupa.lock"

# Locks the folder the way the gauge once did, says so, and holds it until
# its input closes.
HOLD_THE_FOLDER = """
import fcntl, os, sys
folder = os.open(sys.argv[1], os.O_RDONLY | os.O_DIRECTORY)
fcntl.flock(folder, fcntl.LOCK_EX | fcntl.LOCK_NB)
print("held", flush=True)
sys.stdin.read()
"""

# How opening the lock file to read and to write ends: "opened" or the error's name.
OPEN_THE_LOCK_FILE = """
import errno, os, sys
for access in (os.O_RDONLY, os.O_RDWR):
    try:
        os.close(os.open(sys.argv[1], access))
        print("opened")
    except OSError as error:
        print(errno.errorcode[error.errno])
"""


class User:
    """A user made for the test, with a home and a runtime folder of their own."""

    def __init__(self, entry, home, runtime):
        self.name, self.uid, self.gid = entry.pw_name, entry.pw_uid, entry.pw_gid
        self.home, self.runtime = home, runtime
        os.makedirs(home, exist_ok=True)
        os.makedirs(runtime, 0o700, exist_ok=True)
        for private in (home, runtime):
            os.chown(private, self.uid, self.gid)

    def prefix(self):
        """The command that runs what follows as this user, in their groups."""
        return ("setpriv", "--reuid", str(self.uid), "--regid", str(self.gid), "--init-groups")

    def environment(self):
        return {"HOME": self.home, "XDG_RUNTIME_DIR": self.runtime}


@unittest.skipUnless(os.geteuid() == 0, "making two local users for the test takes root (useradd)")
class SecondUser(unittest.TestCase):
    def setUp(self):
        # The users go last, once the session has ended their programs.
        tag = uuid.uuid4().hex[:8]
        owner, other = self.add_user("kalupa-own-" + tag), self.add_user("kalupa-other-" + tag)
        self.session = harness.Session(harness.options.binary).__enter__()
        self.addCleanup(self.session.__exit__, None, None, None)
        folder = self.session.folder
        # Everyone may pass through to the program folder, as to an installed one.
        os.chmod(folder.root, 0o755)
        self.owner = User(owner, folder.home, folder.runtime)
        self.other = User(other, os.path.join(folder.root, "other-home"), os.path.join(folder.root, "other-runtime"))
        folder.write_text("Kalupa.ini", SETTINGS)
        for path in (folder.folder, folder.binary, folder.path("Kalupa.ini")):
            os.chown(path, self.owner.uid, self.owner.gid)
        os.chmod(folder.folder, 0o755)
        os.chmod(folder.path("Kalupa.ini"), 0o644)

    def add_user(self, name):
        self.run_checked(["useradd", "--system", "--no-create-home", "--user-group", "--shell", "/usr/sbin/nologin",
                          name])
        self.addCleanup(self.run_checked, ["userdel", name])
        return pwd.getpwnam(name)

    def add_group(self, members):
        name = "kalupa-both-" + uuid.uuid4().hex[:8]
        self.run_checked(["groupadd", "--system", name])
        self.addCleanup(self.run_checked, ["groupdel", name])
        for member in members:
            self.run_checked(["usermod", "--append", "--groups", name, member.name])
        return grp.getgrnam(name).gr_gid

    def run_checked(self, command):
        result = subprocess.run(command, capture_output=True, text=True, timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(result.returncode, 0, "%s: %s" % (" ".join(command), result.stderr))
        return result.stdout

    def start_as(self, user, display=None):
        extra = user.environment()
        if display is not None:
            extra["DISPLAY"] = display
        return self.session.start(prefix=user.prefix(), extra_environment=extra)

    def settings_bytes(self):
        with open(self.session.folder.path("Kalupa.ini"), "rb") as source:
            return source.read()

    def assert_runs_with_its_window(self, program, user, known=()):
        window = harness.wait_for_window(self.session.display, classname="kalupa", known=known)
        time.sleep(0.5)
        self.assertTrue(program.running(), program.log_text())
        with open("/proc/%d/status" % program.process.pid) as status:
            self.assertIn("Uid:\t%d\t" % user.uid, status.read())
        return window

    def test_a_user_who_may_only_read_the_folder_cannot_keep_its_owner_from_starting(self):
        folder = self.session.folder
        holder = subprocess.Popen([*self.other.prefix(), sys.executable, "-c", HOLD_THE_FOLDER, folder.folder],
                                  stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                  start_new_session=True, bufsize=0)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.stderr.close)
        self.addCleanup(harness.stop_process_group, holder)
        harness.wait_for_line(holder.stdout, "held")

        owners = self.start_as(self.owner)
        window = self.assert_runs_with_its_window(owners, self.owner)
        self.assertTrue(os.path.isfile(folder.path(LOCK_FILE)))

        # The lock file is not theirs to open, to read or to write.
        tried = subprocess.run([*self.other.prefix(), sys.executable, "-c", OPEN_THE_LOCK_FILE,
                                folder.path(LOCK_FILE)], capture_output=True, text=True,
                               timeout=harness.DEFAULT_TIMEOUT)
        self.assertEqual(tried.stdout.split(), [errno.errorcode[errno.EACCES]] * 2, tried.stderr)

        # Their own gauge from the folder cannot save its settings: it counts
        # for no one, and runs beside the owner's.
        others = self.start_as(self.other)
        self.assert_runs_with_its_window(others, self.other, known=[window])
        self.assertTrue(owners.running(), owners.log_text())

        # The owner's own second start still meets the first.
        again = self.start_as(self.owner)
        self.assertEqual(again.wait(timeout=5), 0, again.log_text())
        self.assertEqual(self.settings_bytes(), SETTINGS.encode())

        owners.send_signal(signal.SIGTERM)
        self.assertEqual(owners.wait(), 0, owners.log_text())
        self.assertFalse(os.path.lexists(folder.path(LOCK_FILE)), "the lock file goes with its holder")
        holder.stdin.close()
        self.assertEqual(holder.wait(timeout=5), 0, holder.stderr.read())

    def test_a_second_user_who_may_write_the_folder_meets_the_running_copy(self):
        folder = self.session.folder
        group = self.add_group([self.owner, self.other])
        os.chown(folder.folder, self.owner.uid, group)
        os.chmod(folder.folder, 0o775)
        os.chown(folder.path("Kalupa.ini"), self.owner.uid, group)
        os.chmod(folder.path("Kalupa.ini"), 0o664)
        elsewhere = harness.Xvfb()
        self.addCleanup(elsewhere.stop)

        # Whichever of the two starts first holds the folder for both, also
        # against a start on another display.
        for first, second in ((self.owner, self.other), (self.other, self.owner)):
            with self.subTest(first=first.name):
                before = self.settings_bytes()
                running = self.start_as(first)
                self.assert_runs_with_its_window(running, first)
                for display in (None, elsewhere.display):
                    later = self.start_as(second, display)
                    self.assertEqual(later.wait(timeout=5), 0, later.log_text())
                self.assertEqual(self.settings_bytes(), before)
                self.assertTrue(running.running(), running.log_text())
                running.send_signal(signal.SIGTERM)
                self.assertEqual(running.wait(), 0, running.log_text())
                harness.wait_until(lambda: not harness.visible_windows(self.session.display, classname="kalupa"),
                                   what="the first copy's window to go")


if __name__ == "__main__":
    harness.main()
