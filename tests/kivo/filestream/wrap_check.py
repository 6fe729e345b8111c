#!/usr/bin/env python3
"""Wraps a payload with `vask-tool file wrap`, checks the container bytes with
CRCs computed here (binascii), and reads it back with `vask-tool file info`."""
import binascii
import os
import struct
import subprocess
import sys
import tempfile

tool = sys.argv[1]


def run(*args):
    p = subprocess.run([tool, *args], capture_output=True, text=True)
    return p.returncode, dict(line.split("=", 1) for line in p.stdout.splitlines() if "=" in line)


def check(cond, what):
    if not cond:
        print("FAIL:", what)
        sys.exit(1)


with tempfile.TemporaryDirectory() as tmp:
    payload = bytes((i * 31 + 7) & 0xFF for i in range(5000))
    src = os.path.join(tmp, "payload.raw")
    with open(src, "wb") as f:
        f.write(payload)
    for fmt in (0, 1):
        out = os.path.join(tmp, "Grand %d.vsmp" % fmt)
        code, res = run("file", "wrap", "--format", str(fmt), "--tag", "vsmp4", "--bank", "65535",
                        "--location", "12", "--category", "6", "--version", "410", "--name", "Grand",
                        src, out)
        check(code == 0 and res.get("result") == "0" and res.get("text") == "Success", "wrap %d: %r" % (fmt, res))
        data = open(out, "rb").read()
        head = 44 if fmt == 1 else 24
        check(data[:4] == b"OBIN", "magic")
        check(struct.unpack_from("<I", data, 4)[0] == fmt, "format version")
        check(data[8:12] == b"vsmp", "type tag")
        bank, entry, cat, ver = struct.unpack_from("<Hhii", data, 12)
        check((bank, entry, cat, ver) == (65535, 12, 6, 410), "header fields %r" % ((bank, entry, cat, ver),))
        crc32 = binascii.crc32(payload) & 0xFFFFFFFF
        if fmt == 1:
            check(len(data) == 44 + len(payload), "v1 length")
            check(struct.unpack_from("<I", data, 24)[0] == crc32, "stored CRC-32")
            check(data[28:44] == bytes(16), "reserved bytes")
            check(data[44:] == payload, "v1 payload")
        else:
            check(len(data) == 26 + len(payload), "v0 length")
            check(data[24:-2] == payload, "v0 payload")
            check(struct.unpack_from("<H", data, len(data) - 2)[0] == binascii.crc_hqx(data[:-2], 0xFFFF),
                  "CRC-16 trailer")
        code, info = run("file", "info", out)
        expect = {"result": "0", "text": "Success", "kind": "container", "bank": "65535", "location": "12",
                  "name": "Grand %d" % fmt, "size": str(len(payload)), "type": "vsmp", "category": "6",
                  "version": "410", "crc32": "0x%08X" % crc32}
        for key, value in expect.items():
            check(info.get(key) == value, "info %s: %r != %r" % (key, info.get(key), value))
        check(code == 0 and info.get("time", "").lstrip("-").isdigit(), "info time %r" % info.get("time"))

    # A damaged container is reported with its result code and text.
    bad = os.path.join(tmp, "Grand 1.vsmp")
    data = bytearray(open(bad, "rb").read())
    data[-1] ^= 0xFF
    open(bad, "wb").write(data)
    code, info = run("file", "info", bad)
    check(code == 1 and info.get("result") == "3" and info.get("text") == "Checksum error (File seems broken)",
          "damaged: %r" % info)
    code, info = run("file", "info", os.path.join(tmp, "missing.vsmp"))
    check(code == 1 and info.get("result") == "15" and info.get("text") == "Stream error", "missing: %r" % info)
print("ok")
