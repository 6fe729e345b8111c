#!/usr/bin/env python3
"""Independent calculation of the strokes the audio importer makes from the generated fixtures
of ImporterAudioTest.cpp (16-bit mono at 44100 Hz; frames inside a burst alternate +a and -a,
all others are 0). Follows the written rules: the silence gate (12.5 ms blocks, loud and half
levels), the margins (100 ms pre-roll, 500 ms tail, a begin never before the previous stop),
the sample limits with the default loop, and the stroke creation's loop, cross-fade, second
start and strength. Prints one line per stroke: case, key, begin, start, stop, end, loop
start, loop length, cross-fade, second start, strength. The stroke keeps its markers in
order when it is made (start within begin..loop start, second start at least 92 frames after
the start and at most the loop start, loop start and stop within second start..end, the loop
inside the end), so a loop start that the tail carries past the stop moves the stop; once they
are in order, a stop before the end of the loop moves to it."""
import math

RATE, BITS = 44100, 16
FS = 2 ** (BITS - 1)
BLOCK = int(RATE * 0.0125)
PRE, TAIL = int(RATE * 0.1), int(RATE * 0.5)


def sample(bursts, f):
    for first, last, a in bursts:
        if first <= f < last:
            return a if f % 2 == 0 else -a
    return 0


def find_sounds(frames, bursts, single, threshold=-45):
    loud = int(10 ** (threshold / 20) * FS)
    half = loud >> 1
    found, in_sound, quiet, onset, end, pos = [], False, 0, 0, 0, 0
    for _ in range(frames // BLOCK + 2):
        n = max(0, min(BLOCK, frames - pos))
        loud_at, middling = -1, False
        for i in range(n):
            v = abs(sample(bursts, pos + i))
            if v > loud:
                loud_at = i
                break
            if v > half:
                middling = True
        if loud_at >= 0:
            if not in_sound:
                in_sound, onset = True, pos + loud_at
            quiet = 0
        elif not middling and in_sound:
            if quiet == 0:
                end = min(frames, pos + n)
            quiet += 1
            if quiet >= 2:
                found.append([onset, end])
                in_sound = False
                if single:
                    return found
        pos += n
    if in_sound:
        found.append([onset, frames])
    if single and not found and frames > 0:
        found.append([0, frames])
    return found


def margins(frames, sounds, exact=False, continuous=False):
    pre, tail = (0, 0) if exact else (PRE, TAIL)
    segs = []
    for i, (start, stop) in enumerate(sounds):
        begin = max(0, start - pre)
        if i > 0:
            begin = max(begin, sounds[i - 1][1] + (1 if continuous else 0))
        segs.append([min(begin, start), start, stop, 0])
    for i, s in enumerate(segs):
        last = i + 1 == len(segs)
        if continuous:
            s[3] = frames if last else segs[i + 1][0] - 1
        else:
            s[3] = min(s[2] + tail, frames if last else segs[i + 1][0])
        s[3] = max(s[3], s[2])
    return segs


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def stroke(case, key, bursts, begin, start, stop, end, cap):
    span = end - start
    # The loop's ends on a grid of 1/64 frame, the start rounded up and the end down, the end
    # at most the sample's end.
    loop_start = math.ceil((start + (min(span * 0.5, RATE) if cap else span * 0.5)) * 64) / 64
    length = max(loop_start, math.floor(min(loop_start + span * 25 / 100, end) * 64) / 64) - loop_start
    peak = max(abs(sample(bursts, f)) for f in range(int(begin), int(end))) / FS
    strength = int(math.log10(peak) * 20000) if peak > 0 else -2147483648
    second = min(start + 0.25 * (loop_start - start), loop_start)
    start = clamp(start, begin, loop_start)
    second = clamp(second, start + 92, loop_start)
    loop_start = clamp(loop_start, second, end)
    stop = clamp(stop, second, end)
    length = min(length, end - loop_start)
    # A stop before the end of a loop inside the sample moves to the loop's end.
    if stop < loop_start + length <= end:
        stop = loop_start + length
    return "%s %d %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %d" % (
        case, key, begin, start, stop, end, loop_start, length, length * 0.15, second, strength)


def main():
    frames = 176400
    burst = [(30000, 40000, 8000)]
    lines = []
    for b, s, t, e in margins(frames, find_sounds(frames, burst, False)):
        lines.append(stroke("burst-multi", 60, burst, b, s, t, e, False))
    s = margins(frames, find_sounds(frames, burst, True))[0]
    lines.append(stroke("burst-single", 60, burst, 0, s[1], frames, frames, False))
    lines.append(stroke("burst-segment", 60, burst, 0, s[1], frames, frames, True))
    frames = 88200
    notes = [(10000, 12000, 6000), (16410, 18410, 12000), (22820, 24820, 3000)]
    for cont in (False, True):
        segs = margins(frames, find_sounds(frames, notes, False), continuous=cont)
        for k, (b, s, t, e) in enumerate(segs):
            lines.append(stroke("notes-multi" + ("-continuous" if cont else ""), 60 + 2 * k, notes, b, s, t, e, False))
    print("\n".join(lines))


main()
