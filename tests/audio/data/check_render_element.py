#!/usr/bin/env python3
"""Plays zone 60 of render.vsmpproj over a 1 kHz sine made by sox at 44.1 kHz through
`vask-tool audio render-element` at 48 kHz and +100 cents, then counts the output's zero
crossings here: the tone must be 1000 * 2^(1/12) = 1059.46 Hz within 0.05 Hz."""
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
work = tempfile.mkdtemp()
try:
    os.makedirs(os.path.join(work, "Media"))
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "2", "-b", "16", os.path.join(work, "Media", "a.wav"),
                    "synth", "48000s", "sine", "1000", "vol", "0.5"], check=True)
    shutil.copy(project, os.path.join(work, "p.vsmpproj"))
    out = os.path.join(work, "out.wav")
    subprocess.run([tool, "audio", "render-element", os.path.join(work, "p.vsmpproj"), "60", "--rate", "48000",
                    "--cents", "100", "--seconds", "0.5", out], check=True)
    data = open(out, "rb").read()
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            samples = struct.unpack("<%df" % (len(body) // 4), body)
        pos += 8 + size + (size & 1)
    assert fmt[0] == 3 and fmt[1] == 2 and fmt[2] == 48000, fmt
    left = samples[0::2][200:-200]
    assert len(left) > 20000, len(left)
    first = last = None
    count = 0
    for i in range(1, len(left)):
        a, b = left[i - 1], left[i]
        if a < 0.0 <= b:
            t = i - 1 + a / (a - b)
            if first is None:
                first = t
            else:
                count += 1
            last = t
    hz = count * 48000.0 / (last - first)
    print("measured %.4f Hz" % hz)
    assert abs(hz - 1059.4631) <= 0.05, hz
finally:
    shutil.rmtree(work)
