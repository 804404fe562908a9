"""Two clients started on one profile: no instance guard, so the second is a
second, independent process. Both open their window and their page, and the
profile they leave behind holds what the later one stored, intact."""

import unittest

from harness.testcase import ClientTestCase


class TwoClientsOnOneProfile(ClientTestCase):
    start_page = "/t/storage-set"

    def test_both_run_and_the_profile_keeps_the_later_write(self):
        home = self.session.new_home()
        tokens = []
        clients = []
        for name in ("first", "second"):
            mark = self.webapp.reports.last_seq
            client = self.launch(home=home)
            clients.append((client, self.wait_for_main_window(client)))
            stored = self.wait_for_report("stored", client, since=mark)
            tokens.append(stored["token"])
        self.assertNotEqual(tokens[0], tokens[1])
        for client, window in clients:
            self.assertTrue(client.running(), f"a client ended early{client.describe()}")
        for client, window in reversed(clients):
            self.assertEqual(self.close_and_wait(client, window), 0, client.describe())

        self.webapp.set_start_page("/t/storage-get")
        mark = self.webapp.reports.last_seq
        client = self.launch(home=home)
        restored = self.wait_for_report("restored", client, since=mark)
        self.assertEqual((restored["cookie"], restored["storage"]), (tokens[1], tokens[1]))


if __name__ == "__main__":
    unittest.main()
