"""The first page the window shows is the web application's address itself."""

import unittest

import session
from harness.testcase import ClientTestCase


class FirstPage(ClientTestCase):
    start_page = "/t/first"

    def test_first_request_is_the_app_address(self):
        client = self.launch()
        self.wait_for_report("loaded", client)
        requests = self.webapp.requests.since(self.requests_mark)
        self.assertEqual((requests[0]["method"], requests[0]["path"]), ("GET", "/"))

    def test_page_reports_the_app_address_from_its_first_frame(self):
        client = self.launch()
        report = self.wait_for_report("loaded", client)
        self.assertEqual(report["page"], "first")
        self.assertEqual(report["href"], session.app_url())
        self.assertEqual(report["title"], "First page")
        self.assertEqual((report["innerWidth"], report["innerHeight"]), (1200, 800))
        self.assertEqual(report["devicePixelRatio"], 1)
        self.assertTrue(report["language"], "the engine was given no language")

    def test_window_title_stays_velmora_after_the_page_loads(self):
        # The page has a title of its own; the window keeps the product name.
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.wait_for_report("loaded", client)
        self.assertEqual(self.windows.title(window), "Velmora")


if __name__ == "__main__":
    unittest.main()
