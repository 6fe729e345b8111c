#!/usr/bin/env python3
"""vask-tool graph curve against an independent computation over the same samples."""
import math
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

TOOL = sys.argv[1]
failures = []


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def read_wav(path):
    with wave.open(path, 'rb') as w:
        channels, width, frames = w.getnchannels(), w.getsampwidth(), w.getnframes()
        assert width == 2
        raw = w.readframes(frames)
    ints = struct.unpack('<%dh' % (frames * channels), raw)
    return [[ints[f * channels + c] / 32768.0 for f in range(frames)] for c in range(channels)]


def y_of(v, gain, height, factor):
    return math.trunc(f32(f32(v * gain) * height) * factor)


def reference(chans, width, height, first, last, mode, lo=-1.0, hi=1.0):
    """Points per row as the graph draws them: block minima and maxima per column above
    two frames per pixel, one point per frame below."""
    frames = len(chans[0])
    gain = f32(2.0 / (f32(hi) - f32(lo)))
    fpp = max(last - first, 1) / width
    rows = [0] if mode == 4 else list(range(len(chans)))
    out = [[] for _ in rows]
    if fpp > 2.0:
        pos, frac = first, 0.0
        for c in range(width):
            frac += fpp
            n = math.trunc(frac)
            frac -= n
            start, pos = pos, pos + n
            if start < 0 or pos > frames:
                continue
            for i, r in enumerate(rows):
                block = chans[r][start:pos]
                lo_v = min(block) if block else 0.0
                hi_v = max(block) if block else 0.0
                out[i] += [(c, y_of(lo_v, gain, height, -0.5)), (c, y_of(hi_v, gain, height, -0.5))]
    else:
        for k, f in enumerate(range(first, last + 1)):
            if k >= 2 * width:
                break
            for i, r in enumerate(rows):
                v = chans[r][f] if 0 <= f < frames else 0.0
                t = math.trunc(f32(f32(v * gain) * height))
                out[i].append((math.trunc((f - first) / fpp), -int(t / 2)))
    return out


def tool_points(args):
    r = subprocess.run([TOOL, 'graph', 'curve', *args], capture_output=True, text=True)
    if r.returncode != 0:
        failures.append('%s: exit %d %s' % (args, r.returncode, r.stderr))
        return []
    rows = []
    for line in r.stdout.splitlines():
        if line.startswith('row '):
            rows.append([tuple(int(v) for v in p.split(',')) for p in line.split(':', 1)[1].split()])
    return rows


def compare(what, got, want):
    if len(got) != len(want):
        failures.append('%s: %d rows, want %d' % (what, len(got), len(want)))
        return
    for r, (g, w) in enumerate(zip(got, want)):
        if g != w:
            first = next((i for i, (a, b) in enumerate(zip(g, w)) if a != b), min(len(g), len(w)))
            failures.append('%s row %d: %d points, want %d; first difference at %d: %s vs %s'
                            % (what, r, len(g), len(w), first, g[first:first + 2], w[first:first + 2]))


if shutil.which('sox') is None:
    print('sox not found')
    sys.exit(77)

with tempfile.TemporaryDirectory() as tmp:
    path = tmp + '/sweep.wav'
    subprocess.run(['sox', '-n', '-r', '44100', '-b', '16', '-c', '2', path, 'synth', '2',
                    'sine', '50-5000', 'sine', '3000-40', 'vol', '0.9'], check=True)
    chans = read_wav(path)
    frames = len(chans[0])
    for width, height in [(1000, 300), (1920, 257)]:
        compare('width %d' % width, tool_points([path, '--width', str(width), '--height', str(height)]),
                reference(chans, width, height, 0, frames, 0))
    compare('mode 4 with amplitude', tool_points([path, '--width', '700', '--height', '200', '--mode', '4',
                                                  '--amplitude', '-0.5', '1.5']),
            reference(chans, 700, 200, 0, frames, 4, -0.5, 1.5))
    compare('zoomed in', tool_points([path, '--width', '1000', '--height', '200', '--from', '30000',
                                      '--to', '30900']),
            reference(chans, 1000, 200, 30000, 30900, 0))
    compare('past the end', tool_points([path, '--width', '640', '--height', '200', '--from', '-5000',
                                         '--to', str(frames + 9000)]),
            reference(chans, 640, 200, -5000, frames + 9000, 0))

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
