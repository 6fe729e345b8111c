#!/usr/bin/env python3
"""Independent calculation of the level segmentation for the fixture of LevelSplitTest.cpp:
16-bit mono at 44100 Hz, 25 blocks of 2205 frames, each block a constant level (frames
alternate +level, -level). Prints the segments (start, trimmed stop, peak, floor, index) and
the returned threshold for an automatic run and for a run at -60 dB."""
import math

RATE, BITS = 44100, 16
FS = 2 ** (BITS - 1)
BLOCK = int(RATE * 0.05)
R = int(int(10 ** 1.1) + 0.5)
CEIL = int(10 ** -0.05 * FS)
FLOOR65 = int(10 ** -3.25 * FS)
FLOOR75 = int(10 ** -3.75 * FS)
# A note decaying step by step, a dip below its release level for one block, then a second
# note struck after the first has decayed.
LEVELS = [20, 20, 20000, 15000, 9000, 4000, 1500, 2000, 900, 300, 120, 60, 40, 30, 30,
          16000, 9000, 3000, 800, 200, 60, 30, 25, 25, 25]


def sample(frame):
    level = LEVELS[frame // BLOCK]
    return level if frame % 2 == 0 else -level


def level_db(d):
    return int(10 ** (d / 20) * FS)


def clamp(v, lo, hi):
    return max(lo, min(v, hi))


def split(threshold_db):
    frames = len(LEVELS) * BLOCK
    auto = threshold_db == 0
    T = clamp(level_db(-45 if auto else threshold_db) * R, FLOOR75, CEIL)
    state, floor, peak, pos, onset, end = 0, 0, 0, 0, 0, 0
    segs = []
    reads = frames // BLOCK + 2
    for i in range(reads):
        n = max(0, min(BLOCK, frames - pos))
        L = max([abs(sample(pos + f)) for f in range(n)], default=0)

        def first_above(t):
            for f in range(n):
                if abs(sample(pos + f)) > t:
                    return f
            return 0
        if i == 0:
            floor = peak = L
            if auto:
                T = clamp(L * R, FLOOR75, CEIL)
        if state == 0:
            if L > T:
                onset, end, peak, floor = pos + first_above(T), pos + n, L, L
                T, state = clamp(L // R, FLOOR65, CEIL), 1
            elif L < floor:
                floor, T = L, clamp(L * R, FLOOR65, CEIL)
            else:
                peak = max(peak, L)
        elif state == 1:
            if L > T and L >= peak:
                peak, T = L, clamp(L // R, FLOOR65, CEIL)
            elif L <= T:
                floor, end, state = L, pos + n, 2
        elif state == 2:
            if L >= T:
                state = 1
            else:
                T = clamp(floor * R, FLOOR65, CEIL)
                floor, state = min(L, floor), 3
        else:
            if L >= T:
                segs.append([onset, end, peak, floor])
                onset, end, peak, floor = pos + first_above(T), pos + n, L, L
                T, state = clamp(L // R, FLOOR65, CEIL), 1
            elif L <= floor:
                end, floor, T = pos + n, L, clamp(L * R, FLOOR65, CEIL)
        if i == reads - 1 and state != 0:
            segs.append([onset, pos + n if state == 1 else end, peak, floor])
        pos += n
    out_db = threshold_db
    if auto and segs:
        c = clamp(segs[0][3], FLOOR75, CEIL)
        out_db = 20 * math.log10(c / FS)
    for seg in segs:
        start, stop = seg[0], seg[1]
        lev = max(FLOOR65, seg[3])
        blocks = (stop - start) // BLOCK + 1
        if blocks < 2:
            continue
        done = False
        for b in range(1, blocks + 2):
            frm = stop - b * BLOCK
            if frm < 0 or done:
                break
            for f in range(min(BLOCK, frames - frm) - 1, -1, -1):
                if abs(sample(frm + f)) > lev:
                    seg[1] = frm + f + 1
                    done = True
                    break
    return segs, out_db


for db in (0, -60):
    segs, out = split(db)
    print('run %d threshold %.4f' % (db, out))
    for k, (a, b, p, f) in enumerate(segs):
        print('segment %d %d %d %d %d' % (a, b, p, f, k))
