"""What the web engine does with the page: a persistent profile, no new
windows, a window.close() that leaves the process running, the user's
language, media that start with sound without a gesture, and a page whose
process ended shown again."""

import os
import signal
import time
import unittest

from harness import procs
from harness.testcase import ClientTestCase

IDENTIFIER = "com.zorvan.capsule"
WEB_PROCESS = "WebKitWebProces"  # the engine's page process, as /proc cuts its name
RELOAD_LINE = "the page's process ended; reloading the page"
GRACE = 3.0  # seconds given to something that must not happen, before looking


class Engine(ClientTestCase):
    def run_page(self, page, home=None, **options):
        """Starts the client on page, waits for its "loaded" report; returns (client, window)."""
        self.webapp.set_start_page(page)
        self.reports_mark = self.webapp.reports.last_seq
        client = self.launch(home=home, **options)
        window = self.wait_for_main_window(client)
        self.wait_for_report("loaded", client)
        return client, window

    def test_cookies_and_local_storage_survive_a_restart(self):
        home = self.session.new_home()
        client, window = self.run_page("/t/storage-set", home)
        token = self.wait_for_report("stored", client)["token"]
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())
        self.assertTrue(list(home.rglob(IDENTIFIER)), f"no profile folder {IDENTIFIER} below {home}")

        client, window = self.run_page("/t/storage-get", home)
        restored = self.wait_for_report("restored", client)
        self.assertEqual((restored["cookie"], restored["storage"]), (token, token))
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_a_new_home_starts_with_an_empty_profile(self):
        client, window = self.run_page("/t/storage-get")
        restored = self.wait_for_report("restored", client)
        self.assertEqual((restored["cookie"], restored["storage"]), (None, None))

    def test_window_open_opens_nothing(self):
        client, window = self.run_page("/t/window-open")
        self.wait_for_report("open-called", client, how="on-load")
        rect = self.windows.client_rect(window)
        self.windows.click(window, rect.width // 2, rect.height // 2)
        self.wait_for_report("open-called", client, how="on-click")
        time.sleep(GRACE)
        self.assertEqual(self.windows.of_process(client.pid), [window])
        self.assertNotIn("/t/popup", [r["path"] for r in self.webapp.requests.since(self.requests_mark)])
        self.assertIsNone(self.webapp.wait_for_report("loaded", self.reports_mark, 0, page="popup"))
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_window_close_empties_the_window_but_the_process_runs_on(self):
        client, window = self.run_page("/t/window-close")
        self.wait_for_report("closing", client)
        shot = self.session.folder / "after-window-close.png"
        self.assertTrue(self.windows.wait_for_content(window, shot, shown=False),
                        f"the page is still shown after window.close(); see {shot}")
        self.assertTrue(client.running(), "window.close() ended the process" + client.describe())
        self.assertTrue(self.windows.is_viewable(window), "window.close() closed the main window")
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_media_with_sound_start_without_a_gesture(self):
        client, window = self.run_page("/t/autoplay")
        report = self.wait_for_report("autoplay", client)
        self.assertEqual((report["result"], report.get("error")), ("resolved", None), report)
        self.assertEqual((report["muted"], report["volume"], report["paused"]), (False, 1, False))
        self.assertIn("/t/tone.wav", [r["path"] for r in self.webapp.requests.since(self.requests_mark)])
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_a_page_whose_process_ended_is_loaded_again(self):
        client, window = self.run_page("/t/first")
        pages = [pid for pid in procs.descendants(client.pid)
                 if procs.command_name(pid) == WEB_PROCESS]
        self.assertTrue(pages, f"no {WEB_PROCESS} below the client" + client.describe())
        mark = self.webapp.reports.last_seq
        for pid in pages:
            os.kill(pid, signal.SIGKILL)
        # A new page process shows the page again, and the line says why, once.
        self.wait_for_report("loaded", client, since=mark)
        self.assertEqual(client.output()[1].count(RELOAD_LINE), 1, client.describe())
        self.assertTrue(client.running(), "the client ended with its page process" + client.describe())
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

    def test_the_page_gets_the_users_language(self):
        for lang, expected in (("de_DE.UTF-8", "de-DE"), ("fr_CA.UTF-8", "fr-CA"),
                               ("sr_RS.UTF-8@latin", "sr-Latn-RS")):
            with self.subTest(LANG=lang):
                env = {"LANG": lang, "LANGUAGE": "", "LC_ALL": ""}
                client, window = self.run_page("/t/first", extra_env=env)
                report = self.wait_for_report("loaded", client)
                self.assertEqual(report["language"], expected)
                self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


if __name__ == "__main__":
    unittest.main()
