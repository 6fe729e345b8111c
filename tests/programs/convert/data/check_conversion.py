#!/usr/bin/env python3
"""Program conversion from outside: Merko 5 and Ulvar 2 programs made with
`vask-tool program new` and edited with `program set`, converted with
`program convert`, and every Merko 6 field checked against values computed
here from the conversion tables, read from the written file with this
script's own bit reader (positions from the layout tables in the sources).
The container header and CRC are checked with zlib, `program dump` and
`file info` must agree.

usage: check_conversion.py VASK_TOOL SOURCE_ROOT"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import zlib

TOOL, ROOT = sys.argv[1], sys.argv[2]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(*args):
    p = subprocess.run([TOOL, *args], capture_output=True, text=True)
    return p.returncode, p.stdout, p.stderr


# --- layouts, read from the table sources -----------------------------------

ROW = re.compile(r'\{(?:E::)?\w+, "(\w+)", (-?\d+), (\d+), (true|false), (-?\d+), (-?\d+), (-?\d+), (-?\d+)\}')


def arrays(text):
    """Every `name[] = { rows }` of the text, and the aliases onto templates."""
    found = {}
    for m in re.finditer(r'(\w+)\[\] = \{(.*?)\n\};', text, re.S):
        found[m.group(1)] = [(r[0], int(r[1]), int(r[2]), r[3] == "true", int(r[4]), int(r[5]), int(r[6]), int(r[7]))
                             for r in ROW.findall(m.group(2))]
    for m in re.finditer(r'constexpr const auto& (\w+) = (\w+)<EParam>;', text):
        found[m.group(1)] = found[m.group(2)]
    return found


def layout(*files):
    text = "".join(open(os.path.join(ROOT, "programs", f)).read() for f in files)
    rows = arrays(text)
    lists = re.findall(r'\{"[\w ]+", (true|false), (\w+)\}', re.search(r'kLists\[\] = \{(.*?)\};', text, re.S).group(1))
    sections = re.findall(r'\{"(\w+)", (\d+), &kLists\[(\d+)\]\}', re.search(r'kSections\[\] = \{(.*?)\};', text, re.S).group(1))
    fields = {}
    for name, first, index in sections:
        relative, array = lists[int(index)]
        for (param, bit, width, signed, offset, lo, hi, default) in rows[array]:
            if param == "XXX_Reserved":
                continue
            fields[(name, param)] = dict(bit=bit + (int(first) if relative == "true" else 0), width=width,
                                         signed=signed, offset=offset, lo=lo, hi=hi, default=default)
    return fields


M5 = layout("Merko5Tables.cpp")
M6 = layout("Merko6Rows.h", "Merko6Tables.cpp")
U2 = layout("Merko6Rows.h", "Ulvar2Tables.cpp")
check(len(M6) == 219 - 11 and len(U2) == 216 - 11, "layout sizes %d %d" % (len(M6), len(U2)))


def read_field(payload, f):
    v = 0
    for i in range(f["width"]):
        b = f["bit"] + i
        v = (v << 1) | ((payload[b // 8] >> (7 - b % 8)) & 1)
    if f["signed"] and v >> (f["width"] - 1):
        v -= 1 << f["width"]
    return v - f["offset"]


# --- the conversions, from the tables ----------------------------------------

RELEASE = [5, 11, 17, 20, 25, 28, 32, 34, 37, 39, 41, 42, 44, 46, 48, 49, 50, 52, 53, 55,
           56, 57, 58, 60, 61, 62, 63, 64, 66, 67, 69, 70, 71, 72, 74, 75, 77, 78, 80, 70,
           81, 82, 83, 84, 86, 87, 89, 91, 93, 96, 98, 99, 102, 105, 107, 110, 112, 115, 123, 127]


def env_release(k):
    return min(59, max(0, 2 * k + 110)) if -60 <= k <= -1 else -1


def decay_for(k):
    return (60 + k) * 127 // 60


def defaults(fields):
    return {key: f["default"] for key, f in fields.items()}


def merko5_to_merko6(src):
    """Expected Merko 6 fields, result and messages of a Merko 5 program."""
    t = defaults(M6)
    msgs = []
    result = 0
    s = lambda sec, p: src[(sec, p)]
    # Multi.
    for tp, sp, tsec in [("Edt_PnoCom_kLayerEnable_private", "Edt_Com_kSlotPnoEnable", "PnoCom"),
                         ("Edt_PnoCom_kLayerFocus_private", "Edt_Com_kSlotPnoFocus", "PnoCom"),
                         ("Edt_SynCom_kLayerEnable_private", "Edt_Com_kSlotSynEnable", "SynCom"),
                         ("Edt_SynCom_kLayerFocus_private", "Edt_Com_kSlotSynFocus", "SynCom")]:
        t[(tsec, tp)] = s("MultiCom", sp)
    t[("MultiCom", "Edt_Com_kSplitPosition")] = min(s("MultiCom", "Edt_Com_kSplPos") + 1, 8)
    t[("MultiCom", "Edt_Com_kSplitWidth")] = s("MultiCom", "Edt_Com_kSplWidth")
    t[("MultiCom", "Edt_Com_kSplitEnable")] = 1 if s("MultiCom", "Edt_Com_kSplMode") == 1 else 0
    # Pianos.
    zone = {0: 0, 1: 2, 2: 1, 3: 1}
    for tsec, ssec in [("PnoA", "PianoA"), ("PnoB", "PianoB")]:
        for tp, sp in [("LayerLevel", "Level"), ("OctaveShift", "OctaveShift"), ("Bank", "Bank"), ("Entry", "Entry"),
                       ("Variation", "Variation"), ("NameHash_Private", "NameHash_Private"),
                       ("SustainPedalEnable", "SustainEnable"), ("VolumePedalEnable", "ControlEnable"),
                       ("Acoustic", "Acoustic"), ("KbdTouch", "KbdTouch"), ("PedalNoise", "PedalNoise"),
                       ("DynComp", "DynComp_revB")]:
            t[(tsec, "Edt_Pno_k" + tp)] = s(ssec, "Edt_Pno_k" + sp)
        t[(tsec, "Edt_Pno_kKbdZone")] = zone[s(ssec, "Edt_Pno_kKbZone")]
        timbre = s(ssec, "Edt_Pno_kTimbre")
        t[(tsec, "Edt_Pno_kEq")] = timbre if 1 <= timbre <= 7 else 0
    # Synths.
    for tsec, ssec, name in [("SynA", "SynthA", "Synth A"), ("SynB", "SynthB", "Synth B")]:
        for tp, sp in [("LayerLevel", "Level"), ("OctaveShift", "OctaveShift"), ("SustainPedalEnable", "SustainEnable"),
                       ("VolumePedalEnable", "ControlEnable"), ("AmpEnvAtk", "AmpEnvAtc"), ("Dynamics", "Dynamics"),
                       ("OscUnison", "Unison"), ("VibAmt", "VibratoAmt"), ("VibMode", "VibratoSrc"),
                       ("VoiceMode", "VoiceMode_revB"), ("GlideRate", "GlideRate_revB"),
                       ("SmpNameHash_Private", "SmpNameHash_Private")]:
            t[(tsec, "Edt_Syn_k" + tp)] = s(ssec, "Edt_Syn_k" + sp)
        t[(tsec, "Edt_Syn_kVibRate")] = math.trunc(s(ssec, "Edt_Syn_kVibratoRate") * 127.0 / 60.0)
        t[(tsec, "Edt_Syn_kVibDly")] = {0: 7, 1: 15}.get(s(ssec, "Edt_Syn_kVibratoDly"), 1)
        c = s(ssec, "Edt_Syn_kAmpEnvDcyRls")
        if c == 0:
            t[(tsec, "Edt_Syn_kAmpEnvDecay")], t[(tsec, "Edt_Syn_kAmpEnvRelease")] = 127, 59
            msgs.append(name + ": Unable to map envelope release")
            result = max(result, 1)
        elif c > 0:
            t[(tsec, "Edt_Syn_kAmpEnvDecay")], t[(tsec, "Edt_Syn_kAmpEnvRelease")] = 127, RELEASE[c - 1]
        else:
            t[(tsec, "Edt_Syn_kAmpEnvDecay")], t[(tsec, "Edt_Syn_kAmpEnvRelease")] = decay_for(c), env_release(c)
        t[(tsec, "Edt_Syn_kKbdZone")] = zone[s(ssec, "Edt_Syn_kKbZone")]
    # Effects.
    e = lambda p: src[("Effects", p)]
    units = [("Edt_Effects_kDlySrc", "Edt_Effects_kDlyEnable", "delay"),
             ("Edt_Effects_kEqlSrc", "Edt_Effects_kEqlEnable", "eq"),
             ("Edt_Effects_kFx1Src", "Edt_Effects_kFx1Enable", "mod1"),
             ("Edt_Effects_kFx2Src", "Edt_Effects_kFx2Enable", "mod2"),
             ("Edt_Effects_kSpkSrc", "Edt_Effects_kSpkEnable", "amp")]

    def unit(kind, sec):
        if kind == "mod1":
            t[(sec, "Edt_Effects_kFx1Enable")] = e("Edt_Effects_kFx1Enable")
            t[(sec, "Edt_Effects_kFx1Rate")] = e("Edt_Effects_kFx1Rate")
            t[(sec, "Edt_Effects_kFx1PedalEnable")] = e("Edt_Effects_kFx1PedCtrl")
            ty, amt = [(0, 64), (0, 96), (0, 127), (1, 64), (1, 127), (1, 127), (4, None), (5, None)][e("Edt_Effects_kFx1Type")]
            t[(sec, "Edt_Effects_kFx1Type")] = ty
            if amt is not None:
                t[(sec, "Edt_Effects_kFx1Amt")] = amt
        elif kind == "mod2":
            t[(sec, "Edt_Effects_kFx2Enable")] = e("Edt_Effects_kFx2Enable")
            ty = e("Edt_Effects_kFx2Type")
            if ty <= 5:
                row = [(0, 60, 40, 1), (1, 60, 40, 1), (2, 60, 40, 1), (3, 64, 32, 0), (3, 127, 96, 0), (5, 60, 40, 1)][ty]
                t[(sec, "Edt_Effects_kFx2Type")] = row[0]
                t[(sec, "Edt_Effects_kFx2Amt")] = row[2] if e("Edt_Effects_kFx2Deep") else row[1]
                t[(sec, "Edt_Effects_kFx2Rate")] = e("Edt_Effects_kFx2Rate")
                t[(sec, "Edt_Effects_kFx2Mono")] = row[3]
        elif kind == "delay":
            t[(sec, "Edt_Effects_kDlyEnable")] = e("Edt_Effects_kDlyEnable")
            t[(sec, "Edt_Effects_kDlyRate")] = e("Edt_Effects_kDlyRate")
            t[(sec, "Edt_Effects_kDlyMix")] = e("Edt_Effects_kDlyMix")
            t[(sec, "Edt_Effects_kDlyPingPong")] = 0 if e("Edt_Effects_kDlyPingPong") == 0 else 3
            t[(sec, "Edt_Effects_kDlyFeedback")] = {1: 30, 2: 64, 3: 108}.get(e("Edt_Effects_kDlyFeedback"), 0)
            t[("MultiCom", "Edt_Com_kEffectsDlyGlobal")] = 1 if e("Edt_Effects_kDlySrc") == 6 else 0
        elif kind == "eq":
            for tp, sp in [("EqEnable", "EqlEnable"), ("EqTreble", "EqlTreble"), ("EqMid", "EqlMidGain"),
                           ("EqBass", "EqlBass"), ("EqMidFreq", "EqlMidFreq")]:
                t[(sec, "Edt_Effects_k" + tp)] = e("Edt_Effects_k" + sp)
            t[("MultiCom", "Edt_Com_kEffectsEqGlobal")] = 1 if e("Edt_Effects_kEqlSrc") == 6 else 0
        else:
            if e("Edt_Effects_kSpkType") == 4:
                t[(sec, "Edt_Effects_kCmpEnable")] = e("Edt_Effects_kSpkEnable")
                t[(sec, "Edt_Effects_kCmpAmt")] = math.trunc(min(127.0, e("Edt_Effects_kSpkAmt") * 1.3))
            else:
                t[(sec, "Edt_Effects_kAmpType")] = {0: 3, 1: 2, 2: 1}.get(e("Edt_Effects_kSpkType"), 0)
                t[(sec, "Edt_Effects_kAmpEnable")] = e("Edt_Effects_kSpkEnable")
                t[(sec, "Edt_Effects_kAmpDrive")] = e("Edt_Effects_kSpkAmt")

    for group, (a, b, flagsec, flag) in enumerate([("PnoFxA", "PnoFxB", "PnoCom", "Edt_PnoCom_kEffectsSectionModePno_private"),
                                                   ("SynFxA", "SynFxB", "SynCom", "Edt_SynCom_kEffectsSectionModeSyn_private")]):
        routes = []
        for sel_p, en_p, kind in units:
            sel = e(sel_p)
            if sel in (0, 1, 2) and group == 0:
                routes.append((sel, e(en_p) != 0, kind))
            elif sel in (3, 4, 5) and group == 1:
                routes.append((sel - 3, e(en_p) != 0, kind))
            elif sel == 6:
                routes.append((2, e(en_p) != 0, kind))
        if not any(slot != 2 and on for slot, on, _ in routes):
            t[(flagsec, flag)] = 1
        for slot, _, kind in routes:
            if slot != 1:
                unit(kind, a)
            if slot != 0:
                unit(kind, b)
    t[("MultiCom", "Edt_Com_kEffectsRvbEnable")] = e("Edt_Effects_kRvbEnable")
    t[("MultiCom", "Edt_Com_kEffectsRvbColor")] = e("Edt_Effects_kRvbColor")
    t[("MultiCom", "Edt_Com_kEffectsRvbChorale")] = e("Edt_Effects_kRvbChorale")
    rt = e("Edt_Effects_kRvbType")
    t[("MultiCom", "Edt_Com_kEffectsRvbType")] = rt + 1 if 0 <= rt <= 4 else 0
    for sec in ("PnoFxA", "PnoFxB", "SynFxA", "SynFxB"):
        t[(sec, "Edt_Effects_kRvbAmt")] = math.trunc(e("Edt_Effects_kRvbAmt") * 0.7)
    return t, result, msgs


def ulvar2_to_merko6(src):
    """Expected Merko 6 fields, result and messages of an Ulvar 2 1.02 program."""
    t = defaults(M6)
    msgs = []
    result = 0
    departures = {"Edt_Com_kSplitPosition", "Edt_Com_kFxSectionFocus_private", "Edt_Pno_kAcoustic",
                  "Edt_Syn_kAmpEnvDcyRls", "Edt_Syn_kSmpTimbre"}
    for (sec, p), v in src.items():
        if p not in departures:
            t[(sec, p)] = v
    pos = src[("MultiCom", "Edt_Com_kSplitPosition")]
    if pos > 8:
        msgs.append("Global: Mapping splitpoint from C7 to F6")
        result = 1
    t[("MultiCom", "Edt_Com_kSplitPosition")] = min(pos, 8)
    t[("MultiCom", "Edt_Com_kFxEnable")] = 1
    t[("MultiCom", "Edt_Com_kFxSectionFocus_private")] = 1
    t[("PnoCom", "Edt_PnoCom_kEffectsSectionModePno_private")] = 0
    t[("SynCom", "Edt_SynCom_kEffectsSectionModeSyn_private")] = 0
    t[("PnoA", "Edt_Pno_kAcoustic")] = t[("PnoB", "Edt_Pno_kAcoustic")] = 1
    for sec, name in (("SynA", "Synth A"), ("SynB", "Synth B")):
        d = src[(sec, "Edt_Syn_kAmpEnvDcyRls")]
        if d == 0:
            decay, release = 127, 59
            msgs.append(name + ": Unable to map envelope release")
            result = max(result, 1)
        elif d > 0:
            decay, release = 127, d * 127 // 60
        else:
            decay, release = decay_for(d), env_release(d)
        t[(sec, "Edt_Syn_kAmpEnvDecay")], t[(sec, "Edt_Syn_kAmpEnvRelease")] = decay, release
    # Messages stand in the report's section order.
    order = ["Piano A", "Piano B", "Synth A", "Synth B", "Effects", "Global"]
    msgs.sort(key=lambda m: order.index(m.split(":")[0]))
    return t, result, msgs


# --- one program through the tool ---------------------------------------------

def convert_case(tmp, index, kind, version, edits):
    fields, to_m6, ext, fmt = (M5, merko5_to_merko6, "vm5p", "merko5") if kind == "m5" else \
                              (U2, ulvar2_to_merko6, "vu2p", "ulvar2")
    src_path = os.path.join(tmp, "p%d.%s" % (index, ext))
    code, _, err = run("program", "new", fmt, src_path, "--version", version)
    check(code == 0, "new %s: %s" % (fmt, err))
    src = defaults(fields)
    # One run sets every edit of the case.
    if edits:
        code, _, err = run("program", "set", src_path, *[str(x) for edit in edits for x in edit], src_path)
        check(code == 0, "set case %d: %s" % (index, err))
    for sec, param, value in edits:
        src[(sec, param)] = value
    # Header fields the conversion carries over.
    data = bytearray(open(src_path, "rb").read())
    struct.pack_into("<Hh I", data, 12, 4 + index, -index, 0x100 + index)
    struct.pack_into("<I", data, 24, zlib.crc32(bytes(data[44:])))
    open(src_path, "wb").write(data)

    expected, result, msgs = to_m6(src)
    out_path = os.path.join(tmp, "p%d.vm6p" % index)
    code, out, err = run("program", "convert", src_path, out_path)
    lines = out.splitlines()
    check(code == 0 and lines[:3] == ["code=%d" % result, "text=", "report=%d" % result],
          "convert case %d: %r %s" % (index, lines[:3], err))
    got_msgs, section = [], None
    for line in lines[3:]:
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        else:
            got_msgs.append("%s: %s" % (section, line))
    check(got_msgs == msgs, "messages of case %d: %r, expected %r" % (index, got_msgs, msgs))

    data = open(out_path, "rb").read()
    check(len(data) == 44 + 185, "size of case %d" % index)
    magic, fmtv, tag, bank, entry, cat, bver, crc = struct.unpack_from("<4si4sHhIII", data, 0)
    check((magic, fmtv, tag, bver) == (b"OBIN", 1, b"vm6p", 102), "header of case %d" % index)
    check((bank, entry, cat) == (4 + index, -index, 0x100 + index), "bank, entry, category of case %d" % index)
    check(crc == zlib.crc32(data[44:]), "CRC of case %d" % index)
    check(data[28:44] == bytes(16), "reserved bytes of case %d" % index)
    check(data[46:48] == b"\x00\x66", "payload version of case %d" % index)
    payload = data[44:]
    dump = {}
    code, out, _ = run("program", "dump", out_path)
    check(code == 0, "dump of case %d" % index)
    for line in out.splitlines():
        if "=" in line and "." in line.split("=")[0]:
            key, value = line.split("=", 1)
            dump[tuple(key.split(".", 1))] = int(value)
    for key, f in M6.items():
        got = read_field(payload, f)
        check(got == expected[key], "case %d %s.%s: %d, expected %d" % (index, key[0], key[1], got, expected[key]))
        check(dump.get(key) == got, "case %d dump of %s.%s" % (index, key[0], key[1]))
    code, out, _ = run("file", "info", out_path)
    info = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    check(code == 0 and info.get("result") == "0" and info.get("type") == "vm6p" and info.get("size") == "185",
          "file info of case %d: %r" % (index, info))


CASES = [
    ("m5", "1.01", []),
    ("m5", "1.01", [("PianoA", "Edt_Pno_kLevel", 100), ("PianoA", "Edt_Pno_kOctaveShift", -2),
                    ("PianoA", "Edt_Pno_kBank", 3), ("PianoA", "Edt_Pno_kEntry", 17), ("PianoA", "Edt_Pno_kVariation", 2),
                    ("PianoA", "Edt_Pno_kKbZone", 1), ("PianoA", "Edt_Pno_kTimbre", 7), ("PianoA", "Edt_Pno_kAcoustic", 3),
                    ("PianoB", "Edt_Pno_kKbZone", 3), ("PianoB", "Edt_Pno_kNameHash_Private", -5),
                    ("SynthA", "Edt_Syn_kAmpEnvDcyRls", 30), ("SynthB", "Edt_Syn_kAmpEnvDcyRls", -30)]),
    ("m5", "1.01", [("SynthA", "Edt_Syn_kAmpEnvDcyRls", -60), ("SynthB", "Edt_Syn_kAmpEnvDcyRls", 40),
                    ("SynthA", "Edt_Syn_kVibratoRate", 30), ("SynthB", "Edt_Syn_kVibratoRate", 60),
                    ("SynthA", "Edt_Syn_kVibratoDly", 1), ("SynthA", "Edt_Syn_kKbZone", 0),
                    ("SynthB", "Edt_Syn_kSmpPos", 2599), ("SynthB", "Edt_Syn_kLevel", 3)]),
    ("m5", "1.01", [("Effects", "Edt_Effects_kDlySrc", 6), ("Effects", "Edt_Effects_kDlyEnable", 1),
                    ("Effects", "Edt_Effects_kDlyFeedback", 3), ("Effects", "Edt_Effects_kDlyPingPong", 1),
                    ("Effects", "Edt_Effects_kRvbAmt", 90), ("Effects", "Edt_Effects_kRvbType", 2),
                    ("Effects", "Edt_Effects_kSpkType", 4), ("Effects", "Edt_Effects_kSpkAmt", 100),
                    ("Effects", "Edt_Effects_kSpkSrc", 3), ("Effects", "Edt_Effects_kSpkEnable", 1),
                    ("Effects", "Edt_Effects_kFx1Type", 1), ("Effects", "Edt_Effects_kFx1Src", 1),
                    ("Effects", "Edt_Effects_kFx1Enable", 1), ("Effects", "Edt_Effects_kFx2Type", 4),
                    ("Effects", "Edt_Effects_kFx2Deep", 1), ("Effects", "Edt_Effects_kFx2Src", 5),
                    ("Effects", "Edt_Effects_kEqlSrc", 4), ("Effects", "Edt_Effects_kEqlBass", -17),
                    ("SynthA", "Edt_Syn_kAmpEnvDcyRls", 1), ("SynthB", "Edt_Syn_kAmpEnvDcyRls", -1)]),
    ("m5", "1.01", [("MultiCom", "Edt_Com_kSplPos", 6), ("MultiCom", "Edt_Com_kSplMode", 1),
                    ("MultiCom", "Edt_Com_kSplWidth", 2), ("MultiCom", "Edt_Com_kSlotPnoEnable", 3),
                    ("MultiCom", "Edt_Com_kSlotSynFocus", 1), ("MultiCom", "Edt_Com_kTransposeEnable", 1),
                    ("MultiCom", "Edt_Com_kTransposeValue", -4), ("Effects", "Edt_Effects_kSpkType", 0),
                    ("Effects", "Edt_Effects_kSpkAmt", 77), ("Effects", "Edt_Effects_kFx1Type", 6),
                    ("Effects", "Edt_Effects_kEqlSrc", 6), ("Effects", "Edt_Effects_kEqlEnable", 1)]),
    ("u2", "1.02", []),
    ("u2", "1.02", [("MultiCom", "Edt_Com_kSplitPosition", 9), ("SynA", "Edt_Syn_kAmpEnvDcyRls", -26),
                    ("PnoA", "Edt_Pno_kAcoustic", 0), ("MultiCom", "Edt_Com_kFxSectionFocus_private", 0),
                    ("SynB", "Edt_Syn_kSmpTimbre", 1), ("PnoB", "Edt_Pno_kLayerLevel", 5),
                    ("SynFxB", "Edt_Effects_kDlyRate", 100), ("MultiCom", "Edt_Com_kTransposeValue", -3),
                    ("SynB", "Edt_Syn_kSmpId", 16383), ("PnoFxA", "Edt_Effects_kEqTreble", -60)]),
    ("u2", "1.02", [("SynA", "Edt_Syn_kAmpEnvDcyRls", 59), ("SynB", "Edt_Syn_kAmpEnvDcyRls", -60),
                    ("SynA", "Edt_Syn_kVibAmt", 50), ("MultiCom", "Edt_Com_kEffectsRvbType", 5),
                    ("SynCom", "Edt_SynCom_kLayerEnable_private", 3), ("PnoFxB", "Edt_Effects_kCmpAmt", 127)]),
]

passed = failed = 0
with tempfile.TemporaryDirectory() as tmp:
    for i, (kind, version, edits) in enumerate(CASES):
        before = len(failures)
        convert_case(tmp, i, kind, version, edits)
        passed, failed = (passed + 1, failed) if len(failures) == before else (passed, failed + 1)
    before = len(failures)

    # Refusals from outside: no target file, the code and its text.
    bad = os.path.join(tmp, "old.vm5p")
    run("program", "new", "merko5", bad, "--version", "1.02")
    code, out, _ = run("program", "convert", bad, os.path.join(tmp, "old.vm6p"))
    check(code == 1 and out.splitlines()[:2] == ["code=3", "text=The program version is not supported"],
          "refused version: %r" % out)
    check(not os.path.exists(os.path.join(tmp, "old.vm6p")), "no file for a refused version")
    code, out, _ = run("program", "convert", os.path.join(tmp, "p0.vm5p"), os.path.join(tmp, "x.vt4p"))
    check(code == 1 and out.splitlines()[:3] == ["code=5", "text=Unknown error", "report=5"], "no route: %r" % out)
    # Routes and version checks: the code for each source made with --version.
    routes = [("merko5", "1.00", "vm5p", "vm6p", 3), ("merko5", "1.02", "vm5p", "vm6p", 3),
              ("ulvar2", "1.03", "vu2p", "vm6p", 3), ("ulvar2", "2.00", "vu2p", "vm6p", 3),
              ("ulvar2", "1.00", "vu2p", "vu2p", 0), ("tovin3", "2.00", "vt3f", "vt4p", 3),
              ("tovin3", "3.05", "vt3f", "vt4p", 3), ("tovin3v2", "2.01", "vt3f", "vt4p", 1),
              ("tovin3", "3.04", "vt3f", "vt4p", 1), ("tovin3", "3.01", "vt3f", "vt3f", 0), ("tovin3", "3.04", "vt3f", "vm6p", 5),
              ("tovin3", "3.04", "VT3F", "vt4p", 5), ("merko5", "1.01", "vm5p", "vm5p", 5)]
    for i, (fmt, version, sext, text, expected) in enumerate(routes):
        src = os.path.join(tmp, "r%d.%s" % (i, sext))
        dst = os.path.join(tmp, "t%d.%s" % (i, text))
        check(run("program", "new", fmt, src, "--version", version)[0] == 0, "new %s %s" % (fmt, version))
        code, out, _ = run("program", "convert", src, dst)
        check(out.startswith("code=%d\n" % expected) and (code == 0) == (expected <= 1),
              "route %s %s -> %s: %r" % (fmt, version, text, out))
        check(os.path.exists(dst) == (expected <= 1), "target of route %s %s -> %s" % (fmt, version, text))
    # Tovin 3 from outside: without a sound library the pianos stay unidentified (1);
    # the Tovin 4 file and the in-place upgrade read back.
    t3 = os.path.join(tmp, "a.vt3f")
    run("program", "new", "tovin3v2", t3, "--version", "2.02")
    run("program", "set", t3, "PianoA", "Param_Pno_kLevel_EOL", "12", t3)
    code, out, _ = run("program", "convert", t3, os.path.join(tmp, "b.vt4p"))
    check(code == 0 and out.startswith("code=1\n") and "Unable to identify piano" in out, "vt3f -> vt4p: %r" % out)
    code, out, _ = run("program", "dump", os.path.join(tmp, "b.vt4p"))
    check(code == 0 and "m_binTag: vt4p, m_bank: 6" in out and "format: 3, rev: 13" in out, "dump vt4p: %r" % out[:300])
    check("PnoCom.Edt_PnoCom_kLayerLevelPnoA=66\n" in out, "level carried through the upgrade")
    code, out, _ = run("program", "upgrade", t3, os.path.join(tmp, "c.vt3f"))
    check(code == 0 and out == "format: 3, rev: 4\n", "upgrade vt3f: %r" % out)
    code, out, _ = run("program", "dump", os.path.join(tmp, "c.vt3f"))
    check(code == 0 and "PianoA.Param_Pno_kLevel=66\n" in out, "upgraded level")
    code, _, _ = run("program", "convert", "only-one")
    check(code == 2, "usage")
    passed, failed = (passed + 1, failed) if len(failures) == before else (passed, failed + 1)

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failures else 0)
