"""The profile after a crash: the client is killed with SIGKILL while its page
writes localStorage, IndexedDB and a cookie, and started again on the same
profile (kill_rounds.py has the rounds; scripts/kill-restart.sh runs 20)."""

import random
import unittest

import kill_rounds
from harness.testcase import ClientTestCase


class KilledWhileWriting(ClientTestCase):
    start_page = kill_rounds.START_PAGE

    def test_restarts_with_the_last_committed_state(self):
        # Four kills: two of the client's process alone, two of every
        # process at once; a fifth start only reads.
        problems, lost = kill_rounds.run_rounds(
            self.session, self.client_path, self.session.new_home(), 4, random.Random(4))
        self.assertEqual(problems, [])


class ReadingTheCounters(unittest.TestCase):
    """The checks the rounds rely on, fed with what a broken profile would give."""

    def test_malformed_store_contents_are_problems(self):
        good = {"storage": "7", "cookie": "7", "idbA": {"n": 7, "text": "value 7"},
                "idbB": {"n": 7, "text": "value 7"}}
        cases = [
            ("all agree", {}, {"storage": 7, "cookie": 7, "idb": 7}, 0),
            ("nothing stored yet", {"storage": None, "cookie": None, "idbA": None, "idbB": None},
             {"storage": 0, "cookie": 0, "idb": 0}, 0),
            ("torn transaction", {"idbB": {"n": 6, "text": "value 6"}}, None, 1),
            ("record text from another value", {"idbA": {"n": 7, "text": "value 6"},
                                                "idbB": {"n": 7, "text": "value 6"}}, None, 1),
            ("garbage in localStorage", {"storage": "7\x00"}, None, 1),
            ("number with a sign", {"cookie": "+7"}, None, 1),
        ]
        for name, change, counters, problem_count in cases:
            with self.subTest(name):
                found, problems = kill_rounds.read_stores(dict(good, **change))
                self.assertEqual(len(problems), problem_count, problems)
                if counters is not None:
                    self.assertEqual(found, counters)


if __name__ == "__main__":
    unittest.main()
