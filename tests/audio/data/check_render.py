#!/usr/bin/env python3
"""Renders zone 60 of render.vsmpproj with `vask-tool render` over a 440 Hz sine written
here with Python's wave module, then checks the output file from outside: its rate, its
length (the loop end), the loop markers the tool reports and the sine's frequency."""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

tool, project = sys.argv[1], sys.argv[2]
work = tempfile.mkdtemp()
try:
    os.makedirs(os.path.join(work, "Media"))
    with wave.open(os.path.join(work, "Media", "a.wav"), "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(44100)
        frames = bytearray()
        for i in range(48000):
            v = int(round(12000 * math.sin(2 * math.pi * 440 * i / 44100)))
            frames += struct.pack("<hh", v, v)
        w.writeframes(bytes(frames))
    shutil.copy(project, os.path.join(work, "p.vsmpproj"))
    out = os.path.join(work, "out.wav")
    text = subprocess.run([tool, "render", os.path.join(work, "p.vsmpproj"), "60", out],
                          check=True, capture_output=True, text=True).stdout.split()
    info = dict(zip(text[0::2], text[1::2]))
    ratio = 44100 / 35002
    loop_start = round(20000 / ratio)
    loop_length = int(20000 / ratio + 0.5)
    assert text[-3:] == ["loop", str(loop_start), str(loop_length)], text

    data = open(out, "rb").read()
    assert data[:4] == b"RIFF" and data[8:12] == b"WAVE"
    pos, fmt, samples = 12, None, None
    while pos + 8 <= len(data):
        cid, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if cid == b"fmt ":
            fmt = struct.unpack("<HHIIHH", body[:16])
        elif cid == b"data":
            samples = struct.unpack("<%df" % (len(body) // 4), body)
        pos += 8 + size + (size & 1)
    assert fmt[0] == 3 and fmt[1] == 2 and fmt[2] == 35002, fmt
    n = len(samples) // 2
    assert n == loop_start + loop_length == int(info["frames"]), (n, info)

    left = samples[0::2]
    crossings = [i - 1 + left[i - 1] / (left[i - 1] - left[i])
                 for i in range(200, 15000) if left[i - 1] < 0 <= left[i]]
    freq = (len(crossings) - 1) * 35002 / (crossings[-1] - crossings[0])
    assert abs(freq - 440) < 0.05, freq
    print("render ok: %d frames, loop %d+%d, %.3f Hz" % (n, loop_start, loop_length, freq))
finally:
    shutil.rmtree(work)
