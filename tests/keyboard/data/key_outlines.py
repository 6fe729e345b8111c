#!/usr/bin/env python3
"""Independent model of the keyboard's key table, metrics, outlines and key hit test.

Writes key_outlines.txt, read by the keyboard tests. Run from this folder:
    python3 key_outlines.py > key_outlines.txt
Lines:
    metrics WIDTH left header bar white black keywidth label
    outline WIDTH KEY x0 y0 x1 y1 ... x8 y8
    keyat WIDTH MODE X Y KEY
WIDTH 0 stands for the default metrics.
"""
import struct

LOWEST, HIGHEST = 17, 108


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def trunc(x):
    return int(x)


def idiv(a, b):
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b > 0) else -q


WHITE = [0, 0, 2, 2, 4, 4, 5, 5, 7, 7, 9, 9, 11, 11]
BLACK = [None, 1, 1, 3, 3, None, None, 6, 6, 8, 8, 10, 10, None]


def key_table(lowest, highest):
    info = {}
    wn = lambda s: WHITE[s % 14] + 12 * (s // 14)
    bn = lambda s: None if BLACK[s % 14] is None else BLACK[s % 14] + 12 * (s // 14)
    slots = range(256)
    fw = min(s for s in slots if wn(s) >= lowest)
    lw = max(s for s in slots if wn(s) <= highest)
    bslots = [s for s in slots if bn(s) is not None]
    fb = min(s for s in bslots if bn(s) >= lowest)
    lb = max(s for s in bslots if bn(s) <= highest)
    for s in range(fw, lw + 1, 2):
        info[wn(s)] = (0, s - fw)
    for s in range(fb, lb + 1, 2):
        if bn(s) is not None:
            info[bn(s)] = (1, s - fb)
    return info


DEFAULTS = dict(left=34, header=20, bar=11, white=64, black=36, width=14, label=10)
R1 = f32(f32(20) / f32(14))
R2 = f32(f32(11) / f32(14))
R3 = f32(f32(64) / f32(14))
R4 = f32(f32(36) / f32(14))
R6 = f32(10 * 0.8 / 14)


def metrics_for(w, bar_width):
    wf = f32(w)
    return dict(
        left=trunc(f32(f32(bar_width) * f32(1.25))),
        header=trunc(min(max(f32(wf * R1), 31.0), 38.0)),
        bar=trunc(f32(wf * R2)),
        white=trunc(f32(wf * R3)),
        black=trunc(f32(wf * R4)),
        width=w,
        label=trunc(min(max(f32(wf * R6), 6.0), 24.0)),
    )


def shapes(m, info, lowest, highest):
    half, third = idiv(m["width"], 2), idiv(m["width"], 3)
    bw = m["width"] - third
    top = m["header"] + m["bar"]
    bottom = top + m["white"]
    if info[lowest][0] == 0:
        wx0, bx0 = m["left"] + 1, m["left"] + 2 + half
    else:
        wx0, bx0 = m["left"] + 2 + half, m["left"] + 1
    S = {}
    for k in range(lowest, highest + 1):
        if info[k][0] != 1:
            continue
        x = info[k][1] * half + bx0 + idiv(third, 2)
        bh = m["black"]
        S[k] = [(x, top), (x, top + idiv(bh, 2)), (x, top + idiv(bh, 2)), (x, top + bh),
                (x + bw, top + bh), (x + bw, top + idiv(bh, 2)), (x + bw, top + idiv(bh, 2)),
                (x + bw, top), (x + idiv(bw, 2), top + idiv(bh, 2))]
    for k in range(lowest, highest + 1):
        if info[k][0] != 0:
            continue
        x = wx0 + info[k][1] * half
        x2 = x + m["width"] + 1
        wh = m["white"]
        if k % 12 in (2, 4, 7, 9, 11) and k > lowest:
            L = S[k - 1]
            p0, p1, p2 = (L[7][0] + 1, top), (L[7][0] + 1, L[4][1] + 1), (x, L[4][1] + 1)
        else:
            p0, p1, p2 = (x, top), (x, top + idiv(wh, 2)), (x, top + idiv(wh, 2))
        if k < highest and k % 12 in (0, 2, 5, 7, 9):
            R = S[k + 1]
            p5, p6, p7 = (x2, R[3][1] + 1), (R[3][0] - 1, R[3][1] + 1), (R[0][0] - 1, top)
        else:
            p5, p6, p7 = (x2, top + idiv(wh, 2)), (x2, top + idiv(wh, 2)), (x2, top)
        S[k] = [p0, p1, p2, (x, bottom), (x2, bottom), p5, p6, p7,
                (x + half, top + idiv(wh, 2) + idiv(wh, 4))]
    return S


def find_by_x(S, x, first, last):
    while first <= last:
        mid = first + idiv(last - first, 2)
        if S[mid][3][0] <= x <= S[mid][4][0]:
            return mid
        if S[mid][0][0] <= x:
            first = mid + 1
        else:
            last = mid - 1
    return -1


def key_at(S, m, lowest, highest, px, py, mode):
    """Which key outline holds the point: the black key over its white neighbours'
    upper corners, the white key's notched upper part and its full lower part. Where two
    white keys share a bottom column, the bisection's find decides which neighbours are
    asked, lowest first."""
    if not (m["header"] <= py < m["header"] + m["bar"] + m["white"]):
        return -1
    hits = []
    found = find_by_x(S, px, lowest, highest)
    first, last = lowest, highest
    if found >= 0:
        first = max(found - 1, lowest)
        last = min(first + 2, highest)
    for k in range(first, last + 1):
        s = S[k]
        if not (s[3][0] <= px <= s[4][0]):
            continue
        notch = s[5][1] if s[1][0] == s[2][0] else s[1][1]
        if py < notch:
            if s[0][0] <= px <= s[7][0]:
                hits.append(k)
        elif py <= s[3][1]:
            hits.append(k)
    if hits:
        return min(hits)
    if mode == 1:
        if px < S[lowest][0][0]:
            return lowest
        if px > S[highest][7][0]:
            return highest
    return -1


def fitted(width, info):
    n = sum(1 for k in range(LOWEST, HIGHEST + 1) if info[k][0] == 0)
    current = dict(DEFAULTS)
    bar_width = 0
    for _ in range(4):
        k = idiv(width, n + 2)
        if k % 2:
            k -= 1
        m = metrics_for(k, bar_width)
        m["left"] += idiv(width - k * (n + 2), 2)
        if m == current:
            break
        current = m
        bar_width = m["bar"] + 2
    return current


def sample_points(S, m, lowest, highest):
    """Points in every region: the sample-button row, the zone strip, upper and lower parts
    of black and white keys, the shared column of neighbours, beside the keyboard."""
    top = m["header"] + m["bar"]
    pts = set()
    for k in (lowest, lowest + 1, lowest + 2, 59, 60, 61, 63, 64, 65, 66, highest - 1, highest):
        s = S[k]
        cx = (s[3][0] + s[4][0]) // 2
        for y in (m["header"] - 1, m["header"], top - 1, top, top + 2, s[5][1] - 1, s[5][1], s[3][1] - 1,
                  s[3][1], s[3][1] + 1, top + m["white"] - 1, top + m["white"]):
            pts.add((cx, y))
        for x in (s[3][0], s[4][0], s[0][0], s[7][0], s[0][0] - 1, s[7][0] + 1):
            for y in (top + 1, top + m["black"] + 2):
                pts.add((x, y))
    for x in (0, S[lowest][0][0] - 1, S[highest][7][0] + 1, S[highest][7][0] + 40):
        for y in (m["header"] - 2, top + 5, top + m["white"] - 2):
            pts.add((x, y))
    return sorted(pts)


def main():
    info = key_table(LOWEST, HIGHEST)
    for width in (0, 1400, 900):
        m = dict(DEFAULTS) if width == 0 else fitted(width, info)
        print("metrics %d %d %d %d %d %d %d %d" % (width, m["left"], m["header"], m["bar"], m["white"],
                                                  m["black"], m["width"], m["label"]))
        S = shapes(m, info, LOWEST, HIGHEST)
        for k in range(LOWEST, HIGHEST + 1):
            print("outline %d %d %s" % (width, k, " ".join("%d %d" % p for p in S[k])))
        for (x, y) in sample_points(S, m, LOWEST, HIGHEST):
            for mode in (0, 1):
                print("keyat %d %d %d %d %d" % (width, mode, x, y, key_at(S, m, LOWEST, HIGHEST, x, y, mode)))


if __name__ == "__main__":
    main()
