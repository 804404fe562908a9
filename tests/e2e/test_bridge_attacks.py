"""A hostile page attacks the page bridge from its own document and from its
frames (tests/webapp/pages/t/bridge-attacks.html): requests forged into the
shell's own script world with every body type, huge texts and bodies,
payloads at the request limits, many calls at once, and calls that could be
left unsettled. The client keeps running and answering, its memory stays
within a bound, and every call settles with its own answer."""

import unittest

from harness.procs import status_kib
from harness.testcase import ClientTestCase

REFUSED = {"rejected": "Command plugin:window|start_dragging not allowed by ACL"}
# Where the host used to stall for minutes (a quadratic JSON reader), the
# frame's next call is answered within this: a bound, not a timing target.
NEXT_ANSWER_LIMIT_MS = 10000
# What the 512 MB keyless text may add to the host's peak memory, and the
# six 64 MB wrong-key bodies to what it keeps: the text used to be copied
# into the host several times over, and the bodies to stay there.
TEXT_PEAK_LIMIT_KIB = 64 * 1024
BODIES_KEPT_LIMIT_KIB = 96 * 1024


class BridgeAttacks(ClientTestCase):
    start_page = "/t/bridge-attacks"

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.webapp.set_start_page(cls.start_page)
        mark = cls.webapp.reports.last_seq
        cls.client = cls.session.launch(cls.client_path)
        cls.memory = {}
        for marker in ["attacks-start", "attacks-text", "attacks-bodies"]:
            if cls.webapp.wait_for_report(marker, mark, 120.0) is None:
                break
            cls.memory[marker] = {field: status_kib(cls.client.pid, field)
                                  for field in ("VmRSS", "VmHWM")}
        cls.report = cls.webapp.wait_for_report("attacks", mark, 600.0)
        cls.running_after = cls.client.running()
        cls.client_output = cls.client.describe()
        cls.client.stop()
        if cls.report is None:
            raise AssertionError("the page sent no report; memory: "
                                 f"{cls.memory}" + cls.client_output)

    def test_client_keeps_running_and_answering(self):
        self.assertTrue(self.running_after, self.client_output)
        for step in ["hugeText", "blobTop", "blobCross", "blobCsp", "bodies", "last"]:
            with self.subTest(step):
                self.assertEqual(self.report[step]["outcome"], REFUSED, self.report[step])

    def test_huge_text_is_never_copied_into_the_host(self):
        start, text = self.memory["attacks-start"], self.memory["attacks-text"]
        growth = text["VmHWM"] - start["VmHWM"]
        print(f"peak RSS {start['VmHWM']} KiB -> {text['VmHWM']} KiB (+{growth} KiB)")
        self.assertLess(growth, TEXT_PEAK_LIMIT_KIB)

    def test_wrong_key_bodies_are_not_kept(self):
        self.assertEqual(self.report["wrongKeyBodies"], ["failed"] * 6)
        start, bodies = self.memory["attacks-start"], self.memory["attacks-bodies"]
        kept = bodies["VmRSS"] - start["VmRSS"]
        print(f"RSS {start['VmRSS']} KiB -> {bodies['VmRSS']} KiB (+{kept} KiB)")
        self.assertLess(kept, BODIES_KEPT_LIMIT_KIB)

    def test_payloads_at_the_limits_leave_other_documents_answered(self):
        print("shapes:", self.report["shapes"])
        for shape, entry in self.report["shapes"].items():
            with self.subTest(shape):
                expected = ({"rejected": "request holds more than 500000 JSON values"}
                            if shape == "numbersOf16MiB" else REFUSED)
                self.assertEqual(entry["sent"]["outcome"], expected)
                self.assertEqual(entry["frameNext"]["outcome"], REFUSED)
                self.assertLess(entry["frameNext"]["ms"], NEXT_ANSWER_LIMIT_MS)

    def test_many_calls_at_once_each_get_their_own_answer(self):
        for transport in ["concurrentScheme", "concurrentChannel"]:
            with self.subTest(transport):
                self.assertEqual(self.report[transport],
                                 {"own": 20000, "other": 0, "unsettled": 0})

    def test_calls_that_cannot_reach_the_host_settle(self):
        self.assertEqual(self.report["documentOpen"]["outcome"], REFUSED)
        self.assertRegex(self.report["detachedBuffer"]["outcome"]["rejected"],
                         "could not be handed to the host")
        for step in ["removedFrame", "leftDocument"]:
            with self.subTest(step):
                self.assertRegex(self.report[step]["rejected"], "no longer shown")


if __name__ == "__main__":
    unittest.main()
