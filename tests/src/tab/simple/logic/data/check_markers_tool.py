#!/usr/bin/env python3
"""Runs `vask-tool markers` on a copy of render.vsmpproj over a sox-made 1.2 s file at
44.1 kHz (52920 frames) and checks the printed writes, computed by hand from the commit's
rules, and the saved project."""
import os
import shutil
import subprocess
import sys
import tempfile

tool, template = sys.argv[1], sys.argv[2]
if shutil.which("sox") is None:
    print("sox missing: skipped")
    sys.exit(0)

work = tempfile.mkdtemp()
try:
    os.makedirs(os.path.join(work, "Media"))
    project = os.path.join(work, "p.vsmpproj")
    shutil.copy(template, project)
    subprocess.run(["sox", "-n", "-r", "44100", "-b", "16", "-c", "1", os.path.join(work, "Media", "a.wav"),
                    "synth", "1.2", "sine", "441"], check=True, capture_output=True)

    # Stroke 1: start 0, loop 20000 + 20000, stop 40000. The loop region dragged to
    # 25000..45000 with a half cross-fade: the cross-fade is 10000 frames, one second of
    # media is kept after the stop, clamped to the file.
    out = subprocess.run([tool, "markers", project, "1", "--loop-start", "25000", "--end", "45000", "--xfade", "50"],
                         check=True, capture_output=True, text=True).stdout
    written = {line.split()[0]: float(line.split()[1]) for line in out.splitlines()}
    expected = {"m_begin": 0.0, "m_end": 52920.0, "m_start": 0.0, "m_startSecondary": 12500.0, "m_loopEnabled": 1.0,
                "m_loopStart": 25000.0, "m_shortLoopEnabled": 0.0, "m_loopLengthLong": 20000.0, "m_stop": 45000.0,
                "m_loopXFadeLengthLong": 10000.0}
    assert written == expected, out
    text = open(project, encoding="utf-8").read()
    assert "m_loopStart = 25000.000000" in text and "m_stop = 45000.000000" in text, "not saved"

    # A short loop: 2000 frames, under 100 ms, with the percent written as well.
    out = subprocess.run([tool, "markers", project, "1", "--loop-start", "43000", "--end", "45000", "--xfade", "25"],
                         check=True, capture_output=True, text=True).stdout
    written = {line.split()[0]: float(line.split()[1]) for line in out.splitlines()}
    assert written["m_shortLoopEnabled"] == 1.0 and written["m_loopLengthShort"] == 2000.0, out
    assert written["m_loopXFadeShort"] == 25.0 and written["m_loopXFadeLengthLong"] == 500.0, out
    assert "m_loopLengthLong" not in written, out

    for bad in (["--mode", "2"], ["--start", "x"], ["--loop", "maybe"], ["--end"]):
        r = subprocess.run([tool, "markers", project, "1", *bad], capture_output=True, text=True)
        assert r.returncode == 2, (bad, r.returncode)
    r = subprocess.run([tool, "markers", project, "99", "--start", "5"], capture_output=True, text=True)
    assert r.returncode == 1, r
    print("markers ok")
finally:
    shutil.rmtree(work)
