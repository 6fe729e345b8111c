#!/usr/bin/env python3
"""Times start-up to the mapped window: startup.py BARE PROGRAM HARNESS CLOSE_WINDOW_PY.
Each figure is the best of five runs, each run in a private HOME."""
import os
import subprocess
import sys
import tempfile
import time

bare, program, harness, close_window = sys.argv[1:5]
RUNS = 5


def environment(home):
    env = dict(os.environ)
    for name in ("config", "data", "cache", "runtime"):
        os.makedirs(os.path.join(home, name), mode=0o700, exist_ok=True)
    env.update(HOME=home, XDG_CONFIG_HOME=home + "/config", XDG_DATA_HOME=home + "/data",
               XDG_CACHE_HOME=home + "/cache", XDG_RUNTIME_DIR=home + "/runtime", GDK_BACKEND="x11",
               NO_AT_BRIDGE="1", VASK_AUDIO_BACKEND="null", VASK_SOUND_LIBRARY_URL="http://127.0.0.1:1/")
    return env


def close(process, window):
    subprocess.run([sys.executable, close_window, window], check=True)
    if process.wait(timeout=60) != 0:
        sys.exit("exit status %d" % process.returncode)


def to_window(command, title):
    """Seconds from the start to the mapped window."""
    with tempfile.TemporaryDirectory() as home:
        start = time.perf_counter()
        process = subprocess.Popen(command, env=environment(home), stdout=subprocess.DEVNULL)
        window = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                                capture_output=True, text=True, timeout=60).stdout.split()[0]
        seconds = time.perf_counter() - start
        close(process, window)
    return seconds


def to_shot():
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
            sys.exit("vask-harness wrote no screenshot")
        seconds = time.perf_counter() - start
        window = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "Vask Sample Editor"],
                                capture_output=True, text=True, timeout=60).stdout.split()[0]
        close(process, window)
    return seconds


def report(what, ours, peer, peer_name):
    print("%-44s ours %8.3f s  %-18s %8.3f s  ratio %.2f" % (what, ours, peer_name, peer, ours / peer))


program_times, bare_times = [], []
for _ in range(RUNS):  # side by side, so both see the same machine load
    bare_times.append(to_window([bare], "Bare Frame"))
    program_times.append(to_window([program], "Vask Sample Editor"))
report("start-up to the mapped window", min(program_times), min(bare_times), "bare wx frame")
print("%-44s aim: ratio <= 3 and under 2 s" % "")
shot = min(to_shot() for _ in range(RUNS))
print("%-44s ours %8.3f s  (aim under 3 s)" % ("vask-harness app --sim to its screenshot", shot))
