#!/usr/bin/env python3
"""Renders the icon sources in tools/icons/*.icon into square PNGs with alpha.

Each source is a list of shapes on a 100 x 100 canvas, painted in order:
  rect x0 y0 x1 y1 COLOUR          round x0 y0 x1 y1 r COLOUR
  circle cx cy r COLOUR            ellipse cx cy rx ry COLOUR
  poly x y x y ... COLOUR          gear cx cy inner outer teeth COLOUR
  text cx cy height COLOUR TEXT    (digits and "!" in a 5 x 7 block font)
COLOUR is #RRGGBB or #RRGGBBAA. Every source gives resources/icons/icon-NN-SIZE.png for
the sizes 16, 32, 48, 64 and 96. Usage: tools/make-icons.py [repository root]
"""
import math
import os
import struct
import sys
import zlib

SIZES = (16, 32, 48, 64, 96)
SUB = 4  # samples per pixel side

FONT = {
    '0': ["01110", "10001", "10011", "10101", "11001", "10001", "01110"],
    '1': ["00100", "01100", "00100", "00100", "00100", "00100", "01110"],
    '2': ["01110", "10001", "00001", "00010", "00100", "01000", "11111"],
    '3': ["11110", "00001", "00001", "01110", "00001", "00001", "11110"],
    '4': ["00010", "00110", "01010", "10010", "11111", "00010", "00010"],
    '5': ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
    '6': ["00110", "01000", "10000", "11110", "10001", "10001", "01110"],
    '7': ["11111", "00001", "00010", "00100", "01000", "01000", "01000"],
    '8': ["01110", "10001", "10001", "01110", "10001", "10001", "01110"],
    '9': ["01110", "10001", "10001", "01111", "00001", "00010", "01100"],
    '!': ["1", "1", "1", "1", "1", "0", "1"],
}


def colour(text):
    v = text.lstrip('#')
    r, g, b = int(v[0:2], 16), int(v[2:4], 16), int(v[4:6], 16)
    a = int(v[6:8], 16) if len(v) == 8 else 255
    return (r, g, b, a)


def in_poly(pts, x, y):
    inside = False
    n = len(pts)
    for i in range(n):
        x0, y0 = pts[i]
        x1, y1 = pts[(i + 1) % n]
        if (y0 > y) != (y1 > y) and x < x0 + (y - y0) * (x1 - x0) / (y1 - y0):
            inside = not inside
    return inside


def gear_points(cx, cy, inner, outer, teeth):
    pts = []
    for i in range(teeth * 4):
        ang = 2 * math.pi * i / (teeth * 4)
        r = outer if (i % 4) in (1, 2) else inner
        pts.append((cx + r * math.cos(ang), cy + r * math.sin(ang)))
    return pts


def text_rects(cx, cy, h, text):
    cell = h / 7.0
    widths = [len(FONT[c][0]) for c in text]
    total = (sum(widths) + len(text) - 1) * cell
    x = cx - total / 2
    rects = []
    for c, w in zip(text, widths):
        for row, bits in enumerate(FONT[c]):
            for col, bit in enumerate(bits):
                if bit == '1':
                    x0 = x + col * cell
                    y0 = cy - h / 2 + row * cell
                    rects.append((x0, y0, x0 + cell, y0 + cell))
        x += (w + 1) * cell
    return rects


def shape_test(words):
    kind = words[0]
    if kind == 'rect':
        x0, y0, x1, y1 = map(float, words[1:5])
        return (lambda x, y: x0 <= x < x1 and y0 <= y < y1), colour(words[5])
    if kind == 'round':
        x0, y0, x1, y1, r = map(float, words[1:6])

        def test(x, y):
            if not (x0 <= x < x1 and y0 <= y < y1):
                return False
            dx = max(x0 + r - x, 0, x - (x1 - r))
            dy = max(y0 + r - y, 0, y - (y1 - r))
            return dx * dx + dy * dy <= r * r
        return test, colour(words[6])
    if kind == 'circle':
        cx, cy, r = map(float, words[1:4])
        return (lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r), colour(words[4])
    if kind == 'ellipse':
        cx, cy, rx, ry = map(float, words[1:5])
        return (lambda x, y: ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1), colour(words[5])
    if kind == 'poly':
        nums = list(map(float, words[1:-1]))
        pts = list(zip(nums[0::2], nums[1::2]))
        return (lambda x, y: in_poly(pts, x, y)), colour(words[-1])
    if kind == 'gear':
        cx, cy, inner, outer = map(float, words[1:5])
        pts = gear_points(cx, cy, inner, outer, int(words[5]))
        return (lambda x, y: in_poly(pts, x, y)), colour(words[6])
    if kind == 'text':
        cx, cy, h = map(float, words[1:4])
        rects = text_rects(cx, cy, h, words[5])
        return (lambda x, y: any(a <= x < c and b <= y < d for a, b, c, d in rects)), colour(words[4])
    raise ValueError('unknown shape ' + kind)


def render(shapes, size):
    px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied, 0..1
    step = 100.0 / (size * SUB)
    for test, (r, g, b, a) in shapes:
        fr, fg, fb, fa = r / 255.0, g / 255.0, b / 255.0, a / 255.0
        for py in range(size):
            for pxx in range(size):
                hits = 0
                for sy in range(SUB):
                    y = (py * SUB + sy + 0.5) * step
                    for sx in range(SUB):
                        if test((pxx * SUB + sx + 0.5) * step, y):
                            hits += 1
                if hits:
                    cov = fa * hits / (SUB * SUB)
                    p = px[py * size + pxx]
                    p[0] = fr * cov + p[0] * (1 - cov)
                    p[1] = fg * cov + p[1] * (1 - cov)
                    p[2] = fb * cov + p[2] * (1 - cov)
                    p[3] = cov + p[3] * (1 - cov)
    rows = bytearray()
    for py in range(size):
        rows.append(0)
        for pxx in range(size):
            r, g, b, a = px[py * size + pxx]
            if a > 0:
                r, g, b = r / a, g / a, b / a
            rows += bytes(min(255, int(round(v * 255))) for v in (r, g, b, a))
    return png(size, size, bytes(rows))


def png(w, h, raw):
    def chunk(tag, data):
        body = tag + data
        return struct.pack('>I', len(data)) + body + struct.pack('>I', zlib.crc32(body) & 0xffffffff)
    header = struct.pack('>IIBBBBB', w, h, 8, 6, 0, 0, 0)
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', header) + chunk(b'IDAT', zlib.compress(raw, 9))
            + chunk(b'IEND', b''))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), '..')
    src_dir = os.path.join(root, 'tools', 'icons')
    out_dir = os.path.join(root, 'resources', 'icons')
    os.makedirs(out_dir, exist_ok=True)
    for name in sorted(os.listdir(src_dir)):
        if not name.endswith('.icon'):
            continue
        index = int(name.split('-')[0])
        shapes = []
        with open(os.path.join(src_dir, name)) as f:
            for line in f:
                words = line.split()
                if words and not words[0].startswith('#'):
                    shapes.append(shape_test(words))
        for size in SIZES:
            with open(os.path.join(out_dir, 'icon-%02d-%d.png' % (index, size)), 'wb') as out:
                out.write(render(shapes, size))


if __name__ == '__main__':
    main()
