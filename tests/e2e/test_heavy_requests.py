"""A hostile page sends keyless requests that are a million levels deep or
90 MB large, from the top-level document and from a frame of another origin
(tests/webapp/pages/t/heavy-requests.html): the client keeps running, answers the top document's next request soon,
and its own memory stays within a bound."""

import unittest

from harness.procs import status_kib
from harness.testcase import ClientTestCase

REFUSED = {"rejected": "Command plugin:window|start_dragging not allowed by ACL"}
# Before the host tested the key first, one 90 MB request held its main loop
# for about 25 s and took it to 3 to 5.6 GB.
NEXT_ANSWER_LIMIT_MS = 10000
PEAK_GROWTH_LIMIT_KIB = 1024 * 1024
STEPS = ["first", "deepArrays", "deepObjects", "hugeSchemeBody", "frame deepArrays",
         "frame deepObjects", "frame hugeText", "last"]


class HeavyRequests(ClientTestCase):
    start_page = "/t/heavy-requests"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.webapp.set_start_page(cls.start_page)
        mark = cls.webapp.reports.last_seq
        cls.client = cls.session.launch(cls.client_path)
        started = cls.webapp.wait_for_report("heavy-start", mark, 60.0)
        cls.peak_before = status_kib(cls.client.pid, "VmHWM")
        cls.report = started and cls.webapp.wait_for_report("heavy-requests", mark, 180.0)
        cls.peak_after = status_kib(cls.client.pid, "VmHWM")
        cls.running_after = cls.client.running()
        cls.client_output = cls.client.describe()
        cls.client_errors = cls.client.output()[1]
        cls.client.stop()
        if cls.report is None:
            raise AssertionError("the page sent no report" + cls.client_output)

    def test_client_keeps_running(self):
        self.assertTrue(self.running_after, self.client_output)

    def test_the_large_requests_are_dropped(self):
        # The 90 MB IPC scheme body is dropped by the host's key test; the
        # frame's 90 MB text never reaches the host, which the shell's own
        # script world refuses to post past the size limit (the deep texts,
        # which lack the key field, are answered on the posting document's
        # console).
        dropped = self.client_errors.count("invoke key did not match")
        self.assertEqual(dropped, 1, self.client_output)

    def test_next_request_is_answered_soon(self):
        for step in STEPS:
            with self.subTest(step):
                entry = self.report[step]
                answer = entry.get("next", entry)
                self.assertEqual(answer["outcome"], REFUSED, entry)
                self.assertLess(answer["ms"], NEXT_ANSWER_LIMIT_MS, entry)

    def test_peak_memory_stays_bounded(self):
        self.assertIsNotNone(self.peak_before)
        self.assertIsNotNone(self.peak_after)
        print("steps:", {step: self.report[step] for step in STEPS})
        growth = self.peak_after - self.peak_before
        print(f"client peak RSS {self.peak_before} KiB -> {self.peak_after} KiB "
              f"(+{growth} KiB)")
        self.assertLess(growth, PEAK_GROWTH_LIMIT_KIB)


if __name__ == "__main__":
    unittest.main()
