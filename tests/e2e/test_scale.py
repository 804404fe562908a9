"""The main window on a display with scale factor 2 (GDK_SCALE=2)."""

import unittest

from harness.testcase import ClientTestCase


class ScaleFactorTwo(ClientTestCase):
    screen = (3840, 2160)  # room for 2400 x 1600 physical pixels

    def test_client_area_is_2400_by_1600_physical_pixels(self):
        client = self.launch(scale=2)
        window = self.wait_for_main_window(client)
        rect = self.windows.wait_for_settled_rect(window)
        self.assertEqual((rect.width, rect.height), (2400, 1600))
        self.assertCentred(rect, self.windows.screen_size(), self.windows.frame_extents(window))

    def test_page_sees_1200_by_800_css_pixels_at_ratio_2(self):
        client = self.launch(scale=2)
        report = self.wait_for_report("loaded", client)
        self.assertEqual((report["innerWidth"], report["innerHeight"]), (1200, 800))
        self.assertEqual(report["devicePixelRatio"], 2)

    def test_minimum_is_750_by_1200_physical_pixels(self):
        client = self.launch(scale=2)
        window = self.wait_for_main_window(client)
        self.windows.request_size(window, 100, 100)
        rect = self.windows.wait_for_settled_rect(window)
        self.assertEqual((rect.width, rect.height), (750, 1200))


if __name__ == "__main__":
    unittest.main()
