"""Links that ask for a new window do nothing."""

import time
import unittest

from harness.testcase import ClientTestCase

GRACE = 3.0  # seconds given to something that must not happen, before looking


class BlankLinks(ClientTestCase):
    start_page = "/t/links"

    def test_left_click_on_a_blank_link_opens_nothing(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.wait_for_report("loaded", client, page="links")
        rect = self.windows.client_rect(window)
        # The link fills the top half of the page.
        self.windows.click(window, rect.width // 2, rect.height // 4)
        click = self.wait_for_report("click", client)
        self.assertEqual(click["target"], "blank-link")
        self.assertTrue(click["defaultPrevented"], "the page's click script did not take the click")
        time.sleep(GRACE)
        self.assertEqual(self.windows.of_process(client.pid), [window])
        self.assertNotIn("/t/popup", [r["path"] for r in self.webapp.requests.since(self.requests_mark)])
        loaded = [r["page"] for r in self.webapp.reports.since(self.reports_mark) if r["name"] == "loaded"]
        self.assertEqual(loaded, ["links"], "the window left the page or loaded another one")
        self.assertEqual(self.close_and_wait(client, window), 0, client.describe())


if __name__ == "__main__":
    unittest.main()
