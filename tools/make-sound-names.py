#!/usr/bin/env python3
"""Writes the factory sound-name tables resources/names/piano.names (118 records of 56
bytes) and resources/names/samplib.names (2029 records of 60 bytes): zero-padded ASCII
names, no two hashes equal across both tables, every piano name ending in a version."""

import itertools
import os
import sys

M = 0x5BD1E995
MASK = 0xFFFFFFFF


def name_hash(data: bytes) -> int:
    h = len(data) & MASK
    whole = len(data) - len(data) % 4
    for i in range(0, whole, 4):
        k = int.from_bytes(data[i:i + 4], "big")
        k = (k * M) & MASK
        k ^= k >> 24
        k = (k * M) & MASK
        h = (h * M) & MASK
        h ^= k
    rest = data[whole:]
    if len(rest) == 3:
        h ^= rest[2] << 16
    if len(rest) >= 2:
        h ^= rest[1] << 8
    if len(rest) >= 1:
        h ^= rest[0]
        h = (h * M) & MASK
    h ^= h >> 13
    h = (h * M) & MASK
    h ^= h >> 15
    return h or 1


assert name_hash(b"") == 1
assert name_hash(b"abc") == 0x13577C9B
assert name_hash(b"abcd") == 0xA71AB2C5
assert name_hash(b"abcde") == 0x6F5506FC

PIANO_KIND = ["Grand", "Upright", "Concert Grand", "Studio Grand", "Parlour Grand", "Baby Grand",
              "Felt Upright", "Tack Piano", "Stage Grand", "Hall Grand"]
PIANO_TONE = ["Bright", "Mellow", "Warm", "Dark", "Soft", "Classic", "Vintage", "Modern", "Intimate",
              "Open", "Close", "Wide"]
SAMPLE_TONE = ["Warm", "Bright", "Airy", "Dark", "Soft", "Lush", "Thin", "Fat", "Glassy", "Dusty",
               "Silky", "Hollow", "Gritty", "Shimmer", "Velvet", "Icy", "Golden", "Muted", "Wide", "Tight"]
SAMPLE_SOURCE = ["Strings", "Brass", "Choir", "Pad", "Flute", "Clarinet", "Oboe", "Harp", "Bells", "Organ",
                 "Vibes", "Marimba", "Guitar", "Bass", "Cello", "Violin", "Horn", "Trumpet", "Sax", "Synth",
                 "Celesta", "Kalimba", "Sitar", "Accordion", "Whistle"]
SAMPLE_FORM = ["", " Sml", " Med", " Lrg", " XL", " XXL", " Ensemble", " Solo", " Section", " Layer"]


def piano_names():
    for kind, tone, major, minor in itertools.product(PIANO_KIND, PIANO_TONE, range(1, 7), (0, 1, 2, 5, 10)):
        yield f"{tone} {kind} {major}.{minor}"


def sample_names():
    for form, tone, source, version in itertools.product(SAMPLE_FORM, SAMPLE_TONE, SAMPLE_SOURCE,
                                                         ("", " 1.0", " 2.3")):
        yield f"{tone} {source}{form}{version}"


def pick(names, count, width, seen):
    table = []
    step = 7  # spread the picks over the combinations
    pool = list(names)
    index = 0
    while len(table) < count:
        name = pool[index % len(pool)]
        index += step
        data = name.encode("ascii")
        if len(data) >= width or name in (n for n, _ in seen.values()):
            continue
        h = name_hash(data)
        if h in seen:
            continue
        seen[h] = (name, width)
        table.append(data)
    return table


def write(path, table, width):
    with open(path, "wb") as f:
        for data in table:
            f.write(data + b"\0" * (width - len(data)))


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "names")
    os.makedirs(root, exist_ok=True)
    seen = {}
    write(os.path.join(root, "piano.names"), pick(piano_names(), 118, 56, seen), 56)
    write(os.path.join(root, "samplib.names"), pick(sample_names(), 2029, 60, seen), 60)
    return 0


if __name__ == "__main__":
    sys.exit(main())
