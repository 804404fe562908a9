"""Starting and ending: closing the window ends the process with 0, arguments
are ignored, a second copy is a second independent process, and a broken
engine install shows the missing-runtime dialog and ends with 101."""

import os
import pathlib
import shutil
import unittest

import session
from harness.testcase import ClientTestCase, EXIT_LIMIT

# Arguments a user or another program might pass; the client reads none of them.
ARGUMENTS = ["--help", "--version", "-v", "--url=https://127.0.0.1:1/", "https://example.invalid/",
             "/t/popup", "--width=10", "ünïcödé", "", "--"]


class Lifecycle(ClientTestCase):
    def test_closing_the_window_exits_with_0(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.wait_for_report("loaded", client)
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_closing_before_the_page_has_loaded_exits_with_0(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_arguments_change_nothing(self):
        client = self.launch(ARGUMENTS)
        window = self.wait_for_main_window(client)
        report = self.wait_for_report("loaded", client)
        self.assertEqual(report["href"], session.app_url())
        self.assertEqual(self.windows.title(window), "Velmora")
        rect = self.windows.wait_for_settled_rect(window)
        self.assertEqual((rect.width, rect.height), (1200, 800))
        paths = [r["path"] for r in self.webapp.requests.since(self.requests_mark)]
        self.assertNotIn("/t/popup", paths)
        self.assertEqual(self.windows.of_process(client.pid), [window])
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())
        self.assertEqual(client.output()[0], "", "the client wrote to its standard output")

    def test_two_copies_run_side_by_side(self):
        home = self.session.new_home()  # the same user starts it twice
        first = self.launch(home=home)
        first_window = self.wait_for_main_window(first)
        self.wait_for_report("loaded", first)
        loaded_mark = self.webapp.reports.last_seq

        second = self.launch(home=home)
        second_window = self.wait_for_main_window(second)
        self.wait_for_report("loaded", second, since=loaded_mark)

        self.assertNotEqual(first.pid, second.pid)
        self.assertNotEqual(first_window, second_window)
        self.assertCountEqual(self.windows.named("Velmora"), [first_window, second_window])
        self.assertTrue(first.running() and second.running())

        self.assertEqual(self.close_and_wait(second, second_window), 0, second.describe())
        self.assertTrue(first.running(), "closing the second copy ended the first")
        self.assertTrue(self.windows.is_viewable(first_window))
        self.assertEqual(self.close_and_wait(first, first_window), 0, first.describe())


class BrokenEngine(ClientTestCase):
    """The engine's library cannot be loaded, or its helper programs are gone."""

    REPORT = ("Failed to setup app: runtime error: Could not find the webview runtime, "
              "make sure it is installed")

    def launch_broken(self, how):
        folder = self.session.folder / f"broken-{how}"
        folder.mkdir(exist_ok=True)
        if how == "library":
            # A library of the engine's name that is not the engine: found
            # first, and missing every symbol the engine module needs.
            shutil.copy(pathlib.Path("/lib/x86_64-linux-gnu/libz.so.1").resolve(),
                        folder / "libwebkit2gtk-4.1.so.0")
            return self.launch(extra_env={"LD_LIBRARY_PATH": str(folder)})
        # An empty folder where the engine's helper programs belong, in the
        # client's private mount namespace.
        helpers = os.environ.get("VELMORA_WEBKIT_HELPERS_DIR")
        if not helpers:
            self.fail("VELMORA_WEBKIT_HELPERS_DIR (the engine's helper folder) is not set")
        client = self.session.launch(
            "sh", ["-c", 'mount --bind "$1" "$2" && exec "$3"', "sh", folder, helpers,
                   self.client_path])
        self.addCleanup(client.stop)
        return client

    def test_the_dialog_is_shown_once_and_the_client_ends_with_101(self):
        for how, dismiss in (("library", "Escape"), ("helpers", "Return")):
            with self.subTest(broken=how):
                client = self.launch_broken(how)
                dialog = self.wait_for_main_window(client)
                self.assertEqual(self.windows.title(dialog), "Error")
                self.assertEqual(self.windows.named("Velmora"), [])
                self.windows.display.run(["xdotool", "windowactivate", "--sync", str(dialog),
                                          "key", "--clearmodifiers", dismiss])
                code = client.wait(EXIT_LIMIT)
                self.assertEqual(code, 101, client.describe())
                out, err = client.output()
                self.assertEqual(out, "")
                self.assertEqual(err.splitlines()[-1:], [self.REPORT], client.describe())
                # No page was asked for: the engine never started.
                self.assertEqual(self.webapp.requests.since(self.requests_mark), [])

    def test_closing_the_dialog_like_a_window_ends_with_101_too(self):
        client = self.launch_broken("library")
        dialog = self.wait_for_main_window(client)
        self.assertEqual(self.close_and_wait(client, dialog), 101, client.describe())


if __name__ == "__main__":
    unittest.main()
