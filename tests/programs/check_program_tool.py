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
    # Several edits in one run: a refused one after a good one writes nothing; an edit cut short is a usage error.
    code, _, err = run("program", "set", t4, "SynB_fx", "Edt_Effects_kDlyRateClkDiv_AT", "-16383",
                       "MultiCom", "Edt_Com_kMasterClockRate", "241", refused)
    check(code == 1 and "241" in err and not os.path.exists(refused), "a refused second edit: %d %s" % (code, err))
    code, _, err = run("program", "set", t4, "SynB_fx", "Edt_Effects_kDlyRateClkDiv_AT", "-16383", "MultiCom", refused)
    check(code == 2 and "usage" in err and not os.path.exists(refused), "an edit cut short: %d %s" % (code, err))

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

    # The four later formats: new files pass the outside check, and dumps list
    # every entry but the fill entries.
    later = (("tovin3", b"vt3f", 304, 548, 615 - 19, "0000013011"), ("merko6", b"vm6p", 102, 185, 219 - 11, "000000660A"),
             ("ulvar2", b"vu2p", 102, 185, 216 - 11, "000000660A"))
    for name, tag, version, size, lines, start in later:
        path = os.path.join(tmp, "new." + name)
        check(run("program", "new", name, path)[0] == 0, "new " + name)
        data = check_v1(path, tag, version, size)
        check(data[44:49] == bytes.fromhex(start), "payload start of " + name)
        out = dump(path)
        check(len(out) == 3 + lines, "%s dump length %d" % (name, len(out)))

    # Earlier-layout Tovin 3 fixtures are Tovin 3 files of a 2.xx version and
    # are dumped with the earlier layout.
    early = os.path.join(tmp, "early.vt3f")
    check(run("program", "new", "tovin3v2", early)[0] == 2, "tovin3v2 without a version")
    check(run("program", "new", "tovin3v2", early, "--version", "3.04")[0] == 2, "tovin3v2 at 3.04")
    check(run("program", "new", "tovin3v2", early, "--version", "2.05")[0] == 0, "new tovin3v2 2.05")
    data = check_v1(early, b"vt3f", 205, 548)
    check(data[44 + 22] == 15 and data[44 + 38] == 42, "earlier length bytes")
    out = dump(early)
    check(len(out) == 3 + 636 - 19 and out[2] == "format: 2, rev: 5", "earlier dump")
    check("MixerA.Param_Com_kAudioRouteProg_EOL=0" in out and "EffectsB.Param_Effects_kDlyRateClkDiv=64" in out,
          "earlier layout fields")
    check("MixerA.Param_Com_kAudioRouteProg_EOL=0" not in dump(os.path.join(tmp, "new.tovin3")), "current layout")
    code, _, err = run("program", "set", early, "EffectsA", "Param_Effects_kDlyRateClkDiv", "128", os.path.join(tmp, "x"))
    check(code != 0 and not os.path.exists(os.path.join(tmp, "x")), "earlier delay rate 128 refused")

    # Ulvar 2 upgrade of a 1.00 program from outside.
    u = os.path.join(tmp, "u100.vu2p")
    check(run("program", "new", "ulvar2", u, "--version", "1.00")[0] == 0, "new ulvar2 1.00")
    check_v1(u, b"vu2p", 100, 185)
    for section, param, value in (("SynA", "Edt_Syn_kVibDly_obsolete", "3"), ("SynB", "Edt_Syn_kVibDly_obsolete", "0"),
                                  ("PnoFxB", "Edt_Effects_kRvbAmt", "64"), ("SynFxB", "Edt_Effects_kRvbAmt", "127")):
        code, _, err = run("program", "set", u, section, param, value, u)
        check(code == 0, "set %s.%s: %s" % (section, param, err))
    up = os.path.join(tmp, "u102.vu2p")
    code, out, err = run("program", "upgrade", u, up)
    check(code == 0 and out.strip() == "format: 1, rev: 2", "ulvar2 upgrade: %r %r" % (out, err))
    data = check_v1(up, b"vu2p", 102, 185)
    after = dump(up)
    for line in ("SynA.Edt_Syn_kVibDly=20", "SynB.Edt_Syn_kVibDly=2", "SynA.Edt_Syn_kVibDly_obsolete=3",
                 "PnoFxA.Edt_Effects_kRvbAmt=11", "PnoFxB.Edt_Effects_kRvbAmt=32", "SynFxA.Edt_Effects_kRvbAmt=11",
                 "SynFxB.Edt_Effects_kRvbAmt=127", "format: 1, rev: 2"):
        check(line in after, "after upgrade: " + line)
    before = dump(u)
    changed = [b for b, a in zip(before, after) if a != b]
    check(len(changed) == 7, "upgrade changed %r" % changed)  # header, version, 2 delays, 3 amounts
    for version in ("1.03", "2.00", "0.99"):
        odd = os.path.join(tmp, "odd.vu2p")
        run("program", "new", "ulvar2", odd, "--version", version)
        code, _, _ = run("program", "upgrade", odd, os.path.join(tmp, "odd-up.vu2p"))
        check(code != 0 and not os.path.exists(os.path.join(tmp, "odd-up.vu2p")), "upgrade of " + version)

print("ok")
