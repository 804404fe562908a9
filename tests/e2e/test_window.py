"""The main window: title, size, position and minimum size."""

import unittest

from harness.testcase import ClientTestCase


class MainWindow(ClientTestCase):
    def test_title_is_velmora(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.assertEqual(self.windows.title(window), "Velmora")
        self.assertEqual(self.windows.named("Velmora"), [window])

    def test_client_area_is_1200_by_800_and_centred(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        rect = self.windows.wait_for_settled_rect(window)
        self.assertEqual((rect.width, rect.height), (1200, 800))
        self.assertCentred(rect, self.windows.screen_size(), self.windows.frame_extents(window))

    def test_cannot_be_made_smaller_than_375_by_600(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.assertEqual(self.windows.size_hints(window).get("minimum"), (375, 600))
        for width, height in ((100, 100), (374, 800), (1200, 599), (1, 1)):
            with self.subTest(requested=(width, height)):
                self.windows.request_size(window, width, height)
                rect = self.windows.wait_for_settled_rect(window)
                self.assertEqual((rect.width, rect.height), (max(width, 375), max(height, 600)))

    def test_can_be_made_larger(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.windows.request_size(window, 1700, 1000)
        rect = self.windows.wait_for_settled_rect(window)
        self.assertEqual((rect.width, rect.height), (1700, 1000))


if __name__ == "__main__":
    unittest.main()
