"""Starting and ending: closing the window ends the process with 0, arguments
are ignored, and a second copy is a second independent process."""

import unittest

import session
from harness.testcase import ClientTestCase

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


if __name__ == "__main__":
    unittest.main()
