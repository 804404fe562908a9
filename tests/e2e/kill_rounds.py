"""Kill the client with SIGKILL while its page writes, restart it on the same
profile, and check what the profile kept (the page is tests/webapp/pages/t/kill-writes.html).

Used by test_kill_restart.py (a few rounds) and by scripts/kill-restart.sh
(python3 tests/e2e/kill_rounds.py --client build/velmora --rounds 20).

A round passes when the restarted client opens its profile and its page reads,
from each of localStorage, IndexedDB and the cookie, a counter that is
  - not below what the previous start read there (nothing committed is lost
    or rolled back),
  - not above the highest value the page announced before writing it (no
    value that was never written, no garbage),
and IndexedDB's two records of one transaction agree (no torn transaction).
"""

import argparse
import os
import signal
import sys
import time

STORES = ("storage", "cookie", "idb")
START_PAGE = "/t/kill-writes"
LIMIT = 60.0           # seconds to wait for the page's reports
WRITES_BEFORE_KILL = (40, 400)  # the kill comes after a number of writes in this range
WRITE_LIMIT = 20.0     # seconds of writing at most before the kill
ORPHAN_LIMIT = 10.0    # seconds the engine's processes get to end after the client died


def group_ended(group, timeout):
    """Waits until no process of the group is left; True if none is."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        try:
            os.killpg(group, 0)
        except ProcessLookupError:
            return True
        time.sleep(0.1)
    return False


def as_counter(value):
    """The counter a store holds: 0 for nothing yet, an int, or the raw value if malformed."""
    if value is None:
        return 0
    try:
        number = int(value)
    except (TypeError, ValueError):
        return value
    return number if str(number) == str(value) else value


def read_stores(restored):
    """{store: counter} from a "restored" report, and a list of problems found."""
    problems = []
    a, b = restored.get("idbA"), restored.get("idbB")
    if a != b:
        problems.append(f"IndexedDB transaction torn: a={a!r} b={b!r}")
    idb = None
    if a is not None:
        if not isinstance(a, dict) or a.get("text") != f"value {a.get('n')}":
            problems.append(f"IndexedDB record malformed: {a!r}")
        else:
            idb = a["n"]
    counters = {"storage": as_counter(restored.get("storage")),
                "cookie": as_counter(restored.get("cookie")),
                "idb": as_counter(idb)}
    for store, value in counters.items():
        if not isinstance(value, int):
            problems.append(f"{store} holds {value!r}, not a counter")
    return counters, problems


def kill_round(session, client_path, home, round_number, floors, writes, rng):
    """One start, some writes, SIGKILL. Returns (counters read at start,
    highest value announced, problems). Odd rounds kill the client's
    process only (the engine's processes see their parent vanish), even
    rounds the whole process group at once."""
    webapp = session.webapp
    mark = webapp.reports.last_seq
    client = session.launch(client_path, home=home)
    try:
        restored = webapp.wait_for_report("restored", mark, LIMIT)
        if restored is None:
            return None, None, [f"round {round_number}: the page reported nothing within "
                                f"{LIMIT} s; stderr: {client.output()[1][-2000:]!r}"]
        if "error" in restored:
            return None, None, [f"round {round_number}: the profile did not open: "
                                f"{restored['error']}"]
        counters, problems = read_stores(restored)
        for store in STORES:
            value = counters[store]
            if isinstance(value, int) and not floors[store] <= value <= writes:
                problems.append(f"{store} read {value}, outside [{floors[store]}, {writes}]")
        target = max([v for v in counters.values() if isinstance(v, int)], default=0)
        target += rng.randint(*WRITES_BEFORE_KILL)
        # The kill comes at the target or after WRITE_LIMIT, whichever is
        # first: a busy machine slows the page down, which is no fault.
        webapp.reports.wait_for(
            lambda r: r.get("name") == "write-failed" or
            (r.get("name") == "writing" and r["n"] >= target), mark, WRITE_LIMIT)
        this_round = webapp.reports.since(mark)
        failed = [r for r in this_round if r.get("name") == "write-failed"]
        if failed or not any(r.get("name") == "writing" for r in this_round):
            problems.append(f"the page could not write: {failed[:1]}")
        if round_number % 2:
            os.kill(client.pid, signal.SIGKILL)
            client.wait(LIMIT)
            # The engine's processes notice their parent is gone and end on
            # their own; only what is left after the limit is killed too.
            group_ended(client.pid, ORPHAN_LIMIT)
        else:
            os.killpg(client.pid, signal.SIGKILL)
            client.wait(LIMIT)
    finally:
        client.stop()
    group_ended(client.pid, LIMIT)
    announced = max([r["n"] for r in webapp.reports.since(mark) if r.get("name") == "writing"],
                    default=writes)
    return counters, announced, [f"round {round_number}: {p}" for p in problems]


def run_rounds(session, client_path, home, rounds, rng, log=None):
    """Runs the rounds plus a last start that only reads. Returns (problems, lost),
    lost being per store the most writes a kill took back."""
    floors = {store: 0 for store in STORES}
    writes = 0
    lost = {store: 0 for store in STORES}
    problems = []
    for round_number in range(1, rounds + 2):
        counters, announced, found = kill_round(session, client_path, home, round_number, floors,
                                                writes, rng)
        problems += found
        if counters is None:
            break
        for store in STORES:
            if isinstance(counters[store], int):
                lost[store] = max(lost[store], writes - counters[store])
                floors[store] = max(floors[store], counters[store])
        if log:
            log(f"round {round_number}: read {counters}, wrote up to {announced}")
        writes = announced
        if round_number > rounds:
            break
    return problems, lost


def main(argv=None):
    import random

    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    import session as session_module

    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True, help="the client executable")
    parser.add_argument("--rounds", type=int, default=20)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args(argv)
    with session_module.Session() as session:
        session.webapp.set_start_page(START_PAGE)
        home = session.new_home()
        started = time.monotonic()
        problems, lost = run_rounds(session, os.path.abspath(args.client), home, args.rounds,
                                    random.Random(args.seed), log=print)
        print(f"{args.rounds} kills in {time.monotonic() - started:.0f} s; most writes a kill "
              f"took back: {lost}")
        for problem in problems:
            print("FAILED:", problem)
        return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
