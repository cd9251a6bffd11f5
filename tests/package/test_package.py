"""The Windows download: packs the zip with the build's own recipe into a
temporary folder and checks what a user unzips: one folder with kalupa.exe,
the shipped skins and their colour schemes, and a read-me with CRLF lines;
and the program itself: a 64-bit Windows-subsystem executable (no console
window) whose version resource and manifest say what the build promises."""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile

options = None

IMAGE_SUBSYSTEM_WINDOWS_GUI = 2
IMAGE_FILE_MACHINE_AMD64 = 0x8664
VS_FIXEDFILEINFO_SIGNATURE = 0xFEEF04BD


def version_numbers(text):
    return tuple(int(part) for part in text.split("."))


class Zip(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.name = "kalupa-%s-windows-x64" % options.version
        cls.zip_path = os.path.join(cls.folder.name, cls.name + ".zip")
        subprocess.run([options.cmake, "-DPROGRAM=" + options.program, "-DSKINS=" + options.skins,
                        "-DREADME=" + options.readme, "-DSTAGE=" + os.path.join(cls.folder.name, "stage", cls.name),
                        "-DZIP=" + cls.zip_path, "-P", options.pack], check=True, timeout=60)

    @classmethod
    def tearDownClass(cls):
        cls.folder.cleanup()

    def test_one_folder_with_the_program_the_skins_their_schemes_and_a_read_me(self):
        with zipfile.ZipFile(self.zip_path) as archive:
            files = sorted(name for name in archive.namelist() if not name.endswith("/"))
            shipped = sorted(name for name in os.listdir(options.skins)
                             if os.path.splitext(name)[1].lower() in (".bmp", ".jpg", ".gif", ".dat"))
            self.assertEqual(files, sorted(self.name + "/" + name for name in ["kalupa.exe", "README.txt", *shipped]))
            with open(options.program, "rb") as program:
                self.assertEqual(archive.read(self.name + "/kalupa.exe"), program.read())
            readme = archive.read(self.name + "/README.txt")
        self.assertNotIn(b"\n", readme.replace(b"\r\n", b""), "every line of the read-me ends in CRLF")
        self.assertIn(b"kalupa.exe", readme)


class Program(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(options.program, "rb") as program:
            cls.image = program.read()

    def header(self):
        (pe_offset,) = struct.unpack_from("<I", self.image, 0x3C)
        self.assertEqual(self.image[pe_offset:pe_offset + 4], b"PE\0\0")
        machine, = struct.unpack_from("<H", self.image, pe_offset + 4)
        optional = pe_offset + 24
        magic, = struct.unpack_from("<H", self.image, optional)
        subsystem, = struct.unpack_from("<H", self.image, optional + 68)
        return machine, magic, subsystem

    def test_a_64_bit_program_of_the_windows_subsystem(self):
        machine, magic, subsystem = self.header()
        self.assertEqual(machine, IMAGE_FILE_MACHINE_AMD64)
        self.assertEqual(magic, 0x20B, "PE32+")
        self.assertEqual(subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI, "no console window opens beside the gauge")

    def test_the_version_resource_carries_the_builds_one_version(self):
        signature = struct.pack("<I", VS_FIXEDFILEINFO_SIGNATURE)
        at = self.image.find(signature)
        self.assertGreater(at, 0, "a fixed version record")
        file_ms, file_ls, product_ms, product_ls = struct.unpack_from("<IIII", self.image, at + 8)
        major, minor, patch, tweak = version_numbers(options.version)
        self.assertEqual((file_ms >> 16, file_ms & 0xFFFF, file_ls >> 16, file_ls & 0xFFFF),
                         (major, minor, patch, tweak))
        self.assertEqual((product_ms, product_ls), (file_ms, file_ls))
        # The text value follows its key, the key's NUL and the padding to four bytes.
        text = re.escape("FileVersion".encode("utf-16-le")) + b"(?:\0\0)+" + re.escape(
            options.version.encode("utf-16-le"))
        self.assertRegex(self.image, re.compile(text), "the version as text too")

    def test_the_manifest_asks_for_per_monitor_dpi_and_common_controls_6_and_no_utf8_code_page(self):
        start = self.image.find(b"<assembly")
        end = self.image.find(b"</assembly>", start)
        self.assertGreater(start, 0, "an embedded manifest")
        manifest = self.image[start:end].decode("utf-8")
        self.assertIn("PerMonitorV2", manifest)
        self.assertIn('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"', manifest)
        self.assertNotIn("<activeCodePage", manifest, "the settings files stay in the ANSI code page")


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    for name in ("cmake", "pack", "program", "skins", "readme", "version"):
        parser.add_argument("--" + name, required=True)
    options, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)
