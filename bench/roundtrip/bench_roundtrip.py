#!/usr/bin/python3
"""Round trip of a page's invoke for a refused command against a plain fetch
POST to a custom-scheme endpoint that answers a constant, in the real client.

The client runs once under a private X display against the local HTTPS test
web application; its page times the kinds of round trip, interleaved, and
reports the samples. Prints the medians and the ratio invoke / fetch, and the
ratio of invoke to the same IPC scheme POST sent keyless from the page's own
script world (answered at once with a 500): the share of the transport's own
work and of the hand-over to the script world that holds the key.

    bench_roundtrip.py --client build/src/app/velmora
"""

import argparse
import pathlib
import statistics
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))

import session as session_module  # noqa: E402  (needs the path above)

LIMIT = 120.0  # seconds to wait for the page's samples


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True)
    args = parser.parse_args()

    session = session_module.Session(url=session_module.app_url(args.client)).start()
    try:
        session.webapp.set_start_page("/t/roundtrip")
        mark = session.webapp.reports.last_seq
        client = session.launch(args.client, [])
        try:
            report = session.webapp.wait_for_report("roundtrip", since=mark, timeout=LIMIT)
            if report is None:
                raise SystemExit("the page sent no samples" + client.describe())
        finally:
            client.stop()
    finally:
        session.stop()

    invoke = statistics.median(report["invoke"])
    fetch = statistics.median(report["fetch"])
    keyless = statistics.median(report["keyless"])
    print(f"invoke (refused command): median {invoke:9.1f} µs per call "
          f"({len(report['invoke'])} batches)")
    print(f"plain custom-scheme POST: median {fetch:9.1f} µs per call "
          f"({len(report['fetch'])} batches)")
    print(f"the same IPC scheme POST from the page, keyless: median {keyless:9.1f} µs per call")
    print(f"ratio invoke / fetch: {invoke / fetch:.2f} (goal: at most 1.1)")
    print(f"ratio invoke / keyless IPC POST from the page: {invoke / keyless:.2f}")

if __name__ == "__main__":
    main()
