"""Fatal stops of the real client: started where it cannot run, it writes one
line naming the failure on its standard error stream and ends with exit
code 101, without a window."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest

from harness import client as client_module
from harness.testcase import ClientTestCase, EXIT_LIMIT

IDENTIFIER = "com.zorvan.capsule"
FATAL_EXIT_CODE = 101
NOBODY = 65534  # an ordinary user: root writes into folders whatever their mode says

# Runs the rest of the command line with its first argument made a read-only
# mount, in the client's private mount namespace, so even root cannot write there.
READ_ONLY_MOUNT = ["sh", "-c",
                   'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift && exec "$@"',
                   "sh"]


class FatalStop(ClientTestCase):
    def assertFatalStop(self, client, report_start):
        """The client ends with 101, silent on stdout, with exactly one line on
        stderr that starts with report_start; returns that line."""
        code = client.wait(EXIT_LIMIT)
        if code is None:
            client.stop()
            self.fail(f"the client did not end within {EXIT_LIMIT} s" + client.describe())
        self.assertEqual(code, FATAL_EXIT_CODE, client.describe())
        out, err = client.output()
        self.assertEqual(out, "", client.describe())
        lines = err.split("\n")
        self.assertEqual(len(lines), 2, f"not exactly one line on stderr: {err!r}")
        self.assertEqual(lines[1], "", f"the report does not end its line: {err!r}")
        self.assertTrue(lines[0].startswith(report_start), f"{lines[0]!r} != {report_start!r}...")
        return lines[0]

    def test_without_a_display(self):
        home = self.session.new_home()
        # No DISPLAY and no WAYLAND_DISPLAY: the window system cannot start.
        client = client_module.Client([self.client_path], self.session.certs.bundle, {}, home)
        self.addCleanup(client.stop)
        self.assertNotIn("DISPLAY", client.env)
        self.assertNotIn("WAYLAND_DISPLAY", client.env)
        client.start()
        line = self.assertFatalStop(client, "error while running the application: ")
        self.assertIn("display", line)
        self.assertFalse((home / ".local/share" / IDENTIFIER).exists(),
                         "the profile folder was made although no window could open")

    def test_profile_folder_that_cannot_be_made(self):
        cases = {
            # The data folder lies below a file.
            "data folder below a file": lambda home: (home / "a-file", home / "a-file" / "data"),
            # The data folder is a file itself.
            "data folder is a file": lambda home: (home / "data", home / "data"),
            # The profile folder's own name is taken by a file.
            "profile folder is a file":
                lambda home: (home / "data" / IDENTIFIER, home / "data"),
        }
        for name, layout in cases.items():
            with self.subTest(name):
                home = self.session.new_home()
                blocker, data_home = layout(home)
                blocker.parent.mkdir(parents=True, exist_ok=True)
                blocker.write_text("a file where a folder should be\n")
                client = self.launch(home=home, extra_env={"XDG_DATA_HOME": str(data_home)})
                profile = data_home / IDENTIFIER
                self.assertFatalStop(
                    client, f"Failed to setup app: cannot create the profile folder {profile}: ")
                self.assertTrue(blocker.is_file(), "the client replaced the file in its way")

    def ordinary_user_can_run_client(self):
        probe = subprocess.run(["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                                "--clear-groups", "test", "-x", str(self.client_path)])
        return probe.returncode == 0

    def test_existing_profile_folder_that_takes_no_files(self):
        # Each case: how the folder is made read-only, the command prefix
        # that runs the client, and the system's text for the refusal.
        cases = {
            "folder without write permission, ordinary user": (
                lambda profile: profile.chmod(0o555),
                lambda profile: ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}",
                                 "--clear-groups"],
                "Permission denied"),
            "read-only file system, even for root": (
                lambda profile: None,
                lambda profile: [*READ_ONLY_MOUNT, str(profile)],
                "Read-only file system"),
        }
        for name, (lock, prefix, reason) in cases.items():
            with self.subTest(name):
                if prefix(None)[0] == "setpriv" and not self.ordinary_user_can_run_client():
                    self.skipTest("the ordinary user cannot reach the client program here "
                                  "(a folder above the build is closed to it)")
                # Outside the session's private folder, so that the ordinary
                # user reaches it; everything in it belongs to that user.
                home = pathlib.Path(tempfile.mkdtemp(prefix="velmora-e2e-ro-"))
                self.addCleanup(shutil.rmtree, home, ignore_errors=True)
                home.chmod(0o755)
                client_module.make_home(home)
                profile = home / ".local/share" / IDENTIFIER
                profile.mkdir()
                (profile / "kept").write_text("what an earlier run left\n")
                for path in [home, *home.rglob("*")]:
                    os.chown(path, NOBODY, NOBODY)
                lock(profile)
                client = client_module.Client(
                    [*prefix(profile), self.client_path], self.session.certs.bundle,
                    self.session.display.env(), home)
                self.addCleanup(client.stop)
                client.start()
                line = self.assertFatalStop(client, "Failed to setup app: ")
                self.assertEqual(
                    line, f"Failed to setup app: cannot write to the profile folder {profile}: {reason}")
                self.assertEqual(sorted(p.name for p in profile.iterdir()), ["kept"],
                                 "the client left something behind in the folder")


if __name__ == "__main__":
    unittest.main()
