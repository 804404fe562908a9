"""The Windows installer under Wine, in a fresh prefix: a silent install puts
the program, its uninstaller, a Start-menu shortcut and the uninstall entry
into the user's own folders and registry and nothing else; the installed
program shows the missing-runtime dialog and ends with 101; a silent
uninstall removes all of it and leaves the profile folder alone. The
installer itself carries the product's icon and version.

Environment: VELMORA_INSTALLER (velmora-setup-<version>.exe), VELMORA_EXE (the
stripped program it was made from), VELMORA_EXE_DEBUG (that program's debug
information, kept beside it and not shipped), VELMORA_WINDOW_PROBE (window_probe.exe),
VELMORA_WINE_ARTIFACTS (a folder for logs)."""

import glob
import hashlib
import os
import struct
import pathlib
import subprocess
import tempfile
import unittest
import zlib

import test_missing_runtime as wine_checks
from harness import procs

# The identity, written out here on purpose.
PRODUCT = "Velmora"
VERSION = "1.0.0"
PUBLISHER = "zorvan"
IDENTIFIER = "com.zorvan.capsule"
UNINSTALL_KEY = rf"HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\{IDENTIFIER}"
INSTALL_LIMIT = 120.0


def files_below(folder):
    """Every file and folder below `folder`, relative, except the temporary
    folder; through links too, as the user's Desktop and Documents are links."""
    found = set()
    for parent, folders, files in os.walk(folder, followlinks=True):
        for name in folders + files:
            relative = os.path.relpath(os.path.join(parent, name), folder)
            if "/AppData/Local/Temp" not in "/" + relative:
                found.add(relative)
    return found


def holds_one_of(folder, paths):
    """Whether `folder` is a folder above one of `paths` (and not one of them)."""
    return folder not in paths and any(p.startswith(folder + "/") for p in paths)


def icon_images(ico):
    """The images of an .ico file (their SHA-256), by (width, height)."""
    count = struct.unpack("<H", ico[4:6])[0]
    images = {}
    for i in range(count):
        width, height, _, _, _, _, size, offset = struct.unpack(
            "<BBBBHHII", ico[6 + 16 * i:22 + 16 * i])
        images[(width or 256, height or 256)] = hashlib.sha256(ico[offset:offset + size]).hexdigest()
    return images


class InstallerFile(unittest.TestCase):
    """What Explorer shows for the installer file, read with icoutils."""

    def resources(self, kind, *options):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["wrestool", "-x", *options, f"--type={kind}", "-o", folder,
                            os.environ["VELMORA_INSTALLER"]], check=True)
            return [path.read_bytes() for path in sorted(pathlib.Path(folder).iterdir())]

    def test_carries_the_product_icon(self):
        icon_set = (pathlib.Path(__file__).resolve().parents[2] / "icons" / "icon.ico").read_bytes()
        groups = self.resources(14)
        self.assertEqual(len(groups), 1)
        self.assertEqual(icon_images(groups[0]), icon_images(icon_set))

    def test_carries_the_product_version(self):
        [block] = self.resources(16, "--raw")
        fixed = block.index(struct.pack("<I", 0xFEEF04BD))
        file_ms, file_ls, product_ms, product_ls = struct.unpack("<IIII", block[fixed + 8:fixed + 24])
        self.assertEqual((file_ms, file_ls, product_ms, product_ls),
                         (0x00010000, 0, 0x00010000, 0))
        for name, value in (("ProductName", PRODUCT), ("ProductVersion", VERSION),
                            ("CompanyName", PUBLISHER)):
            key = name.encode("utf-16-le") + b"\0\0"
            after = block[block.index(key) + len(key):]
            self.assertEqual(after.lstrip(b"\0")[:len(value) * 2], value.encode("utf-16-le"), name)


def pe_header_and_sections(data):
    """The COFF header's link time and symbol count, and each section's name
    (long names read from the string table) with its raw bytes."""
    header = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[header:header + 4] == b"PE\0\0"
    count, stamp, symbols_at, symbol_count, optional_size = struct.unpack_from(
        "<2xHIIIH", data, header + 4)
    strings = symbols_at + 18 * symbol_count
    sections = {}
    for index in range(count):
        entry = header + 24 + optional_size + 40 * index
        name = data[entry:entry + 8].rstrip(b"\0").decode()
        if name.startswith("/"):
            start = strings + int(name[1:])
            name = data[start:data.index(b"\0", start)].decode()
        raw_size, raw_at = struct.unpack_from("<II", data, entry + 16)
        sections[name] = data[raw_at:raw_at + raw_size]
    return stamp, symbol_count, sections


class ShippedProgram(unittest.TestCase):
    """The installer ships the program without debug information or symbols;
    those are in the separate debug file that the program names."""

    def test_stripped_with_a_link_to_its_debug_file(self):
        stamp, symbols, sections = pe_header_and_sections(
            pathlib.Path(os.environ["VELMORA_EXE"]).read_bytes())
        self.assertEqual(stamp, 0, "a link time in the PE header")
        self.assertEqual(symbols, 0)
        self.assertEqual([name for name in sections if name.startswith(".debug")], [])
        debug_file = pathlib.Path(os.environ["VELMORA_EXE_DEBUG"]).read_bytes()
        link = sections[".gnu_debuglink"]
        name = b"velmora.exe.debug\0"
        name_size = (len(name) + 3) // 4 * 4  # the name is padded to 4 bytes, then the CRC
        self.assertEqual(link[:len(name)], name)
        self.assertEqual(struct.unpack_from("<I", link, name_size)[0], zlib.crc32(debug_file))

    def test_debug_file_holds_the_debug_information(self):
        _, symbols, sections = pe_header_and_sections(
            pathlib.Path(os.environ["VELMORA_EXE_DEBUG"]).read_bytes())
        self.assertGreater(symbols, 1000)
        self.assertIn(".debug_info", sections)


class Installer(wine_checks.WineTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.installer = os.environ["VELMORA_INSTALLER"]
        cls.user = pathlib.Path(glob.glob(os.path.join(cls.prefix.folder, "drive_c", "users",
                                                       "*", "AppData"))[0]).parent
        cls.install_dir = cls.user / "AppData/Local/Programs" / PRODUCT
        cls.shortcut = (cls.user / "AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
                        / f"{PRODUCT}.lnk")
        cls.profile = cls.user / "AppData/Local" / IDENTIFIER

    def run_and_wait(self, program, *args):
        """Runs a program in the prefix to its end, and everything it started."""
        result = self.prefix.run([program, *args])
        subprocess.run(["wineserver", "-w"], env=self.prefix.env, timeout=INSTALL_LIMIT)
        return result

    def uninstall_entry(self):
        """The uninstall entry's values, or None when there is no entry."""
        result = self.prefix.run(["reg", "query", UNINSTALL_KEY])
        if result.returncode != 0:
            return None
        values = {}
        for line in result.stdout.splitlines():
            parts = line.strip().split(None, 2)
            if len(parts) == 3 and parts[1].startswith("REG_"):
                values[parts[0]] = parts[2]
        return values

    def test_install_run_uninstall(self):
        drive = pathlib.Path(self.prefix.folder) / "drive_c"
        before = files_below(drive)

        result = self.run_and_wait(self.installer, "/S")
        self.assertEqual(result.returncode, 0, result.stderr)
        program = self.install_dir / "velmora.exe"
        self.assertEqual(program.read_bytes(), pathlib.Path(self.exe).read_bytes())
        self.assertTrue((self.install_dir / "uninstall.exe").is_file())
        windows_dir = "C:\\" + str(self.install_dir.relative_to(drive)).replace("/", "\\")
        target = windows_dir + "\\velmora.exe"
        link = self.shortcut.read_bytes()
        self.assertTrue(target.encode() in link or target.encode("utf-16-le") in link,
                        f"the shortcut does not point to {target}")

        entry = self.uninstall_entry()
        self.assertEqual({k: entry.get(k) for k in
                          ("DisplayName", "DisplayVersion", "Publisher", "DisplayIcon",
                           "UninstallString", "QuietUninstallString")}, {
            "DisplayName": PRODUCT,
            "DisplayVersion": VERSION,
            "Publisher": PUBLISHER,
            "DisplayIcon": windows_dir + "\\velmora.exe,0",
            "UninstallString": f'"{windows_dir}\\uninstall.exe"',
            "QuietUninstallString": f'"{windows_dir}\\uninstall.exe" /S',
        })

        # Nothing else: the new files are the install folder's and the
        # shortcut (and the folders that hold them).
        added = files_below(drive) - before
        expected = {str(p.relative_to(drive)) for p in
                    (self.install_dir, program, self.install_dir / "uninstall.exe", self.shortcut)}
        self.assertEqual({p for p in added if not holds_one_of(p, expected)}, expected)

        self.check_missing_runtime_dialog(program)

        # The user's profile (the engine cannot make one under Wine).
        self.profile.mkdir(parents=True, exist_ok=True)
        (self.profile / "Cookies").write_bytes(b"kept")
        result = self.run_and_wait(self.install_dir / "uninstall.exe", "/S")
        self.assertEqual(result.returncode, 0, result.stderr)
        gone = procs.wait_until(lambda: not self.install_dir.exists(), INSTALL_LIMIT)
        self.assertTrue(gone, f"{self.install_dir} is still there: "
                              f"{sorted(files_below(self.install_dir))}")
        self.assertFalse(self.shortcut.exists())
        self.assertIsNone(self.uninstall_entry())
        self.assertEqual((self.profile / "Cookies").read_bytes(), b"kept")

    def check_missing_runtime_dialog(self, program):
        self.exe = str(program)
        process, log = self.start_program()
        # The window first, then what Windows reports about it.
        window = procs.wait_until(
            lambda: self.display.run(["xdotool", "search", "--name", "^Error$"], ok_codes=[0, 1]),
            wine_checks.WINDOW_LIMIT)
        self.assertTrue(window, "the installed program showed no window titled \"Error\"")
        dialog = procs.wait_until(lambda: self.probe_window("Error"), wine_checks.WINDOW_LIMIT)
        self.assertIn(["SysLink", wine_checks.DIALOG_TEXT], [child[1:] for child in dialog[1:]])
        window = window.split()[0]
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.display.run(["xdotool", "key", "alt+F4"])
        code, report = self.wait_for_exit(process, log)
        self.assertEqual(code, 101, report)

if __name__ == "__main__":
    unittest.main()
