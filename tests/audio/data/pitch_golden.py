#!/usr/bin/env python3
"""Independent calculation of the spectral pitch estimate and its autocorrelation
refinement for the test signals of PitchTest.cpp; writes pitch_golden.txt.

Plain Python (no numpy): its own radix-2 FFT, the same symmetric Hann window, the
unnormalised forward transform, single-precision rounding where the estimator uses floats.
"""
import cmath
import math
import struct
import sys


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def fft(x):
    n = len(x)
    a = [complex(v, 0.0) for v in x]
    j = 0
    for i in range(1, n):
        bit = n >> 1
        while j & bit:
            j ^= bit
            bit >>= 1
        j |= bit
        if i < j:
            a[i], a[j] = a[j], a[i]
    size = 2
    while size <= n:
        w = cmath.exp(-2j * math.pi / size)
        half = size // 2
        tw = [w ** k for k in range(half)]
        for start in range(0, n, size):
            for k in range(half):
                u = a[start + k]
                v = a[start + k + half] * tw[k]
                a[start + k] = u + v
                a[start + k + half] = u - v
        size *= 2
    return a[: n // 2 + 1]


def spectrum_estimate(s, fs, cap=51):
    n = len(s)
    bw = fs / n
    win = [s[i] * (0.5 - 0.5 * math.cos(2 * math.pi * i / (n - 1))) for i in range(n)]
    out = fft(win)
    true_mag = [abs(c) for c in out]
    low = int(f32(f32(20 * n) / f32(fs)) + 0.5)
    top = min(int(5000 * n / fs + 1.0), n // 2)
    scan = int(8600 * n / fs + 1.0)
    mag = [0.0] * (n // 2 + 1)
    maximum = 0.0
    max_freq = 0.0
    for k in range(low, top + 1):
        mag[k] = true_mag[k]
        if mag[k] > maximum:
            maximum = f32(mag[k])
            max_freq = f32(k * bw)
    strong = f32(10 ** -0.9 * maximum)
    peaks = []
    b = 0.0
    falling = True
    for k in range(low, min(n // 2 + 1, scan)):
        c = mag[k]
        if c >= b:
            falling = False
        elif not falling:
            l = k - 1
            lo = max(int(2 ** (-1 / 24) * l), low)
            hi = min(int(2 ** (1 / 24) * l), scan, n // 2)
            ok = all(true_mag[j] < b for j in range(lo, hi + 1) if j != l)
            if ok and b > strong:
                peaks.append((f32(2 ** (-1 / 120) * (l - 0.5) * bw), f32(2 ** (1 / 120) * (l + 0.5) * bw)))
                if len(peaks) >= cap:
                    break
            falling = True
        b = c
    cands = []
    for d in range(1, 25):
        for (pl, ph) in peaks:
            lo, hi = f32(pl / d), f32(ph / d)
            if not hi >= 20.0:
                continue
            votes = 1 + sum(1 for (cl, ch, _) in cands if ch > lo and hi > cl)
            cands.append((lo, hi, votes))
    if not cands:
        return 0.0, bw, len(peaks), False
    best_v, best_c = 0, 0.0
    for (cl, ch, v) in cands:
        centre = f32(f32(cl + ch) / 2.0)
        if v > best_v or (v == best_v and centre > best_c):
            best_v, best_c = v, centre
    result = max_freq if best_v == 1 else best_c
    halved = False
    for (pl, ph) in peaks:
        if pl < result / 2 < ph:
            result /= 2
            halved = True
            break
    return result, bw, len(peaks), halved


def refine(s, fs, f, bw):
    n = len(s)
    if not f > 0:
        return 0.0, 0.0, 0
    L = min(n // 2, int(5 * fs / f))
    min_lag = max(1, int(fs / max(f + bw, 1.3 * f)))
    highest = min(int(fs / min(f - bw, 0.8 * f)), L - 1)
    r0 = 0.0
    for j in range(L):
        r0 = f32(r0 + f32(s[j] * s[j]))
    best, best_lag = -r0, 0
    for k in range(min_lag, highest + 1):
        r = 0.0
        for j in range(L):
            r = f32(r + f32(s[j + k] * s[j]))
        if r > best:
            best, best_lag = r, k
    if best_lag == 0 or r0 <= 0:
        return 0.0, 0.0, 0
    freq = fs / best_lag
    conf = max(0.0, best / r0)
    if int(fs / (f - bw)) == int(fs / (f + bw)):
        freq = f
    return freq, conf, best_lag


def scattered(i):
    # 51 partials 5 % apart from 300 Hz to about 3440 Hz, as PitchTest.cpp builds them.
    return 300.0 * 1.05 ** i


SIGNALS = [
    ('sine440', 44100.0, 16384, [(440.0, 0.5)]),
    ('f_2f', 44100.0, 16384, [(220.0, 0.5), (440.0, 0.5)]),
    ('2f_3f', 44100.0, 16384, [(400.0, 0.5), (600.0, 0.5)]),
    ('halved', 44100.0, 16384, [(150.0, 0.3), (3900.0, 0.3), (4200.0, 0.3), (4500.0, 0.3), (4800.0, 0.3)]),
    ('cap51', 44100.0, 16384, [(scattered(i), 0.02) for i in range(51)] +
     [(200.0 * k, 0.02) for k in range(18, 25)]),
    ('sine1000_48k', 48000.0, 16384, [(1000.0, 0.5)]),
    ('sine100_96k', 96000.0, 32768, [(100.0, 0.5)]),
    ('sine300_11k', 11025.0, 2048, [(300.0, 0.5)]),
]


def make(partials, fs, n):
    return [f32(sum(a * math.sin(2 * math.pi * f * i / fs) for (f, a) in partials)) for i in range(n)]


def main():
    lines = ['# name spectral_hz refined_hz confidence lag strong_peaks halved']
    for name, fs, n, partials in SIGNALS:
        s = make(partials, fs, n)
        f, bw, count, halved = spectrum_estimate(s, fs)
        freq, conf, lag = refine(s, fs, f, bw)
        extra = ''
        if name == 'cap51':
            uncapped = spectrum_estimate(s, fs, cap=10 ** 6)[0]
            extra = ' # without the cap: %.4f' % uncapped
        lines.append('%s %.4f %.4f %.6f %d %d %d%s' % (name, f, freq, conf, lag, count, int(halved), extra))
    text = '\n'.join(lines) + '\n'
    out = sys.argv[1] if len(sys.argv) > 1 else None
    if out:
        open(out, 'w').write(text)
    sys.stdout.write(text)


if __name__ == '__main__':
    main()
