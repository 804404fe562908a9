#!/usr/bin/python3
"""Start-up time and memory of the client against a bare WebKitGTK program.

Both programs are started N times each, alternately, in one session (one
private X display, one local HTTPS test web application, the test certificate
authority trusted for each run only). For each run it measures:

  start-up   from just before the process is created to the moment the test
             page's report from its first animation frame reaches the server
  peak RSS   VmHWM summed over the program and its engine processes, read
             after the first frame (and VmHWM of the program's own process)

Each program keeps its home (and so its engine profile) across its runs, as
an installed program would; one uncounted warm-up start each comes first.

and prints medians for both and the ratio client / bare.

    bench_startup.py --client build/src/app/velmora --bare build/bench/startup/bare_webkit
"""

import argparse
import json
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[2] / "tests" / "e2e"))

import session as session_module  # noqa: E402  (needs the path above)
from harness import procs  # noqa: E402

START_PAGE = "/t/first"
LIMIT = 60.0  # seconds to wait for a window, a report or an exit


class Program:
    def __init__(self, name, argv, home):
        self.name = name
        self.argv = argv
        self.home = home       # kept across runs, like an installed program's profile
        self.startup = []      # seconds
        self.rss_tree = []     # KiB
        self.rss_main = []     # KiB


def run_once(session, program):
    """One start, first frame, measurement and close. Returns (seconds, tree KiB, main KiB)."""
    mark = session.webapp.reports.last_seq
    client = session.launch(program.argv[0], program.argv[1:], home=program.home)
    try:
        report = session.webapp.wait_for_report("loaded", since=mark, timeout=LIMIT)
        if report is None:
            raise RuntimeError(f"{program.name}: no first-frame report within {LIMIT} s"
                               + client.describe())
        seconds = report["received"] - client.started_at
        window = session.windows.wait_for_window(client.pid, LIMIT)
        pids = [client.pid, *procs.descendants(client.pid)]
        sizes = [procs.status_kib(pid, "VmHWM") or 0 for pid in pids]
        if window is not None:
            session.windows.close(window)
        if client.wait(LIMIT) is None:
            print(f"note: {program.name} did not end after its window was closed", file=sys.stderr)
        return seconds, sum(sizes), sizes[0]
    finally:
        client.stop()


def summary_line(program):
    return (f"{program.name:8} start-up median {statistics.median(program.startup) * 1000:7.1f} ms"
            f" (min {min(program.startup) * 1000:.1f}, max {max(program.startup) * 1000:.1f}),"
            f" peak RSS median {statistics.median(program.rss_tree) / 1024:6.1f} MiB for all processes,"
            f" {statistics.median(program.rss_main) / 1024:6.1f} MiB for the main process")


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--client", help="the client executable (omit to measure only the bare program)")
    parser.add_argument("--bare", required=True, help="the bare_webkit executable")
    parser.add_argument("--runs", type=int, default=10, help="starts of each program (default 10)")
    parser.add_argument("--json", help="also write the measurements to this file")
    args = parser.parse_args(argv)

    with session_module.Session(url=session_module.app_url(args.client or args.bare)) as session:
        url = session.url
        session.webapp.set_start_page(START_PAGE)
        programs = [Program("bare", [args.bare, url], session.new_home())]
        if args.client:
            programs.insert(0, Program("client", [args.client], session.new_home()))

        # One warm-up start each, not counted: the first start pays for cold
        # file caches and creates the profile and shader cache.
        for program in programs:
            run_once(session, program)
        for round_number in range(args.runs):
            for program in programs:
                seconds, tree, main_process = run_once(session, program)
                program.startup.append(seconds)
                program.rss_tree.append(tree)
                program.rss_main.append(main_process)
            print(f"round {round_number + 1}/{args.runs}: "
                  + ", ".join(f"{p.name} {p.startup[-1] * 1000:.0f} ms" for p in programs),
                  file=sys.stderr, flush=True)

    print(f"start-up to first animation frame, {args.runs} runs each, alternating, {url}")
    for program in programs:
        print(summary_line(program))
    if args.client:
        client, bare = programs
        print(f"ratio client/bare: start-up {statistics.median(client.startup) / statistics.median(bare.startup):.2f},"
              f" peak RSS (all processes) {statistics.median(client.rss_tree) / statistics.median(bare.rss_tree):.2f}")
    if args.json:
        pathlib.Path(args.json).write_text(json.dumps(
            {p.name: {"startup_s": p.startup, "rss_tree_kib": p.rss_tree, "rss_main_kib": p.rss_main}
             for p in programs}, indent=2))


if __name__ == "__main__":
    main()
