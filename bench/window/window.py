#!/usr/bin/env python3
"""The window while idle and while it generates:
window.py BARE PROGRAM HARNESS VASK_TOOL CLOSE_WINDOW_PY (under an X server).

Idle: the program (no project) and a bare wx frame each run 10 s from 2 s after their window
mapped, then 10 s more; the CPU time of the process and the wake-ups of its GUI thread
(voluntary context switches) over each 10 s. The first 10 s still hold the program's start-up
(the status line's animation, the settle timers of its panels); the aim is judged on the second,
when nothing happens. Checks: both windows map and end well when closed.

Generate: a project of 60 strokes x 45 s is generated with Ctrl+G in vask-harness app
--timing (the program with the null audio backend). While it runs, arrow keys are sent one
at a time, each once the previous one was repainted. Reported: the longest gap between two
10 ms timer ticks on the GUI thread, the time from sending a key to the first repaint after
it reached the program, and, in runs of their own where no key is sent, the time from the
program's receipt of Ctrl+G to the end of the generation (the project saved) against the whole
process of `vask-tool codec generate` of the same project in alternating rounds.
Checks: every round's sample file is byte for byte the tool's, the keys were all repainted."""
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from bench_common import environment, fail, stats  # noqa: E402

bare, program, harness, tool, close_window = sys.argv[1:6]
RUNS = int(os.environ.get("VASK_BENCH_ROUNDS", "3"))
IDLE_SECONDS = 10.0
SETTLE_SECONDS = 2.0
STROKES = 60
STROKE_SECONDS = 45
CLK_TCK = os.sysconf("SC_CLK_TCK")


def xdotool(*args, timeout=60):
    return subprocess.run(["xdotool"] + list(args), capture_output=True, text=True, timeout=timeout).stdout


def close(process, window, what):
    if subprocess.run([sys.executable, close_window, window]).returncode != 0:
        fail("the window of %s closed" % what)
    if process.wait(timeout=120) != 0:
        fail("%s ended well when closed (exit status %d)" % (what, process.returncode))


def window_of(process, title=None):
    args = ["search", "--sync", "--onlyvisible"] + (["--name", title] if title else ["--pid", str(process.pid)])
    found = xdotool(*args).split()
    return found[0] if found else None


def cpu_and_wakes(pid):
    """CPU seconds of the whole process and voluntary context switches of its main thread."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    cpu = (int(fields[11]) + int(fields[12])) / CLK_TCK  # utime, stime
    wakes = 0
    with open("/proc/%d/task/%d/status" % (pid, pid)) as f:
        for line in f:
            if line.startswith("voluntary_ctxt_switches:"):
                wakes = int(line.split()[1])
    return cpu, wakes


def idle(command, title):
    """Percent of a core and GUI-thread wake-ups per second over two spans of IDLE_SECONDS of
    idling, one after the other: [(cpu, wakes) of the first, (cpu, wakes) of the second]."""
    spans = []
    with tempfile.TemporaryDirectory() as home:
        process = subprocess.Popen(command, env=environment(home), stdout=subprocess.DEVNULL)
        window = window_of(process, title)
        if not window:
            fail("the window \"%s\" mapped" % title)
        time.sleep(SETTLE_SECONDS)
        cpu0, wakes0 = cpu_and_wakes(process.pid)
        for _ in range(2):
            time.sleep(IDLE_SECONDS)
            cpu1, wakes1 = cpu_and_wakes(process.pid)
            spans.append((100.0 * (cpu1 - cpu0) / IDLE_SECONDS, (wakes1 - wakes0) / IDLE_SECONDS))
            cpu0, wakes0 = cpu1, wakes1
        if process.poll() is not None:
            fail("\"%s\" kept running while idle" % title)
        close(process, window, title)
    return spans


def make_project(work):
    files = []
    for i in range(STROKES):
        path = os.path.join(work, "wav", "s%02d.wav" % i)
        # A plucked tone over quiet noise: a pluck alone decays to silence, which encodes in
        # a fraction of a second, too short for keys to reach the window during it.
        subprocess.run(["sox", "-R", "-n", "-r", "44100", "-b", "16", "-c", "1", path, "synth", str(STROKE_SECONDS),
                        "pluck", str(40 + i), "synth", str(STROKE_SECONDS), "pinknoise", "mix",
                        "fade", "0", str(STROKE_SECONDS), "5"], check=True, stderr=subprocess.DEVNULL)
        files.append(path)
    project = os.path.join(work, "Instrument.vsmpproj")
    if subprocess.run([tool, "import", project, "--mode", "auto", "--start-key", "24"] + files,
                      capture_output=True).returncode != 0:
        fail("vask-tool import made the project")
    return project


class CReader:
    """The harness's report lines, as they come."""

    def __init__(self, process):
        self.lines = []
        self.cond = threading.Condition()
        self.thread = threading.Thread(target=self.run, args=(process,), daemon=True)
        self.thread.start()

    def run(self, process):
        for line in process.stdout:
            with self.cond:
                self.lines.append(line.strip())
                self.cond.notify_all()

    def wait_for(self, prefix, after=0, timeout=600.0):
        """The first line from index `after` on that starts with prefix, and its index."""
        end = time.monotonic() + timeout
        with self.cond:
            while True:
                for i in range(after, len(self.lines)):
                    if self.lines[i].startswith(prefix):
                        return self.lines[i], i
                left = end - time.monotonic()
                if left <= 0:
                    return None, len(self.lines)
                self.cond.wait(left)


def generate_in_program(project, backup, sample, send_keys=True):
    """(seconds from the program's receipt of Ctrl+G to the end, longest tick gap ms,
    [key-to-repaint ms]); without send_keys no key is sent during the generation."""
    shutil.copyfile(backup, project)
    if os.path.exists(sample):
        os.remove(sample)
    with tempfile.TemporaryDirectory() as home:
        process = subprocess.Popen([harness, "app", "--timing", project], env=environment(home),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        reader = CReader(process)
        window = window_of(process)
        if not window:
            fail("the harness's window mapped")
        time.sleep(SETTLE_SECONDS)  # the project opens
        xdotool("windowfocus", "--sync", window)
        sent = time.monotonic_ns()
        xdotool("key", "ctrl+g")
        line, start = reader.wait_for("generate: start")
        if not line:
            fail("Ctrl+G started a generation")
        index = start
        latencies = []
        keys = ("Right", "Left")
        while True:
            end, _ = reader.wait_for("generate: end", start, timeout=0 if send_keys else 600)
            if end or not send_keys:
                break
            key_sent = time.monotonic_ns()
            xdotool("key", keys[len(latencies) % 2])
            # The report of this key: one that arrived before it was sent belongs to an
            # earlier key (Ctrl+G's own may come after the start line).
            while True:
                line, index = reader.wait_for("key: ", index + 1, timeout=30)
                if not line:
                    fail("a key sent during the generation was repainted")
                parts = line.split()
                if int(parts[1]) >= key_sent:
                    break
            latencies.append((int(parts[3]) - key_sent) / 1e6)
            time.sleep(0.15)
        if not end:
            fail("the generation ended")
        parts = end.split()
        ended = int(parts[2])
        # Timed from the moment the program saw Ctrl+G (its first key report after the send),
        # so that the xdotool process that sends the key is not counted.
        seen = [int(l.split()[1]) for l in reader.lines if l.startswith("key: ") and int(l.split()[1]) >= sent]
        seconds = (ended - (seen[0] if seen and seen[0] < ended else sent)) / 1e9
        gap = float(parts[4])
        close(process, window, "vask-harness")
    if send_keys and not latencies:
        fail("keys reached the program during the generation")
    if not os.path.exists(sample):
        fail("the program wrote the sample file beside the project")
    return seconds, gap, latencies


def codec_generate(project, out):
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    start = time.perf_counter()
    if subprocess.run([tool, "codec", "generate", project, "--version-index", "3", "--out", out],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        fail("vask-tool codec generate")
    return time.perf_counter() - start


# Idle.
ours, bare_runs = [[], []], [[], []]  # per span: [(cpu, wakes)] of each round
for i in range(RUNS):
    order = [(program, "Vask Sample Editor", ours), (bare, "Bare Frame", bare_runs)]
    for command, title, runs in (order if i % 2 == 0 else order[::-1]):
        for span, figures in zip(runs, idle([command], title)):
            span.append(figures)
print("  check every window mapped, idled and ended well: ok")
for span, when in ((0, "from %g s after the window mapped (start-up)" % SETTLE_SECONDS),
                   (1, "from %g s after (settled)" % (SETTLE_SECONDS + IDLE_SECONDS))):
    o, b = stats([c for c, _ in ours[span]]), stats([c for c, _ in bare_runs[span]])
    ow, bw = stats([w for _, w in ours[span]]), stats([w for _, w in bare_runs[span]])
    # CPU time comes in clock ticks (0.1 % of a core over 10 s): compared at that precision.
    verdict = ("aim <= bare + 0.5: %s" % ("met" if round(o[0], 2) <= round(b[0] + 0.5, 2) else "NOT met")) if span == 1 else "figure"
    print("idle 10 s %s, CPU: ours %.2f %% of a core [%.2f..%.2f]  bare wx frame %.2f %% [%.2f..%.2f] (%d rounds)  %s"
          % ((when,) + o + b + (RUNS, verdict)))
    print("idle 10 s %s, GUI-thread wake-ups: ours %.1f /s [%.1f..%.1f]  bare wx frame %.1f /s [%.1f..%.1f] "
          "(%d rounds)" % ((when,) + ow + bw + (RUNS,)))

# Generate.
work = tempfile.mkdtemp(prefix="vask-window-")
try:
    os.makedirs(os.path.join(work, "wav"))
    project = make_project(work)
    backup = project + ".orig"
    shutil.copyfile(project, backup)
    sample = os.path.splitext(project)[0] + ".vsmp3"
    ref = os.path.join(work, "ref")
    codec_generate(project, ref)  # warm-up, and the reference file
    reference = os.path.join(ref, os.path.basename(sample))
    # Each round: the program with keys sent during the generation (the gap and the key
    # figures), the program left alone, and the tool; the ratio is the program left alone
    # against the tool (the keys' repaints and the xdotool processes take processor time
    # that the tool's run does not have to share).
    ours, keyed, peer, ratios, gaps, keys = [], [], [], [], [], []

    def checked(i):
        with open(sample, "rb") as f1, open(reference, "rb") as f2:
            if f1.read() != f2.read():
                fail("the program's sample file is byte for byte codec generate's (round %d)" % i)

    for i in range(RUNS):
        k, gap, lat = generate_in_program(project, backup, sample)
        checked(i)
        if i % 2:
            b = codec_generate(project, ref)
            a, _, _ = generate_in_program(project, backup, sample, send_keys=False)
        else:
            a, _, _ = generate_in_program(project, backup, sample, send_keys=False)
            b = codec_generate(project, ref)
        checked(i)
        ours.append(a)
        keyed.append(k)
        peer.append(b)
        ratios.append(a / b)
        gaps.append(gap)
        keys.extend(lat)
    print("  check every round's sample file is codec generate's, every key was repainted: ok")
    o, p, r = stats(ours), stats(peer), stats(ratios)
    print("generate %d x %d s in the program (Ctrl+G received to saved): ours %.4f s [%.4f..%.4f]  codec generate %.4f s "
          "[%.4f..%.4f]  ratio %.2f [%.2f..%.2f] (%d rounds)  aim <= 1.1: %s"
          % ((STROKES, STROKE_SECONDS) + o + p + r + (RUNS, "met" if r[0] <= 1.1 else "NOT met")))
    print("generate in the program with keys sent during it: %.4f s [%.4f..%.4f] (%d rounds)"
          % (stats(keyed) + (RUNS,)))
    g = stats(gaps)
    print("generate, longest gap between two 10 ms GUI-thread ticks: %.1f ms [%.1f..%.1f] (%d rounds)  aim <= 50 ms: %s"
          % (g + (RUNS, "met" if g[2] <= 50 else "NOT met")))
    k = stats(keys)
    print("generate, key to its repaint: median %.1f ms, longest %.1f ms [shortest %.1f] (%d keys)  aim <= 100 ms: %s"
          % (k[0], k[2], k[1], len(keys), "met" if k[2] <= 100 else "NOT met"))
finally:
    shutil.rmtree(work, ignore_errors=True)
