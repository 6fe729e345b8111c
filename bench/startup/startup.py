#!/usr/bin/env python3
"""Times start-up to the mapped window: startup.py BARE PROGRAM HARNESS CLOSE_WINDOW_PY.
Rounds alternate the program and the bare frame (median and spread), each run in a private
HOME. Checks: every window maps with its title and a usable size, every program ends well
when closed, and every screenshot of vask-harness is a PNG of the window."""
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_common import environment, fail, stats  # noqa: E402

RUNS = 5


def close(process, window, close_window):
    if subprocess.run([sys.executable, close_window, window]).returncode != 0:
        fail("the window %s closed" % window)
    if process.wait(timeout=60) != 0:
        fail("the program ended well when closed (exit status %d)" % process.returncode)


def geometry(window):
    """Width and height of the window, from xdotool."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], capture_output=True, text=True,
                         timeout=60).stdout
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    return int(values.get("WIDTH", 0)), int(values.get("HEIGHT", 0))


def to_window(command, title, close_window):
    """Seconds from the start to the mapped window."""
    with tempfile.TemporaryDirectory() as home:
        start = time.perf_counter()
        process = subprocess.Popen(command, env=environment(home), stdout=subprocess.DEVNULL)
        found = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                               capture_output=True, text=True, timeout=60).stdout.split()
        seconds = time.perf_counter() - start
        if not found:
            fail("the window \"%s\" mapped" % title)
        width, height = geometry(found[0])
        if width < 640 or height < 480:
            fail("the window \"%s\" mapped at a usable size (%d x %d)" % (title, width, height))
        close(process, found[0], close_window)
    return seconds


def to_shot(harness, close_window):
    """Seconds from the start of vask-harness app --sim to its written screenshot."""
    with tempfile.TemporaryDirectory() as home:
        shot = os.path.join(home, "shot.png")
        start = time.perf_counter()
        process = subprocess.Popen(["timeout", "60", harness, "app", "--sim=" + home, "--shot", shot], env=environment(home),
                                   stdout=subprocess.PIPE, text=True)
        for line in process.stdout:
            if line.startswith("shot: "):
                break
        else:
            fail("vask-harness wrote its screenshot")
        seconds = time.perf_counter() - start
        with open(shot, "rb") as f:
            head = f.read(24)
        width = int.from_bytes(head[16:20], "big") if len(head) == 24 else 0
        height = int.from_bytes(head[20:24], "big") if len(head) == 24 else 0
        if not head.startswith(b"\x89PNG") or width < 640 or height < 480:
            fail("the screenshot is a PNG of the window (%d x %d)" % (width, height))
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Vask Sample Editor"],
                               capture_output=True, text=True, timeout=60).stdout.split()
        if not found:
            fail("the harness's window is mapped")
        close(process, found[0], close_window)
    return seconds


def main():
    bare, program, harness, close_window = sys.argv[1:5]
    program_times, bare_times, ratios = [], [], []
    for i in range(RUNS):  # alternating, so both see the same machine load
        if i % 2:
            b = to_window([bare], "Bare Frame", close_window)
            a = to_window([program], "Vask Sample Editor", close_window)
        else:
            a = to_window([program], "Vask Sample Editor", close_window)
            b = to_window([bare], "Bare Frame", close_window)
        program_times.append(a)
        bare_times.append(b)
        ratios.append(a / b)
    print("  check every window mapped at a usable size and every program ended well: ok")
    o, p, r = stats(program_times), stats(bare_times), stats(ratios)
    print("start-up to the mapped window: ours %.4f s [%.4f..%.4f]  bare wx frame %.4f s [%.4f..%.4f]  "
          "ratio %.2f [%.2f..%.2f] (%d rounds)  aim ratio <= 2: %s"
          % (o + p + r + (RUNS, "met" if r[0] <= 2 else "NOT met")))
    shots = [to_shot(harness, close_window) for _ in range(RUNS)]
    print("  check every screenshot is a PNG of the window: ok")
    s = stats(shots)
    print("vask-harness app --sim to its screenshot: %.4f s [%.4f..%.4f] (%d rounds)  aim < 3 s: %s"
          % (s + (RUNS, "met" if s[0] < 3 else "NOT met")))


if __name__ == "__main__":
    main()
