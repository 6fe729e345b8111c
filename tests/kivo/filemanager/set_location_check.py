#!/usr/bin/env python3
"""Wraps payloads with `vask-tool file wrap`, moves them with `vask-tool fm set-location`
and checks the rewritten container with a CRC computed here (binascii)."""
import binascii
import os
import struct
import subprocess
import sys
import tempfile

tool = sys.argv[1]


def run(*args):
    p = subprocess.run([tool, *args], capture_output=True, text=True)
    return p.returncode, p.stdout.strip()


def check(cond, what):
    if not cond:
        print("FAIL:", what)
        sys.exit(1)


with tempfile.TemporaryDirectory() as tmp:
    payload = bytes((i * 131 + 17) & 0xFF for i in range(200000))
    src = os.path.join(tmp, "payload.raw")
    with open(src, "wb") as f:
        f.write(payload)
    for fmt in (0, 1):
        out = os.path.join(tmp, f"Pad{fmt}.vsmp")
        rc, _ = run("file", "wrap", "--format", str(fmt), "--tag", "vsmp", "--bank", "1", "--location", "2", src, out)
        check(rc == 0, f"wrap format {fmt}")
        rc, text = run("fm", "set-location", out, "3", "4")
        check(rc == 0 and text == "0", f"set-location format {fmt}: {rc} {text}")
        data = open(out, "rb").read()
        magic, version, tag, bank, location = struct.unpack_from("<4sI4sHh", data, 0)
        check(magic == b"OBIN" and version == 1, f"header version 1 (format {fmt})")
        check(tag == b"vsmp" and bank == 3 and location == 4, f"bank and location (format {fmt})")
        stored = struct.unpack_from("<I", data, 24)[0]
        check(data[44:] == payload, f"same payload (format {fmt})")
        check(stored == binascii.crc32(payload) & 0xFFFFFFFF, f"CRC-32 (format {fmt})")
        check(sorted(os.listdir(tmp)) == sorted(["payload.raw"] + [f"Pad{i}.vsmp" for i in range(fmt + 1)]),
              "no temporary file left")
        before = os.stat(out).st_mtime_ns
        rc, text = run("fm", "set-location", out, "3", "4")
        check(rc == 0 and text == "0" and open(out, "rb").read() == data, "unchanged when already there")
        check(os.stat(out).st_mtime_ns == before, "nothing written when already there")
print("ok")
