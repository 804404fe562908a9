"""velmora.exe under Wine, in a fresh prefix: without an engine runtime it shows
the missing-runtime dialog, whose link opens the download page and leaves it
open, and ends with exit code 101 once the dialog is closed, having written
nothing to its profile folder. (With a runtime registered, see
test_engine_binding.py.)

Environment: VELMORA_EXE (the program), VELMORA_WINDOW_PROBE (window_probe.exe),
VELMORA_WINE_ARTIFACTS (a folder for the screenshot and logs)."""

import glob
import os
import pathlib
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "e2e"))
from harness import procs  # noqa: E402
from harness.display import Display  # noqa: E402

WINE = "/usr/lib/wine/wine64"
DOWNLOAD_PAGE = "https://developer.microsoft.com/en-us/microsoft-edge/webview2/"
# The dialog's text as Windows reports it (line breaks shown as \n), with
# the link in the task dialog's link markup.
DIALOG_TEXT = (
    "Could not find the WebView2 Runtime.\\n\\n"
    "Make sure it is installed or download it from "
    f'<A HREF="{DOWNLOAD_PAGE}">{DOWNLOAD_PAGE}</A>\\n\\n'
    "You may have it installed on another user account, but it is not available for this one.\\n")
MISSING_RUNTIME_REPORT = ("Failed to setup app: runtime error: "
                          "Could not find the webview runtime, make sure it is installed")
WINDOW_LIMIT = 120.0
EXIT_LIMIT = 30.0


class WinePrefix:
    """A new Wine prefix in a temporary folder, with a home of its own and a
    recorder in place of the web browser, so that opened addresses are
    written to a file."""

    def __init__(self, display_env, artifacts):
        self.folder = tempfile.mkdtemp(prefix="velmora-wine-")
        self.opened = pathlib.Path(self.folder) / "opened-urls.txt"
        # A home of its own: Wine links the user's Desktop and Documents
        # folders to the home's, and nothing a test installs may land in ours.
        home = pathlib.Path(self.folder) / "home"
        home.mkdir()
        self.env = dict(os.environ, **display_env, HOME=str(home), WINEPREFIX=self.folder,
                        WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml,winemenubuilder.exe=")
        self.artifacts = artifacts
        self.run(["wineboot", "--init"])
        recorder = pathlib.Path(self.folder) / "record-url.sh"
        recorder.write_text(f'#!/bin/sh\nprintf "%s\\n" "$@" >> "{self.opened}"\n')
        recorder.chmod(0o755)
        self.reg_add(r"HKCU\Software\Wine\WineBrowser", "Browsers", str(recorder))

    def run(self, argv, **options):
        return subprocess.run([WINE, *argv], env=self.env, capture_output=True, text=True,
                              timeout=300, **options)

    def reg_add(self, key, name, value):
        result = self.run(["reg", "add", key, "/v", name, "/d", value, "/f"])
        if result.returncode != 0:
            raise RuntimeError(f"reg add {key} failed: {result.stderr}")

    def start(self, program):
        log = open(os.path.join(self.artifacts, "velmora-stderr.log"), "w+")
        process = subprocess.Popen([WINE, program], env=self.env, stdout=subprocess.DEVNULL,
                                   stderr=log, start_new_session=True)
        return process, log

    def local_app_data(self):
        return glob.glob(os.path.join(self.folder, "drive_c", "users", "*", "AppData", "Local"))

    def stop(self):
        subprocess.run(["wineserver", "-k"], env=self.env, capture_output=True)
        subprocess.run(["wineserver", "-w"], env=self.env, capture_output=True)
        subprocess.run(["rm", "-rf", self.folder])


class WineTestCase(unittest.TestCase):
    display_size = (1920, 1080)

    @classmethod
    def setUpClass(cls):
        cls.exe = os.environ["VELMORA_EXE"]
        cls.probe = os.environ["VELMORA_WINDOW_PROBE"]
        cls.artifacts = os.environ.get("VELMORA_WINE_ARTIFACTS", tempfile.gettempdir())
        os.makedirs(cls.artifacts, exist_ok=True)
        cls.display = Display(size=cls.display_size, log_dir=cls.artifacts).start()
        cls.addClassCleanup(cls.display.stop)
        # Making a prefix takes tens of seconds: one per test class.
        cls.prefix = WinePrefix(cls.display.env(), cls.artifacts)
        cls.addClassCleanup(cls.prefix.stop)

    def start_program(self):
        process, log = self.prefix.start(self.exe)
        self.addCleanup(log.close)
        self.addCleanup(lambda: process.poll() is None and procs.end_process_group(process))
        return process, log

    def wait_for_exit(self, process, log):
        try:
            code = process.wait(EXIT_LIMIT)
        except subprocess.TimeoutExpired:
            self.fail(f"velmora.exe did not end within {EXIT_LIMIT} s")
        log.seek(0)
        return code, log.read()

    def probe_window(self, title):
        """What Windows reports about the window and its children, or None."""
        result = self.prefix.run([self.probe, title])
        if result.returncode != 0:
            return None
        return [line.split("\t", 2) for line in result.stdout.splitlines()]


class MissingRuntime(WineTestCase):
    def test_dialog_link_and_exit_code(self):
        local = self.prefix.local_app_data()
        before = {path: sorted(os.listdir(path)) for path in local}
        process, log = self.start_program()

        window = procs.wait_until(
            lambda: self.display.run(["xdotool", "search", "--name", "^Error$"], ok_codes=[0, 1]),
            WINDOW_LIMIT)
        self.assertTrue(window, "no window titled \"Error\" appeared")
        window = window.split()[0]
        dialog = procs.wait_until(lambda: self.probe_window("Error"), WINDOW_LIMIT)
        self.display.screenshot(os.path.join(self.artifacts, "missing-runtime-dialog.png"))

        # The task dialog: the title, the error icon (a static picture),
        # the text with its link, and one OK button.
        self.assertEqual(dialog[0], ["window", "#32770", "Error"])
        children = [child[1:] for child in dialog[1:]]
        self.assertIn(["SysLink", DIALOG_TEXT], children)
        self.assertEqual([text for kind, text in children if kind == "Button"], ["OK"])
        self.assertIn("Static", [kind for kind, _ in children])

        # The link opens the download page with the default handler (here
        # the recorder) and the dialog stays.
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.display.run(["xdotool", "key", "Tab"])
        self.display.run(["xdotool", "key", "Return"])
        opened = procs.wait_until(
            lambda: self.prefix.opened.exists() and self.prefix.opened.read_text(), 30)
        self.assertEqual(opened, DOWNLOAD_PAGE + "\n")
        time.sleep(1)
        self.assertIsNotNone(self.probe_window("Error"), "the link closed the dialog")
        self.assertIsNone(process.poll(), "the program ended while its dialog was open")

        # Closing the dialog ends the program with the fatal exit code. (Esc
        # closes it on Windows; Wine's task dialog takes no Esc without a
        # Cancel button, so the close command is used here.)
        self.display.run(["xdotool", "windowactivate", "--sync", window], check=False)
        self.display.run(["xdotool", "key", "alt+F4"])
        code, report = self.wait_for_exit(process, log)
        self.assertEqual(code, 101, report)
        self.assertIn(MISSING_RUNTIME_REPORT, report)
        self.assertEqual(report.count("\n"), 1, "one line of report: " + report)
        self.assertIsNone(self.probe_window("Error"))

        # Nothing was written for the profile: the local application-data
        # folder is as it was.
        after = {path: sorted(os.listdir(path)) for path in self.prefix.local_app_data()}
        self.assertEqual(after, before)
        self.assertEqual(glob.glob(os.path.join(self.prefix.folder, "drive_c", "users", "*",
                                                "AppData", "Local", "com.zorvan.capsule")), [])


if __name__ == "__main__":
    unittest.main()
