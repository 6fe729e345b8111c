#!/usr/bin/env python3
"""Plays zone 60 of render.vsmpproj over a 1 kHz sine made by sox at 44.1 kHz through
`vask-tool audio play --backend null` and measures the 16-bit output here: 48 kHz at
1000 Hz within 0.05 Hz (2000 Hz at +12 semitones); the looped stroke sounds on past its
loop end; without the loop the play ends by itself."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

tool, project = sys.argv[1], sys.argv[2]
if shutil.which("sox") is None:
    print("sox not found")
    sys.exit(77)


def read_wav(path):
    data = open(path, "rb").read()
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            samples = struct.unpack("<%dh" % (len(body) // 2), body)
        pos += 8 + size + (size & 1)
    return fmt, samples


def frequency(left):
    first = last = None
    count = 0
    for i in range(1, len(left)):
        a, b = left[i - 1], left[i]
        if a < 0 <= b:
            t = i - 1 + a / (a - b)
            if first is None:
                first = t
            else:
                count += 1
            last = t
    return count * 48000.0 / (last - first)


def play(work, *extra):
    out = os.path.join(work, "out.wav")
    run = subprocess.run([tool, "audio", "play", os.path.join(work, "p.vsmpproj"), "60", "--backend", "null",
                          "--out", out] + list(extra), check=True, capture_output=True, text=True)
    fmt, samples = read_wav(out)
    assert fmt[0] == 1 and fmt[2] == 48000 and fmt[5] == 16, fmt
    return run.stdout, samples[0::fmt[1]]


work = tempfile.mkdtemp()
try:
    os.makedirs(os.path.join(work, "Media"))
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(work, "Media", "a.wav"),
                    "synth", "48000s", "sine", "1000", "vol", "0.5"], check=True)
    shutil.copy(project, os.path.join(work, "p.vsmpproj"))
    for semitones, expected in ((0, 1000.0), (12, 2000.0)):
        _, left = play(work, "--seconds", "0.4", "--semitones", str(semitones))
        hz = frequency(left[2400:-2400])
        print("measured %.4f Hz at %+d semitones" % (hz, semitones))
        assert abs(hz - expected) <= 0.05, hz

    # The stroke stops at 40000 source frames (0.907 s) and loops from 20000 on.
    text, left = play(work, "--seconds", "2.5")
    assert "stopped after the time" in text, text
    tail = left[int(2.2 * 48000):int(2.4 * 48000)]
    assert max(abs(v) for v in tail) > 3000, "silent past the loop end"

    text, left = play(work, "--seconds", "2.5", "--no-loop")
    assert "stopped by itself" in text, text
    assert len(left) < int(1.5 * 48000), len(left)
    # The stop marker lies at 40000 / 44100 * 48000 = 43537 output frames.
    assert max((abs(v) for v in left[44000:]), default=0) == 0, "sound past the stop marker"
    assert max(abs(v) for v in left[42000:43000]) > 3000, "silent before the stop marker"
    print("loop and no-loop ok")
finally:
    shutil.rmtree(work)
