#!/usr/bin/env python3
"""Builds the container and package fixtures from the format description,
independently of the C++ code (CRCs from binascii)."""
import binascii
import os
import struct
import sys

out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "data")


def crc16(data):
    return binascii.crc_hqx(data, 0xFFFF)


def crc32(data):
    return binascii.crc32(data) & 0xFFFFFFFF


def container(version, tag, bank, entry, category, binversion, payload):
    head = b"OBIN" + struct.pack("<I", version) + tag.ljust(4, b"\0")
    head += struct.pack("<Hhii", bank & 0xFFFF, entry, category, binversion)
    if version == 1:
        return head + struct.pack("<I", crc32(payload)) + bytes(16) + payload
    body = head + payload
    return body + struct.pack("<H", crc16(body))


def package(typeword, second, bank, minor, location_plus_one, size=160):
    body = bytearray(size)
    body[0:4] = b"OVSP"
    body[4:6] = struct.pack(">H", typeword)
    body[22:24] = struct.pack(">H", second)
    body[24] = bank
    body[26] = minor
    body[124] = location_plus_one
    for i in range(125, size):
        body[i] = (i * 7) & 0xFF
    body[6:10] = struct.pack(">I", sum(body[22:]) & 0xFFFFFFFF)
    return bytes(body)


files = {
    # Version 0 with a 3-byte payload: 24 + 3 + 2 = 29 bytes.
    "v0_abc.bin": container(0, b"vsmp", 2, 5, 3, 300, b"abc"),
    # Version 0 with no payload: the smallest container, 26 bytes.
    "v0_empty.bin": container(0, b"vpno", 0, -1, -1, 0, b""),
    # Version 1 with a small payload and bank 0xFFFF, entry -1.
    "v1_hello.bin": container(1, b"vsmp", 0xFFFF, -1, 7, 410, b"hello, instrument"),
    # Version 1 with no payload: 44 bytes.
    "v1_empty.bin": container(1, b"vpip", 1, 0, 0, 1, b""),
    # A package: type word 0x0450 (major 5), minor digit 3, bank 9, location 4.
    "pkg_1104.vsp": package(0x0450, 0x0440, 9, 3, 5),
}
# The same package carried in containers typed "vsp": header version -1 and 300.
files["vsp_in_v1.bin"] = container(1, b"vsp", 1, 2, -1, -1, files["pkg_1104.vsp"])
files["vpno_in_v0.bin"] = container(0, b"vpno", 1, 2, -1, 300, files["pkg_1104.vsp"])

os.makedirs(out, exist_ok=True)
for name, data in files.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
