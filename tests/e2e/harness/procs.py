"""Process helpers: waiting with a time limit, ending what we started, reading /proc."""

import os
import signal
import subprocess
import time


def wait_until(predicate, timeout, interval=0.1):
    """Calls predicate until it returns something true; returns that, or None at the limit."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            return None
        time.sleep(interval)


def end_process_group(process, timeout=10.0):
    """Ends a process started with start_new_session=True, and everything in its group.

    SIGTERM first, SIGKILL after `timeout`. Returns the process's exit code.
    """
    group = process.pid  # the session leader's pid is the group id
    for sig in (signal.SIGTERM, signal.SIGKILL):
        try:
            os.killpg(group, sig)
        except ProcessLookupError:
            break
        try:
            process.wait(timeout)
            break
        except subprocess.TimeoutExpired:
            continue
    # Children that outlived the leader are still in the group.
    try:
        os.killpg(group, signal.SIGKILL)
    except ProcessLookupError:
        pass
    return process.wait()


def descendants(pid):
    """The pids of every living process below pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as stat:
                # The command name may hold spaces; the fields after it don't.
                ppid = int(stat.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue
        children.setdefault(ppid, []).append(int(entry))
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def status_kib(pid, field):
    """A "kB" field of /proc/<pid>/status (e.g. VmHWM), or None if the process is gone."""
    try:
        with open(f"/proc/{pid}/status") as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        return None
    return None


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return None
