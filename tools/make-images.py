#!/usr/bin/env python3
"""Renders the image sources in tools/images/*.image into PNGs with alpha under resources/.

Each source starts with a line "out PATH WIDTH HEIGHT" (PATH relative to resources/), then
shapes in the language of tools/make-icons.py on a canvas of WIDTH x HEIGHT units (one unit
per pixel). A source may hold several "out" blocks. Usage: tools/make-images.py [root]
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location('make_icons', os.path.join(HERE, 'make-icons.py'))
icons = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(icons)
SUB = 4


def render(shapes, w, h):
    px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]  # premultiplied, 0..1
    for test, (r, g, b, a) in shapes:
        fr, fg, fb, fa = r / 255.0, g / 255.0, b / 255.0, a / 255.0
        for py in range(h):
            for pxx in range(w):
                hits = 0
                for sy in range(SUB):
                    y = py + (sy + 0.5) / SUB
                    for sx in range(SUB):
                        if test(pxx + (sx + 0.5) / SUB, y):
                            hits += 1
                if hits:
                    cov = fa * hits / (SUB * SUB)
                    p = px[py * w + pxx]
                    for i, f in enumerate((fr, fg, fb)):
                        p[i] = f * cov + p[i] * (1 - cov)
                    p[3] = cov + p[3] * (1 - cov)
    rows = bytearray()
    for py in range(h):
        rows.append(0)
        for pxx in range(w):
            r, g, b, a = px[py * w + pxx]
            if a > 0:
                r, g, b = r / a, g / a, b / a
            rows += bytes(min(255, int(round(v * 255))) for v in (r, g, b, a))
    return icons.png(w, h, bytes(rows))


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, '..')
    src_dir = os.path.join(root, 'tools', 'images')
    for name in sorted(os.listdir(src_dir)):
        if not name.endswith('.image'):
            continue
        blocks = []
        with open(os.path.join(src_dir, name)) as f:
            for line in f:
                words = line.split()
                if not words or words[0].startswith('#'):
                    continue
                if words[0] == 'out':
                    blocks.append((' '.join(words[1:-2]), int(words[-2]), int(words[-1]), []))
                else:
                    blocks[-1][3].append(icons.shape_test(words))
        for path, w, h, shapes in blocks:
            out = os.path.join(root, 'resources', path)
            os.makedirs(os.path.dirname(out), exist_ok=True)
            with open(out, 'wb') as f:
                f.write(render(shapes, w, h))


if __name__ == '__main__':
    main()
