#!/usr/bin/env python3
"""Expected results of marker edits on a 10 s stroke at 44.1 kHz, computed from the written
rules of a marker commit without snapping, then the stroke's own marker ordering applied once
to the written values. Prints the rows of the table in MarkerEditTest.cpp."""

R = 44100.0
N = 441000.0
PLAYBACK = 35002.0
GAP = 92.0
# The stroke before every edit.
BASE = dict(begin=0.0, end=N, start=44100.0, start2=66150.0, loop=1, loopStart=220500.0,
            short=0, lenShort=0.0, lenLong=88200.0, xfShort=10, stop=308700.0, xfLong=8820.0)
PERCENT = 10

# name, mode, start, loopStart, end, loopOn, percent (None: not set)
CASES = [
    ("start earlier", 0, 22050.0, None, None, None, None),
    ("stop later", 0, None, None, 400000.0, None, None),
    ("loop region moved", 0, None, 200000.0, 300000.0, None, None),
    ("stop past the file", 0, None, None, 500000.0, None, None),
    ("start before the file", 0, -1000.0, None, None, None, None),
    ("loop start before the start", 0, None, 10000.0, None, None, None),
    ("short loop", 0, None, 300000.0, 302000.0, None, 25),
    ("loop off, stop moved", 0, None, None, 350000.0, False, None),
    ("under a frame in mode 0", 0, 44100.4, None, None, None, None),
    ("under a frame in mode 1", 1, 44100.4, None, None, None, None),
    ("start after the loop start", 0, 250000.0, None, None, None, None),
    ("loop of one frame", 0, None, 300000.0, 300001.0, None, None),
    ("half cross-fade", 0, None, None, None, None, 50),
    ("start past the stop", 0, 320000.0, None, None, None, None),
]


def clamp(v, lo, hi):
    if v < lo:
        return lo
    if v > hi:
        return hi
    return v


def commit(name, mode, start, loopStart, end, loopOn, percent):
    s = dict(BASE)
    length = s["lenShort"] if s["short"] else s["lenLong"]
    m = dict(start=s["start"], loopOn=bool(s["loop"]), loopStart=s["loopStart"],
             end=min(s["loopStart"] + length, s["stop"]), percent=PERCENT, edited=0)

    def take(old, new):
        return mode == 1 or abs(new - old) >= 1.0

    if start is not None and take(m["start"], start):
        m["start"], m["edited"] = start, m["edited"] | 2
    if loopStart is not None and take(m["loopStart"], loopStart):
        m["loopStart"], m["edited"] = loopStart, m["edited"] | 8
    if end is not None and take(m["end"], end):
        m["end"], m["edited"] = end, m["edited"] | 4
    if loopOn is not None and loopOn != m["loopOn"]:
        m["loopOn"], m["edited"] = loopOn, m["edited"] | 8
    if percent is not None:
        m["percent"] = percent
    startSet, endSet, loopSet = m["edited"] & 2, m["edited"] & 4, m["edited"] & 8

    lower, upper = 0.0, 1.7976931348623157e308
    v = min(m["end"], N)
    w = max(0.0, m["start"])
    if v - w > 60 * R:
        excess = v - w - 60 * R
        if startSet:
            w += excess
        else:
            v -= excess
    if lower > v - w:
        deficit = lower - (v - w)
        if startSet:
            w = max(0.0, w - deficit)
        if endSet:
            v = min(v + lower - (v - w), N)
    B = w if m["loopStart"] < w else min(v, m["loopStart"])
    L = clamp(v - B, lower, upper)
    if B + L != v:
        if loopSet:
            B = v - L
        elif endSet:
            if m["loopOn"]:
                v = min(B + L, s["end"])
            else:
                B = max(w, B - (B + L - v))
    if w > v - L:
        B, L = w, v - w
        if L < lower:
            return None
    L = max(L, 2 * R / PLAYBACK)
    B2 = max(w, B)
    X = min(m["percent"] / 100.0 * L, B2 - w)
    P = int(X / L * 100)
    short = L < 0.1 * R
    s.update(begin=max(w - R, 0.0), end=min(N, v + R), start=w, start2=(B2 + w) / 2, loop=int(m["loopOn"]),
             loopStart=B2, short=int(short), stop=v, xfLong=X)
    if short:
        s.update(lenShort=L, xfShort=P)
    else:
        s["lenLong"] = L
    # The stroke's marker ordering, once, in its visiting order.
    s["start"] = clamp(s["start"], s["begin"], s["loopStart"])
    s["start2"] = clamp(s["start2"], s["start"] + GAP, s["loopStart"])
    s["loopStart"] = clamp(s["loopStart"], s["start2"], s["end"])
    s["stop"] = clamp(s["stop"], s["start2"], s["end"])
    for k in ("lenShort", "lenLong"):
        if s["loopStart"] + s[k] > s["end"]:
            s[k] = s["end"] - s["loopStart"]
    return s


def opt(v):
    if v is None:
        return "kNone"
    if isinstance(v, bool):
        return "1" if v else "0"
    return repr(float(v)) if not isinstance(v, int) else str(v)


for c in CASES:
    name, mode, start, loopStart, end, loopOn, percent = c
    r = commit(*c)
    args = ", ".join(opt(x) for x in (start, loopStart, end)) + ", %s, %s" % (
        "kNoLoopSet" if loopOn is None else ("1" if loopOn else "0"), "kNoPercent" if percent is None else percent)
    if r is None:
        print('    {"%s", %d, %s, false, {}},' % (name, mode, args))
        continue
    vals = ", ".join(repr(float(r[k])) for k in ("begin", "end", "start", "start2", "loop", "loopStart", "short",
                                                  "lenShort", "lenLong", "xfShort", "stop", "xfLong"))
    print('    {"%s", %d, %s, true, {%s}},' % (name, mode, args, vals))
