#!/usr/bin/env python3
"""Runs `vask-tool loop` and `vask-tool remap` on copies of render.vsmpproj whose media file
sox makes, and checks them from outside:
- over a 441 Hz sine at 44.1 kHz (a period of exactly 100 source frames) the loop searches
  report 100-frame cycles, a loop start snapped onto a multiple of 50 and no past-end;
- over a take of two plucked notes, the project's two strokes are set to the notes that
  `vask-tool split` finds (later note first), and remap from key 48 by 2 moves the earlier
  note to 48 and the later to 50 in the saved file."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

tool, template = sys.argv[1], sys.argv[2]
if shutil.which("sox") is None:
    print("sox missing: skipped")
    sys.exit(0)


def run(*args):
    return subprocess.run([tool, *args], check=True, capture_output=True, text=True).stdout


def sox(*args):
    subprocess.run(["sox", *args], check=True, capture_output=True)


def saved_layout(path):
    """{root key: [m_start of its strokes]} read from the project file's text."""
    starts, roots, zone, block = {}, {}, None, []
    for line in open(path, encoding="utf-8"):
        text = line.strip()
        if text.endswith("{"):
            block.append(text[:-1].strip())
        elif text == "}":
            block.pop()
        elif "=" in text:
            key, value = (part.strip() for part in text.split("=", 1))
            if key == "m_zoneId":
                zone = int(value)
            elif key == "m_start" and block[-1] == "common_stroke":
                starts.setdefault(zone, []).append(float(value))
            elif key == "m_rootKey" and block[-1] == "map_zone":
                roots[zone] = int(value)
    return {roots[z]: sorted(s) for z, s in starts.items()}


work = tempfile.mkdtemp()
try:
    media = os.path.join(work, "Media")
    os.makedirs(media)
    project = os.path.join(work, "p.vsmpproj")
    shutil.copy(template, project)

    # The loop searches over a sine of exactly 100 source frames per period.
    sox("-n", "-r", "44100", "-b", "16", "-c", "1", os.path.join(media, "a.wav"), "synth", "1.2", "sine", "441")
    out = run("loop", project, "60", "--short-length", "10", "--freq", "441", "--short-begin", "0",
              "--crossing", "10000", "--quiet", "15000")
    fields = {}
    for line in out.splitlines():
        words = line.split()
        fields[words[0]] = words
    length = fields["short-length"]
    assert abs(float(length[2]) - 1000.0) < 0.1 and abs(float(length[4]) - 100.0) < 0.01, out
    assert length[6] == "0", out
    begin = fields["short-begin"]
    assert abs(float(begin[2]) - 20000.0) < 0.64 and begin[4] == "0", out  # loop start 20000
    crossing = float(fields["crossing"][3])  # in source frames: a multiple of 50
    assert abs(crossing - 50 * round(crossing / 50)) < 0.64, out
    print("loop ok: cycle %s, short begin %s" % (length[4], begin[2]))

    # Remap of a take's notes.
    notes = []
    for i, note in enumerate(["A3", "E4"]):
        notes.append(os.path.join(work, "n%d.wav" % i))
        sox("-n", "-r", "44100", "-b", "16", "-c", "1", notes[-1], "synth", "0.4", "pluck", note, "pad", "0.5", "0.6")
    sox(*notes, os.path.join(media, "a.wav"))
    segments = [int(m) for m in re.findall(r"start (\d+)", run("split", os.path.join(media, "a.wav")))]
    assert len(segments) == 2, segments
    text = open(template, encoding="utf-8").read()
    text = text.replace("m_start = 0.000000", "m_start = %d.000000" % segments[1], 1)
    text = text.replace("m_start = 100.000000", "m_start = %d.000000" % segments[0], 1)
    text = text.replace("m_startSecondary = 200.000000", "m_startSecondary = %d.000000" % segments[1])
    open(project, "w", encoding="utf-8").write(text)
    assert saved_layout(project) == {60: sorted(segments)}, saved_layout(project)

    out = run("remap", project, "1", "48", "2")
    assert out.splitlines()[0] == "1 Success", out
    layout = saved_layout(project)
    assert layout == {48: [segments[0]], 50: [segments[1]]}, (layout, segments)

    refused = subprocess.run([tool, "remap", project, "1", "107", "2"], capture_output=True, text=True)
    assert refused.returncode == 1 and refused.stdout.strip() == \
        "0 Mapping will not fit, decrease interval or start note.", refused.stdout
    assert saved_layout(project) == layout
    print("remap ok: notes at %s moved to 48 and 50" % segments)
finally:
    shutil.rmtree(work)
