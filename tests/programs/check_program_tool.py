#!/usr/bin/env python3
"""Program files made and edited by `vask-tool program`, checked from outside:
header fields and CRCs computed here (binascii), the container reader's view
through `vask-tool file info`, and dumps before and after an edit."""
import binascii
import os
import struct
import subprocess
import sys
import tempfile

tool = sys.argv[1]


def run(*args):
    p = subprocess.run([tool, *args], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


def check(cond, what):
    if not cond:
        print("FAIL:", what)
        sys.exit(1)


def crc32x(data):
    crc = binascii.crc32(data) & 0xFFFFFFFF
    return 0 if crc == 0xFFFFFFFF else crc


def crc16(data):
    return binascii.crc_hqx(data, 0xFFFF)


def check_v1(path, tag, version, payload_size):
    data = open(path, "rb").read()
    check(len(data) == 44 + payload_size, "%s size %d" % (path, len(data)))
    magic, fmt, btag, bank, entry, cat, bver, crc = struct.unpack_from("<4si4sHhIII", data, 0)
    check(magic == b"OBIN" and fmt == 1 and btag == tag, "header of %s" % path)
    check(bank == 0 and entry == 0 and cat == 0xFFFFFFFF and bver == version, "header fields of %s" % path)
    check(data[28:44] == bytes(16), "reserved bytes")
    check(crc == crc32x(data[44:]), "CRC-32 of %s" % path)
    check(struct.unpack_from(">H", data, 46)[0] == version, "payload version of %s" % path)
    code, out, _ = run("file", "info", path)
    info = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    check(code == 0 and info.get("result") == "0", "file info of %s: %r" % (path, info))
    check(info.get("type") == tag.decode() and info.get("version") == str(version), "file info type/version")
    check(int(info.get("crc32"), 16) == crc, "file info CRC")
    check(info.get("size") == str(payload_size), "file info size")
    return data


def dump(path):
    code, out, err = run("program", "dump", path)
    check(code == 0, "dump %s: %s" % (path, err))
    return out.splitlines()


with tempfile.TemporaryDirectory() as tmp:
    t4 = os.path.join(tmp, "new.vt4p")
    m5 = os.path.join(tmp, "new.vm5p")
    check(run("program", "new", "tovin4", t4)[0] == 0, "new tovin4")
    check(run("program", "new", "merko5", m5)[0] == 0, "new merko5")
    data = check_v1(t4, b"vt4p", 313, 824)
    check(data[44:54] == bytes.fromhex("00 00 01 39 2C 21 47 00 2B 42"), "Tovin 4 payload start")
    data = check_v1(m5, b"vm5p", 101, 237)
    check([data[44 + i] for i in (4, 17, 57, 89, 121, 179)] == [12, 39, 31, 31, 57, 57], "Merko 5 length bytes")

    code, out, _ = run("program", "version", t4)
    check(code == 0 and out.strip() == "format: 3, rev: 13", "version: %r" % out)
    code, out, _ = run("program", "version", m5)
    check(code == 0 and out.strip() == "format: 1, rev: 1", "version: %r" % out)

    # An edit changes one dump line and the CRC in the header line, nothing else.
    edited = os.path.join(tmp, "edited.vt4p")
    code, _, err = run("program", "set", t4, "SynB_fx", "Edt_Effects_kDlyRateClkDiv_AT", "-16383", edited)
    check(code == 0, "set: " + err)
    check_v1(edited, b"vt4p", 313, 824)
    before, after = dump(t4), dump(edited)
    check(len(before) == len(after) == 3 + 1015 - 24, "dump length %d" % len(before))
    diff = [(a, b) for a, b in zip(before, after) if a != b]
    check(len(diff) == 2 and diff[0][0].startswith("{m_formatTag"), "dump differences %r" % diff)
    check(diff[1] == ("SynB_fx.Edt_Effects_kDlyRateClkDiv_AT=0", "SynB_fx.Edt_Effects_kDlyRateClkDiv_AT=-16383"),
          "changed line %r" % (diff[1],))
    check("m_binCRC: 0x%x}" % crc32x(open(edited, "rb").read()[44:]) in after[0], "CRC in the header line")

    # Refused edits exit non-zero and write nothing.
    refused = os.path.join(tmp, "refused.vt4p")
    for args in (("MultiCom", "Edt_Com_kMasterClockRate", "241"), ("PnoA", "Edt_Org_kModel", "1"),
                 ("NoSuch", "Edt_Com_kFxEnable", "1"), ("MultiCom", "Edt_Com_kOrgPresetNameHash", "-2147483648"),
                 ("MultiCom", "XXX_Reserved", "1")):
        code, _, err = run("program", "set", t4, *args, refused)
        check(code != 0 and err and not os.path.exists(refused), "refused set %r" % (args,))

    # Merko 5 upgrade: 1.02 with a fresh CRC.
    up = os.path.join(tmp, "up.vm5p")
    code, out, _ = run("program", "upgrade", m5, up)
    check(code == 0 and out.strip() == "format: 1, rev: 2", "upgrade: %r" % out)
    data = check_v1(up, b"vm5p", 102, 237)
    code, _, _ = run("program", "upgrade", up, os.path.join(tmp, "again.vm5p"))
    check(code == 0, "1.02 upgrades to itself")

    # A version-0 file: an edit gets a fresh CRC-16 trailer.
    payload = bytearray(open(m5, "rb").read()[44:])
    head = b"OBIN" + struct.pack("<i", 0) + b"vm5p" + struct.pack("<HhII", 2, 3, 0xFFFFFFFF, 101)
    body = head + bytes(payload)
    v0 = os.path.join(tmp, "v0.vm5p")
    open(v0, "wb").write(body + struct.pack("<H", crc16(body)))
    v0edit = os.path.join(tmp, "v0edit.vm5p")
    code, _, err = run("program", "set", v0, "PianoA", "Edt_Pno_kLevel", "5", v0edit)
    check(code == 0, "set on version 0: " + err)
    out = open(v0edit, "rb").read()
    check(len(out) == 24 + 237 + 2 and out[:24] == head, "version-0 layout")
    check(struct.unpack_from("<H", out, len(out) - 2)[0] == crc16(out[:-2]), "version-0 trailer")
    check(out[24:-2] != bytes(payload), "version-0 payload changed")

print("ok")
