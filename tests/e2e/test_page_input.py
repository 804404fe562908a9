"""Presses and clicks that the bridge's page scripts take over: drag regions
(the window module) and link clicks (the link-opening module), made with real
pointer events through xdotool."""

import json
import unittest

from harness.paths import WEBAPP
from harness.testcase import ClientTestCase

# The click cases both engines' suites run (tests/webapp/contract).
CLICKS = json.loads((WEBAPP / "contract" / "clicks.json").read_text())


class PointerCase(ClientTestCase):
    def open_page(self):
        client = self.launch()
        window = self.wait_for_main_window(client)
        self.wait_for_report("loaded", client)
        self.windows.display.run(["xdotool", "windowactivate", "--sync", str(window)], check=False)
        return client, window

    def press(self, window, x, y, *, button=1, repeat=1, modifier=None):
        argv = ["xdotool", "mousemove", "--window", str(window), str(x), str(y)]
        if modifier:
            argv += ["keydown", modifier]
        argv += ["click", "--repeat", str(repeat), "--delay", "80", str(button)]
        if modifier:
            argv += ["keyup", modifier]
        self.windows.display.run(argv)


class DragRegions(PointerCase):
    start_page = "/t/drag"

    def press_and_report(self, client, window, x, y, target, **options):
        mark = self.webapp.reports.last_seq
        self.press(window, x, y, **options)
        return self.wait_for_report("press", client, since=mark, target=target)

    def test_press_on_the_region_is_taken_over(self):
        client, window = self.open_page()
        report = self.press_and_report(client, window, 100, 100, "region")
        self.assertEqual(report["detail"], 1)
        self.assertTrue(report["defaultPrevented"])
        self.assertFalse(report["reachedDocument"])
        self.assertFalse(report["reachedWindow"])

    def test_any_value_but_false_marks_a_region(self):
        client, window = self.open_page()
        report = self.press_and_report(client, window, 100, 500, "other")
        self.assertTrue(report["defaultPrevented"])
        self.assertFalse(report["reachedDocument"])

    def test_value_false_is_no_region(self):
        client, window = self.open_page()
        report = self.press_and_report(client, window, 100, 300, "off")
        self.assertFalse(report["defaultPrevented"])
        self.assertTrue(report["reachedDocument"])
        self.assertTrue(report["reachedWindow"])

    def test_child_of_a_region_is_no_region(self):
        client, window = self.open_page()
        report = self.press_and_report(client, window, 900, 100, "child")
        self.assertFalse(report["defaultPrevented"])
        self.assertTrue(report["reachedDocument"])

    def test_double_press_is_taken_over_and_the_window_keeps_its_size(self):
        client, window = self.open_page()
        before = self.windows.client_rect(window)
        mark = self.webapp.reports.last_seq
        self.press(window, 100, 500, repeat=2)
        report = self.wait_for_report("press", client, since=mark, target="other", detail=2)
        self.assertTrue(report["defaultPrevented"])
        self.assertFalse(report["reachedDocument"])
        # The toggle-maximise command is refused.
        after = self.windows.wait_for_settled_rect(window)
        self.assertEqual((after.width, after.height), (before.width, before.height))


class LinkClicks(PointerCase):
    start_page = CLICKS["page"]
    BUTTONS = {"middle": 2}  # xdotool's button numbers

    def click(self, client, window, target, button=None, modifier=None):
        mark = self.webapp.reports.last_seq
        x, y = CLICKS["cells"][target]
        self.press(window, x, y, button=self.BUTTONS.get(button, 1), modifier=modifier)
        return self.wait_for_report("click", client, since=mark, target=target)

    def test_clicks_the_script_takes_over(self):
        client, window = self.open_page()
        for case in CLICKS["taken"]:
            with self.subTest(**case):
                self.assertTrue(self.click(client, window, **case)["defaultPrevented"])

    def test_clicks_left_alone(self):
        client, window = self.open_page()
        for case in CLICKS["left_alone"]:
            with self.subTest(**case):
                self.assertFalse(self.click(client, window, **case)["defaultPrevented"])

    def test_window_stays_on_the_page_after_intercepted_clicks(self):
        client, window = self.open_page()
        self.click(client, window, "blank-https")
        self.assertEqual(self.windows.of_process(client.pid), [window])
        mark = self.requests_mark
        paths = [r["path"] for r in self.webapp.requests.since(mark)]
        self.assertNotIn("/a/b", paths)


if __name__ == "__main__":
    unittest.main()
