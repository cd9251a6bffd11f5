"""cmake --install and scripts/uninstall on the built tree, staged under a
temporary DESTDIR with a temporary HOME, so nothing reaches the real folders.
The GNOME Shell that the install asks for its version is a fake one on PATH,
so the form of the extension that goes in is the test's choice, not the
machine's.

    test_install.py --build DIR --source DIR --install-dir D --bin-dir D
                    --applications-dir D --icons-dir D --prefix P
"""

import argparse
import fcntl
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

SKIN_EXTENSIONS = (".bmp", ".jpg", ".gif")
KWIN_SCRIPT = "kalupa-pointer.js"
README = "README.md"
LOCK_FILE = ".kalupa.lock"
EXTENSION = "kalupa-pointer@kalupa"
# What the fake gnome-shell says unless a test chooses: a GNOME Shell that
# takes the module form.
DEFAULT_SHELL = "GNOME Shell 48.7"

options = None
CMAKE = shutil.which("cmake")


def install_folder(folder, default, home):
    """Where an install folder setting puts files: an empty one is the default
    under the installing user's ~/.local, a relative one is under the install
    prefix."""
    folder = folder or os.path.join(home, ".local", default)
    path = folder if os.path.isabs(folder) else os.path.join(options.prefix, folder)
    return os.path.normpath(path)


def unescape_string(value):
    """A desktop entry's string value: \\s, \\n, \\t, \\r and \\\\ escapes."""
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    result, index = [], 0
    while index < len(value):
        if value[index] == "\\" and index + 1 < len(value) and value[index + 1] in escapes:
            result.append(escapes[value[index + 1]])
            index += 2
        else:
            result.append(value[index])
            index += 1
    return "".join(result)


def command_arguments(value):
    """The arguments of an Exec value: string escapes first, then double quotes
    (inside which \\", \\`, \\$ and \\\\ stand for the character) and, quoted
    or not, %% for % (launchers expand field codes over the whole line)."""
    text = unescape_string(value)
    arguments, current, quoted, started, index = [], [], False, False, 0
    while index < len(text):
        character = text[index]
        if character == "%":
            if text[index + 1:index + 2] != "%":
                raise ValueError("field code in " + value)
            current.append("%")
            index += 1
        elif quoted:
            if character == "\\" and index + 1 < len(text) and text[index + 1] in '"`$\\':
                current.append(text[index + 1])
                index += 1
            elif character == '"':
                quoted = False
            else:
                current.append(character)
        elif character == '"':
            quoted, started = True, True
        elif character == " ":
            if started or current:
                arguments.append("".join(current))
            current, started = [], False
        else:
            current.append(character)
        index += 1
    if quoted:
        raise ValueError("unterminated quote in " + value)
    if started or current:
        arguments.append("".join(current))
    return arguments


def desktop_entry(path):
    """The keys of the [Desktop Entry] group."""
    keys, group = {}, None
    with open(path, encoding="utf-8") as source:
        for line in source:
            line = line.rstrip("\n")
            if line.startswith("[") and line.endswith("]"):
                group = line[1:-1]
            elif group == "Desktop Entry" and "=" in line and not line.startswith("#"):
                key, _, value = line.partition("=")
                keys[key.strip()] = value.strip()
    return keys


def extension_form(form):
    """The source folder of one form of the extension: shell-42 or shell-45."""
    return os.path.join(options.source, "platform", "compositor", "gnome-extension", form, EXTENSION)


def read_bytes(path):
    with open(path, "rb") as source:
        return source.read()


def png_size(data):
    """Width and height from a PNG's IHDR, which follows its 8-byte signature."""
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", data[16:24])


def shipped_icons():
    """The icons of the source tree by their place in the hicolor theme, such as 48x48/apps/kalupa.png."""
    theme = os.path.join(options.source, "app", "icons", "hicolor")
    return sorted(os.path.relpath(os.path.join(folder, name), theme)
                  for folder, _, names in os.walk(theme) for name in names)


class Staged(unittest.TestCase):
    """One staged install per test: DESTDIR and HOME in a temporary folder."""

    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="kalupa-install-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.stage = os.path.join(self.work, "stage")
        self.set_home(os.path.join(self.work, "home"))
        skins_folder = os.path.join(options.source, "skins")
        self.shipped = sorted(name for name in os.listdir(skins_folder)
                              if os.path.splitext(name)[1].lower() in SKIN_EXTENSIONS + (".dat",))
        self.assertTrue(any(os.path.splitext(name)[1].lower() in SKIN_EXTENSIONS for name in self.shipped),
                        "no skin in " + skins_folder)
        self.kwin_script_source = os.path.join(options.source, "platform", "compositor", KWIN_SCRIPT)
        self.fake_bin = os.path.join(self.work, "fake-bin")
        os.makedirs(self.fake_bin)
        self.set_shell(DEFAULT_SHELL, "shell-45")

    def set_home(self, home):
        """The installing user's home, and where an install by them goes."""
        self.home = home
        os.makedirs(self.home, exist_ok=True)
        self.program_folder = install_folder(options.install_dir, "lib/kalupa", home)
        self.executable = os.path.join(self.program_folder, "kalupa")
        self.link = os.path.join(install_folder(options.bin_dir, "bin", home), "kalupa")
        self.entry = os.path.join(install_folder(options.applications_dir, "share/applications", home),
                                  "kalupa.desktop")
        self.icons = {name: os.path.join(install_folder(options.icons_dir, "share/icons", home), "hicolor", name)
                      for name in shipped_icons()}
        self.set_data_home(None)

    def set_shell(self, version, form, status=0):
        """The gnome-shell on PATH for the install: one that prints version
        and ends with status, or none at all with version None; form is the
        form of the extension that it takes."""
        self.shell_version = version
        self.extension_source = extension_form(form)
        self.extension_files = sorted(os.listdir(self.extension_source))
        self.assertIn("metadata.json", self.extension_files)
        fake = os.path.join(self.fake_bin, "gnome-shell")
        if os.path.exists(fake):
            os.remove(fake)
        if version is not None:
            with open(fake, "w", encoding="utf-8") as script:
                script.write("#!/bin/sh\n[ \"$*\" = --version ] || exit 64\nprintf '%%s\\n' '%s'\nexit %d\n"
                             % (version, status))
            os.chmod(fake, 0o755)

    def set_data_home(self, data_home):
        """XDG_DATA_HOME for the install (None: not set), and where the GNOME
        Shell extension goes with it."""
        self.data_home = data_home
        self.extension = os.path.join(data_home or os.path.join(self.home, ".local", "share"), "gnome-shell",
                                      "extensions", EXTENSION)

    def installed_paths(self):
        """Every file an install puts in place, autostart entry aside."""
        return ([self.executable, self.link, self.entry, os.path.join(self.program_folder, KWIN_SCRIPT),
                 os.path.join(self.program_folder, README)] +
                list(self.icons.values()) +
                [os.path.join(self.program_folder, name) for name in self.shipped] +
                [os.path.join(self.extension, name) for name in self.extension_files])

    def staged(self, path):
        return self.stage + path

    def environment(self, **extra):
        if self.data_home:
            extra.setdefault("XDG_DATA_HOME", self.data_home)
        environment = dict(os.environ, HOME=self.home, DESTDIR=self.stage, **extra)
        for name in ("CMAKE_INSTALL_PREFIX", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "KALUPA_AUTOSTART"):
            if name not in extra:
                environment.pop(name, None)
        return environment

    def run_command(self, command, expect_success=True, **extra):
        result = subprocess.run(command, env=self.environment(**extra), stdout=subprocess.PIPE,
                                stderr=subprocess.STDOUT, text=True, timeout=120)
        if expect_success:
            self.assertEqual(result.returncode, 0, "%s:\n%s" % (" ".join(command), result.stdout))
        return result

    def install(self, **extra):
        """cmake --install with the fake gnome-shell first on PATH; without
        one, with a PATH that has no gnome-shell at all (cmake needs none)."""
        path = self.fake_bin + os.pathsep + os.environ.get("PATH", os.defpath)
        if self.shell_version is None:
            path = self.fake_bin
        return self.run_command([CMAKE, "--install", options.build], PATH=path, **extra)

    def manifest(self):
        with open(os.path.join(options.build, "install_manifest.txt"), encoding="utf-8") as source:
            return sorted(line for line in source.read().split("\n") if line)

    def uninstall(self, build=None, **extra):
        return self.run_command([os.path.join(options.source, "scripts", "uninstall"),
                                 "--build", build or options.build], **extra)

    def write(self, path, content):
        with open(path, "wb") as target:
            target.write(content)

    def assert_nothing_installed_left(self):
        for path in self.installed_paths() + [self.extension]:
            self.assertFalse(os.path.lexists(self.staged(path)), path + " is still there")


class Install(Staged):
    def test_program_folder_link_and_desktop_entry(self):
        self.install()
        folder = self.staged(self.program_folder)
        executable = self.staged(self.executable)
        self.assertTrue(os.path.isfile(executable) and os.access(executable, os.X_OK), executable)
        self.assertEqual(read_bytes(executable)[:4], b"\x7fELF")
        # The skins and their schemes, the KWin script and the README exactly
        # as they ship, and nothing more: the settings file is the program's
        # to write.
        self.assertEqual(sorted(os.listdir(folder)), sorted(self.shipped + ["kalupa", KWIN_SCRIPT, README]))
        for name in self.shipped:
            self.assertEqual(read_bytes(os.path.join(folder, name)),
                             read_bytes(os.path.join(options.source, "skins", name)), name)
        self.assertEqual(read_bytes(os.path.join(folder, KWIN_SCRIPT)), read_bytes(self.kwin_script_source))
        self.assertEqual(read_bytes(os.path.join(folder, README)), read_bytes(os.path.join(options.source, README)))

        link = self.staged(self.link)
        self.assertTrue(os.path.islink(link), link)
        self.assertEqual(os.readlink(link), self.executable)

        keys = desktop_entry(self.staged(self.entry))
        self.assertEqual(keys.get("Type"), "Application")
        self.assertEqual(keys.get("Name"), "Kalupa")
        self.assertTrue(keys.get("Comment"))
        self.assertEqual(keys.get("Terminal"), "false")
        self.assertEqual(command_arguments(keys["Exec"]), [self.executable])
        self.assertEqual(unescape_string(keys["TryExec"]), self.executable)
        self.assertEqual([category for category in keys["Categories"].split(";") if category][:2],
                         ["System", "Monitor"])

        # The entry's icon, by its name in the hicolor theme, at the sizes
        # menus draw; each picture is as large as its folder says.
        self.assertEqual(keys.get("Icon"), "kalupa")
        sizes = set()
        for name, path in self.icons.items():
            data = read_bytes(self.staged(path))
            self.assertEqual(data, read_bytes(os.path.join(options.source, "app", "icons", "hicolor", name)), name)
            folder_size = tuple(int(side) for side in name.split("/")[0].split("x"))
            self.assertEqual(png_size(data), folder_size, name)
            sizes.add(folder_size[0])
        self.assertTrue({16, 32, 48} <= sizes, sizes)

    def test_help_names_the_readme_installed_beside_the_program(self):
        self.install()
        readme = os.path.join(self.staged(self.program_folder), README)

        def help_text():
            result = subprocess.run([self.staged(self.executable), "--help"], capture_output=True, text=True,
                                    env={"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}, timeout=30)
            self.assertEqual((result.returncode, result.stderr), (0, ""))
            # No path into the tree it was built in (a tree's path such as
            # /kalupa may also end a folder of the install's own).
            paths = [word for word in result.stdout.split() if word.startswith("/")]
            for tree in (options.build, options.source):
                for path in paths:
                    self.assertFalse(path.startswith(os.path.realpath(tree) + "/"), path)
            return result.stdout

        self.assertTrue(help_text().endswith("\n\nMore in the README: %s\n" % readme))
        os.remove(readme)
        self.assertNotIn("README", help_text(), "a README that has gone is not named")

    def test_manifest_lists_what_was_staged(self):
        self.install()
        self.assertEqual(self.manifest(), sorted(self.installed_paths()))

    def test_the_shell_extension_goes_to_the_users_extensions_folder(self):
        for data_home in (None, os.path.join(self.work, "data")):
            with self.subTest(data_home=data_home):
                self.set_data_home(data_home)
                self.install()
                folder = self.staged(self.extension)
                self.assertEqual(sorted(os.listdir(folder)), self.extension_files)
                for name in self.extension_files:
                    self.assertEqual(read_bytes(os.path.join(folder, name)),
                                     read_bytes(os.path.join(self.extension_source, name)), name)
                self.uninstall()
                self.assert_nothing_installed_left()

    def test_the_extension_goes_in_the_form_the_installed_shell_takes(self):
        # What the fake gnome-shell prints and its exit status; the form that
        # must go in and what the install's sentence must say about it.
        rows = (
            ("GNOME Shell 42.9", 0, "shell-42", "the imports form, for GNOME Shell 42 to 44: "
             "the installed GNOME Shell is 42.9"),
            ("GNOME Shell 43.9", 0, "shell-42", "the imports form, for GNOME Shell 42 to 44: "
             "the installed GNOME Shell is 43.9"),
            ("GNOME Shell 44.10", 0, "shell-42", "the imports form, for GNOME Shell 42 to 44: "
             "the installed GNOME Shell is 44.10"),
            ("GNOME Shell 45.alpha", 0, "shell-45", "the module form, for GNOME Shell 45 and later: "
             "the installed GNOME Shell is 45.alpha"),
            ("GNOME Shell 48.7", 0, "shell-45", "the module form, for GNOME Shell 45 and later: "
             "the installed GNOME Shell is 48.7"),
            (None, 0, "shell-45", "the module form, for GNOME Shell 45 and later: no gnome-shell could be run"),
            ("gnome-shell: cannot open display", 1, "shell-45", "the module form, for GNOME Shell 45 and later: "
             'gnome-shell --version named no version (it printed "gnome-shell: cannot open display" and ended '
             "with status 1)"),
            # Shells that no form names: the nearest form, and the warning
            # that the shell will not load it.
            ("GNOME Shell 41.2", 0, "shell-42", "the imports form, for GNOME Shell 42 to 44: "
             "the installed GNOME Shell is 41.2, which this form does not name (it names 42, 43, 44), so "
             "GNOME Shell 41 will call it out of date and leave it off"),
            ("GNOME Shell 49.0", 0, "shell-45", "the module form, for GNOME Shell 45 and later: "
             "the installed GNOME Shell is 49.0, which this form does not name (it names 45, 46, 47, 48), so "
             "GNOME Shell 49 will call it out of date and leave it off"),
        )
        note = os.path.join(options.build, "shell_extension.txt")
        forms = {form: {name: read_bytes(os.path.join(extension_form(form), name))
                        for name in os.listdir(extension_form(form))} for form in ("shell-42", "shell-45")}
        self.assertNotEqual(forms["shell-42"]["extension.js"], forms["shell-45"]["extension.js"])
        for version, status, form, sentence in rows:
            with self.subTest(version=version):
                self.set_shell(version, form, status)
                output = self.install().stdout
                folder = self.staged(self.extension)
                self.assertEqual({name: read_bytes(os.path.join(folder, name)) for name in os.listdir(folder)},
                                 forms[form])
                self.assertEqual(self.manifest(), sorted(self.installed_paths()))
                self.assertIn("-- GNOME Shell extension: " + sentence, output)
                with open(note, encoding="utf-8") as source:
                    self.assertTrue(source.read().startswith(sentence), note)
                self.uninstall()
                self.assert_nothing_installed_left()

    def test_each_install_goes_to_the_home_of_whoever_installs(self):
        if options.install_dir or options.bin_dir or options.applications_dir or options.icons_dir:
            self.skipTest("this build names its install folders")
        first_home = self.home
        self.install()
        first = self.staged_files()
        self.set_home(os.path.join(self.work, "another home"))
        self.assertFalse(self.program_folder.startswith(first_home + "/"))
        self.install()
        self.assertEqual({path: content for path, content in self.staged_files().items() if path in first}, first)
        for path in [self.executable, self.link, self.entry] + list(self.icons.values()):
            self.assertTrue(os.path.lexists(self.staged(path)), path)
        self.assertEqual(os.readlink(self.staged(self.link)), self.executable)
        self.assertTrue(all(path.startswith(self.home + "/") for path in self.manifest()), self.manifest())

    def test_each_user_uninstalls_their_own_install(self):
        if options.install_dir or options.bin_dir or options.applications_dir or options.icons_dir:
            self.skipTest("this build names its install folders")
        self.install()
        first_home = self.home
        second_home = os.path.join(self.work, "another home")
        self.set_home(second_home)
        self.install()
        second = {path: content for path, content in self.staged_files().items()
                  if path.startswith(self.staged(second_home) + "/")}
        self.assertTrue(second)
        # The manifest is the second install's; the first user's uninstall takes theirs all the same.
        self.set_home(first_home)
        self.uninstall()
        self.assert_nothing_installed_left()
        self.assertEqual(self.staged_files(), second)

    def staged_files(self):
        """Every staged file with its content (a link with where it points)."""
        paths = [os.path.join(folder, name) for folder, _, names in os.walk(self.stage) for name in names]
        return {path: os.readlink(path) if os.path.islink(path) else read_bytes(path) for path in paths}

    def test_a_file_of_the_users_in_place_of_the_link_stays(self):
        own = b"#!/bin/sh\necho my own kalupa\n"
        os.makedirs(os.path.dirname(self.staged(self.link)))
        self.write(self.staged(self.link), own)
        self.install()
        self.assertFalse(os.path.islink(self.staged(self.link)))
        self.assertEqual(read_bytes(self.staged(self.link)), own)
        self.uninstall()
        self.assertEqual(read_bytes(self.staged(self.link)), own)
        self.assertFalse(os.path.exists(self.staged(self.executable)))


class Uninstall(Staged):
    def test_keeps_the_settings_the_users_skins_and_changed_schemes(self):
        self.install()
        folder = self.staged(self.program_folder)
        users = {
            "Kalupa.ini": b"[Kalupa]\r\nX=1500\r\nY=3000\r\nWall=mine.bmp\r\n",
            "mine.bmp": b"BM not really a picture",
            "mine.dat": b"[Color]\r\nText=&HFFFFFF&\r\n",
        }
        for name, content in users.items():
            self.write(os.path.join(folder, name), content)
        schemes = [name for name in self.shipped if name.lower().endswith(".dat")]
        changed = {}
        if schemes:
            changed[schemes[0]] = read_bytes(os.path.join(folder, schemes[0])) + b"Text=&H00FF00&\r\n"
            self.write(os.path.join(folder, schemes[0]), changed[schemes[0]])

        # An icon the user drew over the shipped one is theirs now.
        own_icon_name = sorted(self.icons)[0]
        own_icon = self.staged(self.icons[own_icon_name])
        self.write(own_icon, b"\x89PNG my own icon")

        self.uninstall()
        kept = dict(users, **changed)
        self.assertEqual(sorted(os.listdir(folder)), sorted(kept))
        for name, content in kept.items():
            self.assertEqual(read_bytes(os.path.join(folder, name)), content, name)
        self.assertEqual(read_bytes(own_icon), b"\x89PNG my own icon")
        for name, path in self.icons.items():
            if name != own_icon_name:
                self.assertFalse(os.path.lexists(self.staged(path)), path)
        self.assertFalse(os.path.lexists(self.staged(self.link)))
        self.assertFalse(os.path.exists(self.staged(self.entry)))

        # A second run finds nothing more to remove and still keeps them.
        self.uninstall()
        self.assertEqual(sorted(os.listdir(folder)), sorted(kept))

    def test_keeps_a_changed_kwin_script_readme_and_shell_extension(self):
        for version, form in (("GNOME Shell 43.9", "shell-42"), ("GNOME Shell 48.7", "shell-45")):
            with self.subTest(form=form):
                self.set_shell(version, form)
                self.install()
                changed = {os.path.join(self.program_folder, KWIN_SCRIPT): b"// my own\n",
                           os.path.join(self.program_folder, README): b"My notes\n",
                           os.path.join(self.extension, "extension.js"): b"// my own\n"}
                for path, content in changed.items():
                    self.write(self.staged(path), content)
                self.uninstall()
                for path, content in changed.items():
                    self.assertEqual(read_bytes(self.staged(path)), content, path)
                self.assertEqual(os.listdir(self.staged(self.extension)), ["extension.js"])
                self.assertEqual(sorted(os.listdir(self.staged(self.program_folder))), sorted([KWIN_SCRIPT, README]))
                shutil.rmtree(self.stage)

    def test_a_lock_file_left_by_a_crash_goes_and_a_held_one_stays(self):
        """The lock file a gauge holds while it runs, empty and removed at its
        end; one that a crash left holds nothing."""
        for held in (False, True):
            with self.subTest(held=held):
                self.install()
                lock_file = os.path.join(self.staged(self.program_folder), LOCK_FILE)
                descriptor = os.open(lock_file, os.O_RDWR | os.O_CREAT, 0o600)
                try:
                    if held:
                        fcntl.lockf(descriptor, fcntl.LOCK_EX | fcntl.LOCK_NB)
                    self.uninstall()
                finally:
                    os.close(descriptor)
                if held:
                    self.assertEqual(os.listdir(self.staged(self.program_folder)), [LOCK_FILE])
                else:
                    self.assertFalse(os.path.exists(self.staged(self.program_folder)))
                self.assert_nothing_installed_left()
                shutil.rmtree(self.stage)

    def test_removes_the_program_folder_once_empty_but_not_the_shared_ones(self):
        self.install()
        self.uninstall()
        self.assert_nothing_installed_left()
        self.assertFalse(os.path.exists(self.staged(self.program_folder)))
        self.assertTrue(os.path.isdir(self.staged(os.path.dirname(self.link))))
        self.assertTrue(os.path.isdir(self.staged(os.path.dirname(self.entry))))

    def test_without_a_manifest_uses_the_known_files(self):
        # A build folder that has only the folder settings of the real one.
        other_build = os.path.join(self.work, "build")
        os.makedirs(other_build)
        with open(os.path.join(options.build, "CMakeCache.txt"), encoding="utf-8") as source:
            settings = [line for line in source
                        if line.startswith(("KALUPA_INSTALL_DIR:", "KALUPA_BIN_DIR:", "KALUPA_APPLICATIONS_DIR:",
                                            "KALUPA_ICONS_DIR:", "CMAKE_INSTALL_PREFIX:"))]
        with open(os.path.join(other_build, "CMakeCache.txt"), "w", encoding="utf-8") as target:
            target.writelines(settings)
        for version, form in (("GNOME Shell 43.9", "shell-42"), ("GNOME Shell 48.7", "shell-45")):
            with self.subTest(form=form):
                self.set_shell(version, form)
                self.install()
                self.write(os.path.join(self.staged(self.program_folder), "Kalupa.ini"), b"[Kalupa]\r\nX=0\r\n")
                self.uninstall(other_build)
                self.assert_nothing_installed_left()
                self.assertEqual(os.listdir(self.staged(self.program_folder)), ["Kalupa.ini"])
                shutil.rmtree(self.stage)

    def test_a_link_to_another_program_stays(self):
        self.install()
        os.remove(self.staged(self.link))
        os.symlink("/usr/bin/true", self.staged(self.link))
        self.uninstall()
        self.assertEqual(os.readlink(self.staged(self.link)), "/usr/bin/true")
        self.assertFalse(os.path.exists(self.staged(self.executable)))


class Autostart(Staged):
    """KALUPA_AUTOSTART=1 cmake --install (scripts/install --autostart) also
    puts the desktop entry into the user's autostart folder."""

    def test_the_entry_goes_into_the_autostart_folder_and_uninstall_takes_it_away(self):
        for config_home in (None, os.path.join(self.work, "config")):
            with self.subTest(config_home=config_home):
                extra = {"XDG_CONFIG_HOME": config_home} if config_home else {}
                autostart = os.path.join(config_home or os.path.join(self.home, ".config"), "autostart",
                                         "kalupa.desktop")
                self.install(KALUPA_AUTOSTART="1", **extra)
                self.assertEqual(read_bytes(self.staged(autostart)), read_bytes(self.staged(self.entry)))
                self.assertIn(autostart, self.manifest())
                self.uninstall(**extra)
                self.assertFalse(os.path.exists(self.staged(autostart)))
                self.assert_nothing_installed_left()

    def test_without_it_no_autostart_entry(self):
        self.install()
        self.assertFalse(os.path.exists(self.staged(os.path.join(self.home, ".config"))))

    def test_an_autostart_entry_for_another_program_stays(self):
        autostart = self.staged(os.path.join(self.home, ".config", "autostart", "kalupa.desktop"))
        os.makedirs(os.path.dirname(autostart))
        own = b"[Desktop Entry]\nType=Application\nName=Kalupa\nTryExec=/opt/other/kalupa\nExec=/opt/other/kalupa\n"
        self.write(autostart, own)
        self.install()
        self.uninstall()
        self.assertEqual(read_bytes(autostart), own)
        self.assert_nothing_installed_left()


class DesktopEntryPaths(unittest.TestCase):
    """The link and entry step on its own, for folders under the prefix whose
    names hold a space, quotes, $, % and a backslash."""

    def test_exec_names_the_program_exactly(self):
        work = tempfile.mkdtemp(prefix="kalupa-entry-")
        self.addCleanup(shutil.rmtree, work, True)
        stage = os.path.join(work, "stage")
        staged_entry = os.path.join(work, "staged", "kalupa.desktop")
        os.makedirs(os.path.dirname(staged_entry))
        prefix = "/opt/my programs"
        program_folder = 'lib/ka$lu"pa `100%` \\ z'
        result = subprocess.run(
            ["cmake", "-DCMAKE_INSTALL_PREFIX=" + prefix, "-DkalupaInstallDir=" + program_folder,
             "-DkalupaBinDir=bin", "-DkalupaApplicationsDir=share/applications",
             "-DkalupaDesktopTemplate=" + os.path.join(options.source, "app", "kalupa.desktop.in"),
             "-DkalupaDesktopStaged=" + staged_entry,
             "-P", os.path.join(options.source, "app", "install_entry.cmake")],
            env=dict(os.environ, DESTDIR=stage, HOME=work), stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
            text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stdout)
        executable = prefix + "/" + program_folder + "/kalupa"
        self.assertEqual(os.readlink(stage + prefix + "/bin/kalupa"), executable)
        keys = desktop_entry(stage + prefix + "/share/applications/kalupa.desktop")
        self.assertEqual(command_arguments(keys["Exec"]), [executable])
        self.assertEqual(unescape_string(keys["TryExec"]), executable)


def main():
    global options
    parser = argparse.ArgumentParser()
    for name in ("--build", "--source", "--install-dir", "--bin-dir", "--applications-dir", "--icons-dir",
                 "--prefix"):
        parser.add_argument(name, required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
