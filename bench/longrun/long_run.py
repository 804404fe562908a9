#!/usr/bin/python3
"""The client left on a page that reloads or navigates every second.

Samples the host process (the client's own) every minute: resident memory,
open file descriptors, threads, and the engine's processes below it (one web
process per web view). Passes when resident memory grew by at most 10 MB
from the first sample (after a minute of warm-up) to the last, and the
descriptor, thread and web-process counts did not grow.

    bench/longrun/long_run.py --client build/src/app/velmora [--minutes 30]
"""

import argparse
import os
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))

import session as session_module  # noqa: E402  (needs the path above)
from harness import procs  # noqa: E402

LIMIT_MB = 10.0


def sample(pid):
    rss = procs.status_kib(pid, "VmRSS")
    if rss is None:
        return None
    threads = procs.status_kib(pid, "Threads")  # a plain count, read the same way
    fds = len(os.listdir(f"/proc/{pid}/fd"))
    engine = [procs.command_name(p) for p in procs.descendants(pid)]
    web = sum(1 for name in engine if name and name.startswith("WebKitWebProc"))
    return {"rss": rss / 1024, "fds": fds, "threads": threads, "web": web,
            "engine": len(engine)}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", required=True)
    parser.add_argument("--minutes", type=int, default=30)
    args = parser.parse_args()

    failures = []
    with session_module.Session() as session:
        session.webapp.set_start_page("/t/navigate")
        mark = session.webapp.reports.last_seq
        client = session.launch(args.client)
        try:
            if session.webapp.wait_for_report("navigate", since=mark, timeout=120) is None:
                raise SystemExit("the page did not start navigating" + client.describe())
            samples = []
            for minute in range(1, args.minutes + 1):
                time.sleep(60)
                now = sample(client.pid)
                if now is None:
                    raise SystemExit(f"the client ended in minute {minute}" + client.describe())
                last = session.webapp.reports.since(mark)
                loads = max([r["loads"] for r in last if r.get("name") == "navigate"], default=0)
                wrong = [r for r in last if r.get("name") == "navigate" and
                         r.get("answer") != "Command plugin:window|start_dragging not allowed by ACL"]
                if wrong:
                    failures.append(f"minute {minute}: a page got {wrong[0].get('answer')!r}")
                samples.append(now)
                print(f"minute {minute:3d}: {loads:5d} loads, host RSS {now['rss']:.1f} MB, "
                      f"{now['fds']} fds, {now['threads']} threads, {now['web']} web processes "
                      f"({now['engine']} engine processes)", flush=True)
        finally:
            client.stop()
    first, last = samples[0], samples[-1]
    growth = last["rss"] - first["rss"]
    print(f"host RSS {first['rss']:.1f} MB after 1 min, {last['rss']:.1f} MB after "
          f"{len(samples)} min: growth {growth:+.1f} MB (limit {LIMIT_MB} MB); fds "
          f"{first['fds']} -> {last['fds']}, threads {first['threads']} -> {last['threads']}, "
          f"web processes {first['web']} -> {last['web']}")
    if growth > LIMIT_MB:
        failures.append(f"RSS grew by {growth:.1f} MB")
    for name in ("fds", "threads", "web"):
        if last[name] > first[name]:
            failures.append(f"{name} grew from {first[name]} to {last[name]}")
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
