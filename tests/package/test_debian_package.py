"""The Debian package on this machine: installed, its files sit where the
desktop looks for them and the installed client opens the web application in
a window the desktop entry names; removed, it leaves nothing of its own behind
except the user's profile folder.

Environment: VELMORA_DEB (the package file), VELMORA_APP_URL (the address the
package's client was built with). Installs and removes the package, so it
needs root or sudo."""

import configparser
import os
import pathlib
import re
import struct
import subprocess
import sys
import unittest
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
from harness.testcase import ClientTestCase  # noqa: E402
import session  # noqa: E402

# The program's identity and icon set, written out here on purpose: the
# package must carry these, whatever the build's own files say.
PROGRAM = "/usr/bin/velmora"
IDENTIFIER = "com.zorvan.capsule"
PRODUCT = "Velmora"
DESCRIPTION = "Velmora · AI 时间胶囊"
VERSION = "1.0.0"
ICON_SIZES = (16, 32, 48, 64, 128, 256)
ENGINE_MODULE = "/usr/lib/velmora/velmora-webkitgtk.so"
# Libraries the client links or loads, which the computed dependencies must name.
NEEDED_PACKAGES = ("libgtk-3-0", "libwebkit2gtk-4.1-0", "libicu72", "libpcre2-8-0", "libc6")

SUDO = [] if os.geteuid() == 0 else ["sudo"]


def deb():
    return os.environ["VELMORA_DEB"]


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True, check=True).stdout


def package_field(name):
    return run(["dpkg-deb", "--field", deb(), name]).strip()


def package_paths():
    """Every path the package holds, as absolute paths."""
    listing = run(["dpkg-deb", "--contents", deb()])
    paths = []
    for line in listing.splitlines():
        name = line.split(None, 5)[5].split(" -> ")[0]
        path = "/" + name.lstrip("./").rstrip("/")
        if path != "/":
            paths.append(path)
    return paths


def install():
    subprocess.run([*SUDO, "dpkg", "-i", deb()], capture_output=True, text=True, check=True)


def remove():
    subprocess.run([*SUDO, "dpkg", "-r", package_field("Package")], capture_output=True,
                   text=True, check=True)


def png_size(path):
    data = pathlib.Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", data[16:24])


def desktop_entry():
    parser = configparser.ConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(f"/usr/share/applications/{IDENTIFIER}.desktop", encoding="utf-8")
    return parser["Desktop Entry"]


class InstalledPackage(ClientTestCase):
    @classmethod
    def setUpClass(cls):
        install()
        cls.addClassCleanup(remove)
        os.environ["VELMORA_CLIENT"] = PROGRAM
        super().setUpClass()

    def test_package_fields_come_from_the_identity_and_the_binaries(self):
        self.assertEqual(package_field("Version"), VERSION)
        # Debian's synopsis leaves out the package's own name.
        self.assertEqual(package_field("Description").splitlines()[0], "AI 时间胶囊")
        depends = {re.split(r"[ (]", item.strip())[0]
                   for item in package_field("Depends").replace("|", ",").split(",")}
        for needed in NEEDED_PACKAGES:
            self.assertIn(needed, depends)

    def test_files_are_where_the_desktop_looks_for_them(self):
        self.assertTrue(os.access(PROGRAM, os.X_OK), PROGRAM)
        self.assertTrue(os.path.isfile(ENGINE_MODULE), ENGINE_MODULE)

        entry = desktop_entry()
        self.assertEqual(entry["Type"], "Application")
        self.assertEqual(entry["Name"], PRODUCT)
        self.assertEqual(entry["Comment"], DESCRIPTION)
        self.assertEqual(entry["Icon"], IDENTIFIER)
        self.assertEqual(run(["sh", "-c", 'command -v "$0"', entry["Exec"]]).strip(), PROGRAM)
        self.assertTrue(entry["Categories"].strip(";"))

        found = sorted(pathlib.Path("/usr/share/icons/hicolor").glob(f"*/apps/{IDENTIFIER}.*"))
        self.assertEqual([str(p) for p in found], sorted(
            f"/usr/share/icons/hicolor/{n}x{n}/apps/{IDENTIFIER}.png" for n in ICON_SIZES))
        for size in ICON_SIZES:
            path = f"/usr/share/icons/hicolor/{size}x{size}/apps/{IDENTIFIER}.png"
            self.assertEqual(png_size(path), (size, size), path)

        metainfo = ElementTree.parse(f"/usr/share/metainfo/{IDENTIFIER}.metainfo.xml").getroot()
        self.assertEqual(metainfo.findtext("id"), IDENTIFIER)
        self.assertEqual(metainfo.findtext("name"), PRODUCT)
        self.assertEqual(metainfo.findtext("launchable"), f"{IDENTIFIER}.desktop")
        self.assertEqual(metainfo.find("releases/release").get("version"), VERSION)

    def test_installed_client_opens_the_app_and_ends_with_0(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        report = self.wait_for_report("loaded", client)
        self.assertEqual(report["href"], session.app_url())
        self.assertEqual(self.windows.title(window), PRODUCT)
        # The desktop groups the window under its entry by the window's class.
        wm_class = self.session.display.run(["xprop", "-id", str(window), "WM_CLASS"])
        self.assertEqual(re.findall(r'"([^"]*)"', wm_class)[-1], desktop_entry()["StartupWMClass"])
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


class RemovedPackage(ClientTestCase):
    @classmethod
    def setUpClass(cls):
        os.environ["VELMORA_CLIENT"] = PROGRAM
        super().setUpClass()

    def test_removal_leaves_only_the_profile_folder(self):
        # The package's own paths, and the places a package's scripts keep state.
        package = package_field("Package")
        state = [f"{folder}/{package}" for folder in
                 ("/etc", "/var/lib", "/var/cache", "/var/log", "/usr/lib", "/usr/share", "/opt")]
        ours = [path for path in package_paths() + state if not os.path.lexists(path)]
        install()
        home = self.session.new_home()
        client = self.launch(home=home)
        window = self.wait_for_main_window(client)
        self.wait_for_report("loaded", client)
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())
        profile = home / ".local/share" / IDENTIFIER
        kept = sorted(str(p.relative_to(profile)) for p in profile.rglob("*"))
        self.assertTrue(kept, "the client wrote no profile")

        remove()
        self.assertEqual([path for path in ours if os.path.lexists(path)], [])
        self.assertEqual(sorted(str(p.relative_to(profile)) for p in profile.rglob("*")), kept)


if __name__ == "__main__":
    unittest.main()
