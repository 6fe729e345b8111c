#!/usr/bin/env python3
"""Tovin 3 to Tovin 4 conversion from outside: Tovin 3 programs made with
`vask-tool program new tovin3` and edited with `program set`, converted with
`program convert`, and every Tovin 4 field read from the written file with
this script's own bit reader (positions from the layout tables in the
sources) and checked against values computed here from the conversion maps.
The header, the CRC and the version bytes are checked with zlib; `program
dump` must agree with the bit reader.

usage: check_tovin4.py VASK_TOOL SOURCE_ROOT"""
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


def rows_of(text):
    found = {}
    for m in re.finditer(r'(\w+)\[\] = \{(.*?)\n\};', text, re.S):
        found[m.group(1)] = [(r[0], int(r[1]), int(r[2]), r[3] == "true", int(r[4]), int(r[5]), int(r[6]), int(r[7]))
                             for r in ROW.findall(m.group(2))]
    for m in re.finditer(r'constexpr const auto& (\w+) = (\w+)<EParam>;', text):
        found[m.group(1)] = found[m.group(2)]
    return found


def fields_of(sections, lists, rows):
    fields = {}
    for name, first, key in sections:
        relative, array = lists[key]
        for (param, bit, width, signed, offset, lo, hi, default) in rows[array]:
            if param == "XXX_Reserved":
                continue
            fields[(name, param)] = dict(bit=bit + (int(first) if relative else 0), width=width, signed=signed,
                                         offset=offset, lo=lo, hi=hi, default=default)
    return fields


def read_sources(*files):
    return "".join(open(os.path.join(ROOT, "programs", f)).read() for f in files)


def tovin3_layout():
    text = read_sources("Tovin3Rows.h", "Tovin3Tables.cpp")
    listed = re.findall(r'\{"[\w ]+", (true|false), (\w+)\}', re.search(r'kLists\[\] = \{(.*?)\};', text, re.S).group(1))
    lists = {str(i): (rel == "true", arr) for i, (rel, arr) in enumerate(listed)}
    sections = re.findall(r'\{"(\w+)", (\d+), &kLists\[(\d+)\]\}', re.search(r'kSections\[\] = \{(.*?)\};', text, re.S).group(1))
    return fields_of(sections, lists, rows_of(text))


def tovin4_layout():
    text = read_sources("Tovin4KeysLists.cpp", "Tovin4SynthLists.cpp", "Tovin4.cpp")
    lists = {m.group(1): (m.group(2) == "true", m.group(3))
             for m in re.finditer(r'const SLayoutList (\w+)\{"[\w ]+", (true|false), (\w+)\};', text)}
    sections = re.findall(r'\{"(\w+)", (\d+), &(\w+)\}', re.search(r'kSections\[\] = \{(.*?)\};', text, re.S).group(1))
    return fields_of(sections, lists, rows_of(text))


T3 = tovin3_layout()
T4 = tovin4_layout()
check(len(T4) > 600 and ("SynC_fx", "Edt_Effects_kRvbAmt") in T4, "Tovin 4 layout read: %d fields" % len(T4))
check(("MixerB", "Param_Com_kAudioRouteProg") in T3, "Tovin 3 layout read: %d fields" % len(T3))


def read_field(payload, f):
    v = 0
    for i in range(f["width"]):
        b = f["bit"] + i
        v = (v << 1) | ((payload[b // 8] >> (7 - b % 8)) & 1)
    if f["signed"] and v >> (f["width"] - 1):
        v -= 1 << f["width"]
    return v - f["offset"]


# --- the conversion, from the maps --------------------------------------------

MOD = ("", "_AT", "_Pdl", "_Whl")


def trunc(x):
    return int(math.trunc(x))


def round_away(x):
    return int(math.floor(abs(x) + 0.5)) * (1 if x >= 0 else -1)


def map_lfo_conf1(v):
    if v >= -33:
        return round_away(v * 27.0 / -35.0)
    if v >= -41:
        r = round_away(5.75 - 0.625 * v)
    elif v >= -56:
        r = round_away(-1.44 * v - 24.0)
    else:
        r = round_away(2.0 - v)
    return min(r, 127)


WAVETABLE_REMARK = {2: "4th", 3: "5th", 4: "6th", 5: "7th", 6: "8th"}


def wavetable(w):
    if w in (0, 1):
        return 3, w, None
    if w in WAVETABLE_REMARK:
        return 3, 0, "Mapping wavetable %s harmonic to 2nd harmonic" % WAVETABLE_REMARK[w]
    table = {7: (3, 7), 8: (3, 7), 9: (3, 9), 25: (2, 10), 26: (2, 9), 34: (2, 11), 35: (2, 12), 39: (2, 13)}
    if w in table:
        return table[w] + (None,)
    for lo, hi, cat, base in [(10, 15, 1, 10), (16, 24, 2, 16), (27, 33, 4, 27), (36, 38, 4, 29), (40, 45, 0, 40)]:
        if lo <= w <= hi:
            return cat, w - base, None
    return 0, 2, "Unknown Wavetable"


SUPERSAW = {0: (0, 36), 1: (0, 78), 2: (1, 36), 3: (1, 78), 4: (3, 36), 5: (3, 78), 6: (0, 78), 7: (2, 36)}


def tovin3_to_tovin4(src):
    """Expected Tovin 4 fields and report messages (per section) of a current-layout Tovin 3 program."""
    t = {key: f["default"] for key, f in T4.items()}
    msgs = {}
    g = lambda sec, p: src[(sec, p)]

    def remark(section, text):
        msgs.setdefault(section, []).append(text)

    def kbzone(z):
        lo, mid, hi = (g("MultiCommon", "Param_Spl_k%sEnable" % n) == 1 for n in ("Low", "Mid", "High"))
        if z == 4:
            return 0 if mid and hi and not lo else 2
        if z == 5:
            return 9 if lo and hi and not mid else 3
        if z == 6:
            return 10 if lo and mid and not hi else 8
        return {0: 0, 1: 1, 2: 9, 3: 10, 7: 4, 8: 6, 9: 5, 10: 5}[z]

    # Multi.
    for p in ("TransposeEnable", "TransposeValue", "MasterClockRate"):
        t[("MultiCom", "Edt_Com_k" + p)] = g("MultiCommon", "Param_Com_k" + p)
    for n in ("", "Low", "Mid", "High"):
        t[("MultiCom", "Edt_Com_kSplitEnabled" + n)] = g("MultiCommon", "Param_Spl_k%sEnable" % n)
    for n in ("Low", "Mid", "High"):
        t[("MultiCom", "Edt_Com_kSplitWidth" + n)] = g("MultiCommon", "Param_Spl_k%sWidth" % n)
        t[("MultiCom", "Edt_Com_kSplitPos" + n)] = g("MultiCommon", "Param_Spl_k%sPos" % n) + 1
    t[("OrgCom", "Edt_OrgCom_kLeslieRotorAngle")] = g("MultiCommon", "Param_Com_kLeslieRotorAngle")
    t[("OrgCom", "Edt_OrgCom_kLeslieHornAngle")] = g("MultiCommon", "Param_Com_kLeslieHornAngle")
    t[("OrgCom", "Edt_OrgCom_kEffectsLeslieDrv")] = g("MultiCommon", "Param_Effects_kLeslieDrv")
    t[("OrgCom", "Edt_OrgCom_kEffectsLeslieSpeed")] = 1 if g("MultiCommon", "Param_Effects_kLeslieSpeed") == 3 else 0
    t[("OrgCom", "Edt_OrgCom_kOrgPStickEnable")] = g("MultiCommon", "Param_Com_kOrgPStickEnable")
    for x in "AB":
        t[("Pno" + x, "Edt_Pno_kPStickEnable")] = g("Piano" + x, "Param_Pno_kPitchStickEnable")
        t[("Syn" + x, "Edt_Syn_kPStickEnable")] = g("SynthCommon" + x, "Param_Syn_kPitchStickEnable")
    for x in "ABC":
        t[("Syn" + x, "Edt_Syn_kPitchStickRange")] = g("MultiCommon", "Param_Syn_kPitchStickRange")
    slots = g("MultiCommon", "Param_Com_kSlotEnable")
    focus = g("MultiCommon", "Param_Com_kSlotFocus")
    for com, a, b, enable, inst in [("OrgCom", "OrganA", "OrganB", "Param_Org_kEnable", "Org"),
                                    ("PnoCom", "PianoA", "PianoB", "Param_Pno_kEnable", "Pno"),
                                    ("SynCom", "SynthCommonA", "SynthCommonB", "Param_Syn_kEnable", "Syn")]:
        mask = ((1 if g(a, enable) == 1 else 0) | (2 if g(b, enable) == 1 else 0)) & slots
        t[(com, "Edt_%sCom_kLayerEnable%s_I_private" % (inst, inst))] = mask
        t[(com, "Edt_%sCom_kLayerFocus%s_I_private" % (inst, inst))] = focus
        t[("MultiCom", "Edt_Com_kSectionEnable%s_I_private" % inst)] = 1 if mask else 0

    # Organ.
    for x in "AB":
        for m in MOD:
            t[("OrgCom", "Edt_OrgCom_kLayerLevelOrg" + x + m)] = g("Organ" + x, "Param_Org_kLevel" + m)
    for x in "AB":
        t[("Org%s_buf" % x, "Edt_Org_kKbZone")] = kbzone(g("Organ" + x, "Param_Org_kKbZone"))
        for p in ("OctaveShift", "SustainEnable", "Model"):
            t[("Org%s_buf" % x, "Edt_Org_k" + p)] = g("Organ" + x, "Param_Org_k" + p)
    for x in "AB":
        preset = ("PresetI" if g("Organ" + x, "Param_Org_kPresetFocus") in (0, 2) else "PresetII") + x
        for n in range(1, 10):
            t[("Org%s_drawbar" % x, "Edt_Org_Preset_kDb%d" % n)] = g(preset, "Param_Preset_kDb%d" % n)
        for p in ("VibratoEnable", "B3PercEnable", "B3PercHarmonic", "B3PercSpeed", "B3PercLevel"):
            t[("Org%s_vibperc" % x, "Edt_Org_Preset_k" + p)] = g(preset, "Param_Preset_k" + p)
        model = g("Organ" + x, "Param_Org_kModel")
        if model in (0, 1, 2):
            t[("OrgCom", "Edt_OrgCom_kVibratoType" + ("B3", "Vox", "Farfisa")[model])] = \
                g("MultiCommon", "Param_Com_kOrgVibratoType")

    # Piano: no sound library here, so every piano stays unidentified with its hash.
    for x in "AB":
        for m in MOD:
            t[("PnoCom", "Edt_PnoCom_kLayerLevelPno" + x + m)] = g("Piano" + x, "Param_Pno_kLevel" + m)
    for x in "AB":
        s, d = "Piano" + x, "Pno" + x
        t[(d, "Edt_Pno_kKbZone")] = kbzone(g(s, "Param_Pno_kKbZone"))
        for tp, sp in [("OctaveShift", "OctaveShift"), ("PStickEnable", "PitchStickEnable"),
                       ("SustainEnable", "SustainEnable"), ("Bank", "Bank"), ("Entry", "Entry"),
                       ("Variation", "Variation"), ("NameHash_Private", "NameHash_Private"),
                       ("Acoustic", "Acoustic"), ("PedalNoise", "PedalNoise")]:
            t[(d, "Edt_Pno_k" + tp)] = g(s, "Param_Pno_k" + sp)
        remark("Piano " + x, "Unable to identify piano")
        t[(d, "Edt_Pno_kKbdTouch")] = {0: 0, 1: 1, 2: 2, 3: 2}.get(g(s, "Param_Pno_kKbdTouch"), 1)
        v, bank = g(s, "Param_Pno_kEq"), g(s, "Param_Pno_kBank")
        limit = {3: 8, 2: 6, 0: 4, 1: 4, 4: 4, 5: 4}.get(bank, 0)
        t[(d, "Edt_Pno_kEq")] = v if v <= 7 and v < limit else 0

    # Synth.
    for x in "AB":
        for m in MOD:
            t[("SynCom", "Edt_SynCom_kLayerLevelSyn" + x + m)] = g("SynthCommon" + x, "Param_Syn_kLevel" + m)
    synth_active = {}
    for i, x in enumerate("AB"):
        syn = slots & (g("SynthCommon" + x, "Param_Syn_kEnable") << i) != 0
        ext = slots & (g("Extern" + x, "Param_Ext_kEnable") << i) != 0
        synth_active[x] = syn
        if syn and ext:
            remark("Synth " + x, "Unable to activate both synth and extern sections on layer " + x)
        s, pre = ("Extern" + x, "Param_Ext_k") if ext and not syn else ("SynthCommon" + x, "Param_Syn_k")
        t[("Syn" + x, "Edt_Syn_kKbZone")] = kbzone(g(s, pre + "KbZone"))
        t[("Syn" + x, "Edt_Syn_kOctaveShift")] = g(s, pre + "OctaveShift")
        t[("Syn" + x, "Edt_Syn_kPStickEnable")] = g(s, pre + "PitchStickEnable")
        t[("Syn" + x, "Edt_Syn_kSustainEnable")] = g(s, pre + "SustainEnable")
    for x in "AB":
        s, lay, snd = "Synth" + x, "Syn" + x, "Syn%s_sound" % x
        p = lambda name: g(s, "Param_Syn_k" + name)
        t[(lay, "Edt_Syn_kArpRun")] = p("ArpRun")
        t[(lay, "Edt_Syn_kArpKbdSync")] = p("ArpKbdSync")
        t[(lay, "Edt_Syn_kArpDir")] = p("ArpPattern")
        t[(lay, "Edt_Syn_kArpRange")] = p("ArpRange") * 32
        t[(lay, "Edt_Syn_kArpClkEnable")] = p("ArpClkEnable")
        for m in MOD:
            t[(lay, "Edt_Syn_kArpRateClkDiv" + m)] = p("ArpRateClkDiv" + m)
        t[(lay, "Edt_Syn_kVoiceMode")] = {0: 0, 1: 2, 2: 1}[p("VoiceMode")]
        t[(lay, "Edt_Syn_kGlideRate")] = p("GlideRate")
        t[(lay, "Edt_Syn_kOscUnison")] = p("Unison")
        t[(lay, "Edt_Syn_kVibMode")] = {0: 0, 1: 2, 2: 2, 3: 2, 4: 3, 5: 4}[p("VibratoMode")]
        t[(snd, "Edt_Syn_kFltType")] = p("FltType")
        for m in MOD:
            t[(snd, "Edt_Syn_kFltRes" + m)] = trunc(3 * p("FltRes" + m) / 4)
        t[(snd, "Edt_Syn_kFltDrive")] = p("FltDrive")
        t[(snd, "Edt_Syn_kFltKbdTrk")] = p("FltKbdTrk")
        t[(snd, "Edt_Syn_kFltFreq")] = p("FltFreq") if p("FltKbdTrk") == 0 else min(p("FltFreq") + 24, 127)
        for m in MOD[1:]:
            t[(snd, "Edt_Syn_kFltFreq" + m)] = p("FltFreq" + m)
        t[(snd, "Edt_Syn_kFltEnvAmt")] = trunc(abs(p("FltMod")) * 127.0 / 60.0)
        for n, sp, fixed in [("Atk", "Atc", 0), ("Dcy", "Dcy", 127), ("Rls", "Rls", 127), ("Vel", "Vel", 1)]:
            t[(snd, "Edt_Syn_kFltEnv" + n)] = p("ModEnv" + sp) if p("FltMod") > 0 else fixed
        t[(snd, "Edt_Syn_kFltEnable")] = 1
        for n, sp in [("Atk", "Atc"), ("Dcy", "Dcy"), ("Rls", "Rls"), ("Vel", "Vel")]:
            t[(snd, "Edt_Syn_kAmpEnv" + n)] = p("AmpEnv" + sp)
    for x in "AB":
        s, snd = "Synth" + x, "Syn%s_sound" % x
        p = lambda name: g(s, "Param_Syn_k" + name)
        t[(snd, "Edt_Syn_kLFOWave")] = p("LFOWave")
        t[(snd, "Edt_Syn_kLFOClkEnable")] = p("LFOClkEnable")
        for m in MOD:
            t[(snd, "Edt_Syn_kLFORateClkDiv" + m)] = p("LFORateClkDiv" + m)
        mod, conf = p("OscMod"), g(s, "Edt_Syn_kOscConf")

        def lfo_to_filter():
            if p("FltLFOAmt") != 0:
                t[(snd, "Edt_Syn_kLFODst")] = 3
                t[(snd, "Edt_Syn_kLFOAmt")] = p("FltLFOAmt")
            else:
                t[(snd, "Edt_Syn_kLFODst")] = 0

        if mod > 0:
            for m in MOD:
                t[(snd, "Edt_Syn_kOscEnvAmt" + m)] = trunc(p("OscMod" + m) * 60.0 / 60.0)
            for n in ("Atk", "Dcy", "Rls", "Vel"):
                t[(snd, "Edt_Syn_kOscEnv" + n)] = t[(snd, "Edt_Syn_kFltEnv" + n)]
            lfo_to_filter()
            if conf in (1, 2):
                t[(snd, "Edt_Syn_kOscEnvDst")] = 1 if conf == 1 else 0
        elif mod < 0:
            if conf == 1:
                t[(snd, "Edt_Syn_kLFODst")] = 2
                for m in MOD:
                    t[(snd, "Edt_Syn_kLFOAmt" + m)] = map_lfo_conf1(p("OscMod" + m))
            elif conf == 2:
                t[(snd, "Edt_Syn_kLFODst")] = 1
                for m in MOD:
                    t[(snd, "Edt_Syn_kLFOAmt" + m)] = trunc(p("OscMod" + m) * -127.0 / 60.0)
            else:
                remark("Synth " + x, "Second oscillator will not be applied")
                lfo_to_filter()
    holds = [g("Synth" + x, "Param_Syn_kKbdHold") for x in "AB"]
    t[("SynCom", "Edt_SynCom_kKbdHoldEnableCommon")] = 1 if 1 in holds else 0
    for x, h in zip("AB", holds):
        t[("Syn" + x, "Edt_Syn_kKbdHoldEnableLayer")] = h
    for x in "AB":
        s, lay, snd = "Synth" + x, "Syn" + x, "Syn%s_sound" % x
        for m in MOD:
            t[(snd, "Edt_Syn_kOscCtrl" + m)] = g(s, "Edt_Syn_kOscCtrl" + m)
        bank, w = g(s, "Edt_Syn_kOscBank"), g(s, "Edt_Syn_kOscWave")
        chosen, text = None, None
        if bank == 0:
            chosen = (0,) + ((0, w) if 0 <= w <= 5 else {6: (4, 5), 7: (6, 2)}.get(w, (0, 2)))
        elif bank == 1:
            cat, wave, text = wavetable(w)
            chosen = (3, cat, wave)
        elif bank == 2:
            chosen, text = (0, 0, 2), "Mapping Formant to Classic Saw"
        elif bank == 3:
            wave, ctrl = SUPERSAW.get(w, (5, 0))
            chosen = (0, 6, wave)
            t[(snd, "Edt_Syn_kOscCtrl")] = ctrl
            text = "Mapping Superwave Strings to Saw" if w == 6 else None if w in SUPERSAW else "Unknown Supersaw"
        elif bank == 4:
            t[(lay, "Edt_Syn_kMode")] = 0
            t[(lay, "Edt_Syn_kSmpNameHash_Private")] = g(s, "Param_Syn_kSmpNameHash_Private")
        else:
            text = "Unknown Synth configuration"
        if chosen:
            for name, v in zip(("Bank", "Cat", "Wave"), chosen):
                t[(snd, "Edt_Syn_kOsc" + name)] = v
            t[(lay, "Edt_Syn_kMode")] = 1
        if text:
            remark("Synth " + x, text)

    # Extern.
    for x in "AB":
        s, d = "Extern" + x, "Syn" + x
        for tp, sp in [("ModWheelEnable", "ModWheelEnable"), ("AftertouchEnable", "AftertouchEnable"),
                       ("CtrlPedalEnable", "CtrlPedalEnable"), ("SwellPedalEnable", "SwellPedalEnable"),
                       ("SendOnLoad", "SendOnLoadCC"), ("BCValue_LSB", "BCValue_LSB"), ("BCValue_MSB", "BCValue_MSB"),
                       ("PCValue", "PCValue"), ("VolPedalEnable", "VolPedalEnable")]:
            t[(d, "Edt_Ext_k" + tp)] = g(s, "Param_Ext_k" + sp)
        if not synth_active[x]:
            t[(d, "Edt_Ext_kEnable")] = g(s, "Param_Ext_kEnable")

    # Effects.
    fx = lambda x, p: g("Effects" + x, "Param_Effects_k" + p)
    types = {"Fx1": [0, 2, 5, 8, 6, 7], "Fx2": [0, 1, 3, 7, 4, 5], "Amp": [0, 1, 3, 5, 8, 9], "Rvb": [4, 4, 6, 6, 8, 8]}

    def group(kind, x, d):
        def copy(tp, sp=None, n=1):
            for m in MOD[:n] if n > 1 else ("",):
                t[(d, "Edt_Effects_k" + tp + m)] = fx(x, (sp or tp) + m)
        if kind == "Fx1":
            copy("Fx1Enable")
            t[(d, "Edt_Effects_kFx1Type")] = types["Fx1"][fx(x, "Fx1Type")]
            copy("Fx1ClkEnable")
            copy("Fx1RateClkDiv", n=4)
            copy("Fx1Amt", n=4)
        elif kind == "Fx2":
            copy("Fx2Enable")
            t[(d, "Edt_Effects_kFx2Type")] = types["Fx2"][fx(x, "Fx2Type")]
            copy("Fx2Rate")
            copy("Fx2Amt", n=4)
        elif kind == "Dly":
            copy("DlyEnable")
            copy("DlyClkEnable")
            copy("DlyRateClkDiv", n=4)
            copy("DlyMix", n=4)
            copy("DlyFbkPingPong", "DlyPingPong")
            copy("DlyFbkFilt", "DlyFltType")
            copy("DlyFbkAmt", "DlyFeedback")
            copy("DlyMode")
        elif kind == "Amp":
            copy("AmpEnable")
            t[(d, "Edt_Effects_kAmpTypeNew")] = types["Amp"][fx(x, "AmpType")]
            for p in ("AmpTreble", "AmpMid", "AmpBass"):
                copy(p)
            copy("AmpMidFreq", n=4)
            copy("AmpDrive", n=4)
        elif kind == "Rvb":
            copy("RvbEnable")
            t[(d, "Edt_Effects_kRvbType")] = types["Rvb"][fx(x, "RvbType")]
            for m in MOD:
                t[(d, "Edt_Effects_kRvbAmt" + m)] = trunc(fx(x, "RvbAmt" + m) * 0.88)
            t[(d, "Edt_Effects_kRvbColor")] = 2 if fx(x, "RvbBright") == 1 else 0
        else:
            copy("CmpEnable")
            copy("CmpAmt")
            t[(d, "Edt_Effects_kCmpResponse")] = 0 if fx(x, "CmpResponse") == 0 else 1

    for kind, name in [("Fx1", "Mod 1"), ("Fx2", "Mod 2"), ("Dly", "Delay"), ("Amp", "Amp")]:
        on = {x: fx(x, kind + "Enable") == 1 and fx(x, kind + "Src") == 0 for x in "AB"}
        to_organ = {}
        for x in "AB":
            r = fx(x, kind + "Src")
            to_organ[x] = r == 0
            if r == 0:
                if on["A"] and on["B"] and x == "A":
                    remark("Effects", "Applying " + name + " from Organ A")
                source = "A" if on["A"] else "B" if on["B"] else x
                if x == "A" or not to_organ["A"]:
                    group(kind, source, "OrgFx")
                t[("OrgFx", "Edt_Effects_k%sEnable" % kind)] = 1 if on["A"] or on["B"] else 0
            else:
                group(kind, x, ("Pno" if r == 1 else "Syn") + x + "_fx")
    for kind in ("Rvb", "Cmp"):
        source = "A" if fx("A", kind + "Enable") == 1 else "B" if fx("B", kind + "Enable") == 1 else None
        if source:
            group(kind, source, "OrgFx")
        for x in "AB":
            group(kind, x, "Pno%s_fx" % x)
            group(kind, x, "Syn%s_fx" % x)
    rotor = {x: fx(x, "LeslieEnable") == 1 for x in "AB"}
    rsrc = {x: fx(x, "LeslieSrc") for x in "AB"}
    organ_rotor = any(rotor[x] and rsrc[x] == 0 for x in "AB")
    if organ_rotor:
        for x in "AB":
            if rotor[x] and rsrc[x] != 0:
                remark("Effects", "Enabling rotor on Organ " + x)
    t[("OrgCom", "Edt_OrgCom_kEffectsLeslieEnable")] = 1 if organ_rotor else 0
    for x in "AB":
        if rotor[x] and rsrc[x] in (1, 2):
            d = ("Pno" if rsrc[x] == 1 else "Syn") + x + "_fx"
            t[(d, "Edt_Effects_kAmpEnable")] = 1
            t[(d, "Edt_Effects_kAmpTypeNew")] = 7
    t[("SynCom", "Edt_SynCom_kEffectsSectionModeSyn_private")] = 0
    t[("PnoCom", "Edt_PnoCom_kEffectsSectionModePno_private")] = 0
    return t, msgs


# --- one program through the tool ---------------------------------------------

# The upgrade's repairs of earlier 3.0x programs, made before the conversion.
REPAIRS = [("3.03", [("ExternA", "Param_Ext_kVolPedalEnable", 1), ("ExternB", "Param_Ext_kVolPedalEnable", 1)]),
           ("3.02", [("MultiCommon", "Param_Syn_kPitchStickRange", 1)])]


def convert_case(tmp, index, case):
    version, edits = case if isinstance(case, tuple) else ("3.04", case)
    src_path = os.path.join(tmp, "p%d.vt3f" % index)
    code, _, err = run("program", "new", "tovin3", src_path, "--version", version)
    check(code == 0, "new tovin3: %s" % err)
    src = {key: f["default"] for key, f in T3.items()}
    # One run sets every edit of the case.
    if edits:
        code, _, err = run("program", "set", src_path, *[str(x) for edit in edits for x in edit], src_path)
        check(code == 0, "set case %d: %s" % (index, err))
    for sec, param, value in edits:
        src[(sec, param)] = value
    # Header fields the conversion carries over: banks below 6 are raised to 6.
    bank, entry, category = 3 * index, -index, 0x200 + index
    data = bytearray(open(src_path, "rb").read())
    struct.pack_into("<Hh I", data, 12, bank, entry, category)
    struct.pack_into("<I", data, 24, zlib.crc32(bytes(data[44:])))
    open(src_path, "wb").write(data)

    for upto, repairs in REPAIRS:
        if version <= upto:
            for sec, param, value in repairs:
                src[(sec, param)] = value
    expected, msgs = tovin3_to_tovin4(src)
    result = 1 if msgs else 0
    out_path = os.path.join(tmp, "p%d.vt4p" % index)
    code, out, err = run("program", "convert", src_path, out_path)
    lines = out.splitlines()
    check(code == 0 and lines[:3] == ["code=%d" % result, "text=", "report=%d" % result],
          "convert case %d: %r %s" % (index, lines[:3], err))
    got, section = {}, None
    for line in lines[3:]:
        if line.startswith("[") and line.endswith("]"):
            section = line[1:-1]
        else:
            got.setdefault(section, []).append(line)
    check(got == msgs, "messages of case %d: %r, expected %r" % (index, got, msgs))

    data = open(out_path, "rb").read()
    magic, fmtv, tag, obank, oentry, ocat, bver, crc = struct.unpack_from("<4si4sHhIII", data, 0)
    check((magic, fmtv, tag, bver) == (b"OBIN", 1, b"vt4p", 313), "header of case %d" % index)
    check((obank, oentry, ocat) == (max(bank, 6), entry, category), "bank, entry, category of case %d" % index)
    check(crc == zlib.crc32(data[44:]), "CRC of case %d" % index)
    check(data[28:44] == bytes(16), "reserved bytes of case %d" % index)
    check(data[46:48] == b"\x01\x39", "payload version of case %d" % index)
    payload = data[44:]
    check(len(payload) * 8 >= max(f["bit"] + f["width"] for f in T4.values()), "payload size of case %d" % index)
    dump = {}
    code, out, _ = run("program", "dump", out_path)
    check(code == 0, "dump of case %d" % index)
    for line in out.splitlines():
        if "=" in line and "." in line.split("=")[0]:
            key, value = line.split("=", 1)
            dump[tuple(key.split(".", 1))] = int(value)
    for key, f in T4.items():
        got_value = read_field(payload, f)
        check(got_value == expected[key],
              "case %d %s.%s: %d, expected %d" % (index, key[0], key[1], got_value, expected[key]))
        check(dump.get(key) == got_value, "case %d dump of %s.%s" % (index, key[0], key[1]))


E, S = "EffectsA", "SynthA"
CASES = [
    # The default program.
    [],
    # Splits, zones, rotor settings, pitch sticks, section enables (slot B only, organ B on).
    [("MultiCommon", "Param_Com_kTransposeEnable", 1), ("MultiCommon", "Param_Com_kTransposeValue", -5),
     ("MultiCommon", "Param_Com_kMasterClockRate", 200), ("MultiCommon", "Param_Spl_kLowPos", 0),
     ("MultiCommon", "Param_Spl_kHighPos", 9), ("MultiCommon", "Param_Spl_kLowEnable", 0),
     ("MultiCommon", "Param_Spl_kMidEnable", 1), ("MultiCommon", "Param_Spl_kHighEnable", 1),
     ("MultiCommon", "Param_Spl_kMidWidth", 2), ("MultiCommon", "Param_Effects_kLeslieSpeed", 3),
     ("MultiCommon", "Param_Syn_kPitchStickRange", 4), ("MultiCommon", "Param_Com_kSlotEnable", 2),
     ("MultiCommon", "Param_Com_kSlotFocus", 1), ("OrganA", "Param_Org_kEnable", 0), ("OrganB", "Param_Org_kEnable", 1),
     ("PianoA", "Param_Pno_kEnable", 1), ("PianoA", "Param_Pno_kKbZone", 4), ("PianoB", "Param_Pno_kKbZone", 6),
     ("OrganA", "Param_Org_kKbZone", 5), ("SynthCommonA", "Param_Syn_kKbZone", 9),
     ("PianoB", "Param_Pno_kPitchStickEnable", 1), ("SynthCommonB", "Param_Syn_kPitchStickEnable", 1)],
    # Pianos and organs.
    [("PianoA", "Param_Pno_kLevel", 90), ("PianoA", "Param_Pno_kLevel_AT", -40), ("PianoB", "Param_Pno_kLevel_Whl", 77),
     ("PianoA", "Param_Pno_kBank", 3), ("PianoA", "Param_Pno_kEq", 5), ("PianoB", "Param_Pno_kBank", 2),
     ("PianoB", "Param_Pno_kEq", 7), ("PianoA", "Param_Pno_kKbdTouch", 3), ("PianoB", "Param_Pno_kKbdTouch", 2),
     ("PianoA", "Param_Pno_kNameHash_Private", -123456789), ("PianoB", "Param_Pno_kEntry", 19),
     ("PianoB", "Param_Pno_kVariation", 3), ("PianoA", "Param_Pno_kOctaveShift", -6),
     ("OrganA", "Param_Org_kPresetFocus", 3), ("OrganB", "Param_Org_kPresetFocus", 2),
     ("PresetIIA", "Param_Preset_kDb1", 3), ("PresetIIA", "Param_Preset_kDb9", 0), ("PresetIIA", "Param_Preset_kDb4_Whl", 5),
     ("PresetIA", "Param_Preset_kDb2", 1), ("PresetIB", "Param_Preset_kDb5", 2), ("PresetIIB", "Param_Preset_kDb5", 7),
     ("PresetIIA", "Param_Preset_kB3PercEnable", 1), ("OrganA", "Param_Org_kModel", 0), ("OrganB", "Param_Org_kModel", 2),
     ("MultiCommon", "Param_Com_kOrgVibratoType", 3), ("OrganB", "Param_Org_kLevel_Pdl", -127),
     ("OrganA", "Param_Org_kOctaveShift", 2)],
    # Organ model 1 and 4, the vibrato to Vox.
    [("OrganA", "Param_Org_kModel", 4), ("OrganB", "Param_Org_kModel", 1), ("MultiCommon", "Param_Com_kOrgVibratoType", 2),
     ("PianoA", "Param_Pno_kBank", 0), ("PianoA", "Param_Pno_kEq", 5), ("PianoB", "Param_Pno_kEq", 9),
     ("PianoB", "Param_Pno_kBank", 3)],
    # Synth voice, filter and modulation; extern enables with both slots on.
    [(S, "Param_Syn_kArpRange", 3), (S, "Param_Syn_kArpPattern", 2), (S, "Param_Syn_kVoiceMode", 1),
     (S, "Param_Syn_kVibratoMode", 4), (S, "Param_Syn_kFltKbdTrk", 1), (S, "Param_Syn_kFltFreq", 110),
     (S, "Param_Syn_kFltRes", 127), (S, "Param_Syn_kFltRes_Whl", -5), (S, "Param_Syn_kFltMod", -20),
     (S, "Param_Syn_kOscMod", -30), (S, "Edt_Syn_kOscConf", 1), (S, "Param_Syn_kOscMod_AT", -60),
     (S, "Param_Syn_kKbdHold", 1), (S, "Edt_Syn_kOscBank", 1), (S, "Edt_Syn_kOscWave", 4),
     ("SynthB", "Param_Syn_kFltMod", 30), ("SynthB", "Param_Syn_kModEnvAtc", 50), ("SynthB", "Param_Syn_kOscMod", 12),
     ("SynthB", "Edt_Syn_kOscConf", 1), ("SynthB", "Param_Syn_kFltLFOAmt", 40), ("SynthB", "Param_Syn_kFltKbdTrk", 1),
     ("SynthB", "Param_Syn_kFltFreq", 100), ("SynthB", "Edt_Syn_kOscBank", 3), ("SynthB", "Edt_Syn_kOscWave", 5),
     ("SynthB", "Edt_Syn_kOscCtrl_AT", 9),
     ("MultiCommon", "Param_Com_kSlotEnable", 3), ("SynthCommonA", "Param_Syn_kEnable", 1),
     ("ExternA", "Param_Ext_kEnable", 1), ("SynthCommonB", "Param_Syn_kEnable", 0), ("ExternB", "Param_Ext_kEnable", 1),
     ("ExternB", "Param_Ext_kKbZone", 7), ("ExternB", "Param_Ext_kOctaveShift", 3), ("ExternB", "Param_Ext_kPCValue", 99),
     ("ExternA", "Param_Ext_kBCValue_MSB", 128), ("SynthCommonA", "Param_Syn_kLevel_Pdl", -9)],
    # Oscillator banks and the negative modulation with conf 2 and 0; slot A only with extern A on.
    [(S, "Param_Syn_kOscMod", -45), (S, "Edt_Syn_kOscConf", 2), (S, "Param_Syn_kOscMod_Whl", 20),
     (S, "Edt_Syn_kOscBank", 0), (S, "Edt_Syn_kOscWave", 6), ("SynthB", "Param_Syn_kOscMod", -1),
     ("SynthB", "Edt_Syn_kOscConf", 0), ("SynthB", "Param_Syn_kFltLFOAmt", 17), ("SynthB", "Edt_Syn_kOscBank", 4),
     ("SynthB", "Param_Syn_kSmpNameHash_Private", -2147483647), ("MultiCommon", "Param_Com_kSlotEnable", 2),
     ("SynthCommonA", "Param_Syn_kEnable", 1), ("ExternA", "Param_Ext_kEnable", 1),
     ("ExternA", "Param_Ext_kOctaveShift", -2), ("SynthB", "Param_Syn_kKbdHold", 1)],
    # More oscillators: formant, wavetable ends and an unknown supersaw; conf 1 map ends.
    [(S, "Edt_Syn_kOscBank", 2), ("SynthB", "Edt_Syn_kOscBank", 1), ("SynthB", "Edt_Syn_kOscWave", 46),
     (S, "Param_Syn_kOscMod", -57), (S, "Edt_Syn_kOscConf", 1), (S, "Param_Syn_kOscMod_AT", -41),
     (S, "Param_Syn_kOscMod_Pdl", -34), (S, "Param_Syn_kOscMod_Whl", 60)],
    [(S, "Edt_Syn_kOscBank", 1), (S, "Edt_Syn_kOscWave", 38), ("SynthB", "Edt_Syn_kOscBank", 3),
     ("SynthB", "Edt_Syn_kOscWave", 6), (S, "Param_Syn_kOscMod", 60), (S, "Edt_Syn_kOscConf", 2),
     (S, "Param_Syn_kFltMod", 1)],
    # Effects: Mod 1 in both slots to the organ; delay to piano and synth; reverb in slot B only.
    [(E, "Param_Effects_kFx1Enable", 1), (E, "Param_Effects_kFx1Src", 0), (E, "Param_Effects_kFx1Type", 3),
     (E, "Param_Effects_kFx1Amt", 90), ("EffectsB", "Param_Effects_kFx1Enable", 1), ("EffectsB", "Param_Effects_kFx1Src", 0),
     ("EffectsB", "Param_Effects_kFx1Type", 5), (E, "Param_Effects_kDlyEnable", 1), (E, "Param_Effects_kDlySrc", 1),
     (E, "Param_Effects_kDlyRateClkDiv", 9000), ("EffectsB", "Param_Effects_kDlySrc", 2),
     ("EffectsB", "Param_Effects_kDlyEnable", 1), ("EffectsB", "Param_Effects_kDlyFltType", 3),
     ("EffectsB", "Param_Effects_kRvbEnable", 1), ("EffectsB", "Param_Effects_kRvbType", 3),
     ("EffectsB", "Param_Effects_kRvbAmt", 64), ("EffectsB", "Param_Effects_kRvbAmt_AT", -100),
     ("EffectsB", "Param_Effects_kRvbBright", 1), (E, "Param_Effects_kRvbAmt", 127),
     (E, "Param_Effects_kCmpResponse", 1), ("EffectsB", "Param_Effects_kCmpEnable", 1),
     ("EffectsB", "Param_Effects_kCmpAmt", 33)],
    # Effects: the organ gets nothing on; Mod 2 and amp from slot B; rotors to piano and organ.
    [(E, "Param_Effects_kFx1Enable", 1), (E, "Param_Effects_kFx1Src", 0), ("EffectsB", "Param_Effects_kFx1Src", 0),
     (E, "Param_Effects_kFx1Type", 2), (E, "Param_Effects_kFx2Src", 1), ("EffectsB", "Param_Effects_kFx2Src", 0),
     ("EffectsB", "Param_Effects_kFx2Enable", 1), ("EffectsB", "Param_Effects_kFx2Type", 4),
     ("EffectsB", "Param_Effects_kFx2Rate", 70), (E, "Param_Effects_kAmpSrc", 0), ("EffectsB", "Param_Effects_kAmpSrc", 2),
     (E, "Param_Effects_kAmpType", 5), (E, "Param_Effects_kAmpTreble", -60),
     ("EffectsB", "Param_Effects_kAmpEnable", 1), ("EffectsB", "Param_Effects_kAmpType", 2),
     (E, "Param_Effects_kLeslieEnable", 1), (E, "Param_Effects_kLeslieSrc", 1),
     ("EffectsB", "Param_Effects_kLeslieEnable", 1), ("EffectsB", "Param_Effects_kLeslieSrc", 0),
     (E, "Param_Effects_kDlySrc", 0), ("EffectsB", "Param_Effects_kDlySrc", 0), (E, "Param_Effects_kDlyEnable", 1),
     ("EffectsB", "Param_Effects_kDlyEnable", 1), (E, "Param_Effects_kDlyMix", 12)],
    # Rotor to the synth alone; Mod 1 of slot A off to the piano, slot B's on to the organ.
    [(E, "Param_Effects_kLeslieEnable", 1), (E, "Param_Effects_kLeslieSrc", 2), (E, "Param_Effects_kFx1Src", 1),
     (E, "Param_Effects_kFx1Type", 4), ("EffectsB", "Param_Effects_kFx1Src", 0),
     ("EffectsB", "Param_Effects_kFx1Enable", 1), ("EffectsB", "Param_Effects_kFx1Type", 1),
     ("EffectsB", "Param_Effects_kFx1Amt_Pdl", -33), (E, "Param_Effects_kAmpSrc", 2), (E, "Param_Effects_kAmpEnable", 0),
     ("EffectsB", "Param_Effects_kLeslieEnable", 1), ("EffectsB", "Param_Effects_kLeslieSrc", 1)],
    # Mod 2 of slot A on to the piano, slot B's off to the organ: the organ's Mod 2 stays off;
    # the amplifier of slot A on to the organ alone; compressor in slot A only.
    [(E, "Param_Effects_kFx2Enable", 1), (E, "Param_Effects_kFx2Src", 1), (E, "Param_Effects_kFx2Type", 5),
     ("EffectsB", "Param_Effects_kFx2Src", 0), ("EffectsB", "Param_Effects_kFx2Enable", 0),
     ("EffectsB", "Param_Effects_kFx2Type", 3), ("EffectsB", "Param_Effects_kFx2Amt", 11),
     (E, "Param_Effects_kAmpEnable", 1), (E, "Param_Effects_kAmpSrc", 0), (E, "Param_Effects_kAmpType", 4),
     (E, "Param_Effects_kAmpDrive_Whl", -70), ("EffectsB", "Param_Effects_kAmpSrc", 1),
     (E, "Param_Effects_kCmpEnable", 1), (E, "Param_Effects_kCmpAmt", 100), ("EffectsB", "Param_Effects_kCmpResponse", 1),
     (E, "Param_Effects_kRvbType", 5), (E, "Param_Effects_kRvbAmt_Pdl", -1)],
    # Earlier 3.0x programs: the upgrade's repairs reach the Tovin 4 program.
    ("3.03", [("ExternA", "Param_Ext_kVolPedalEnable", 0), ("ExternB", "Param_Ext_kVolPedalEnable", 0),
              ("MultiCommon", "Param_Syn_kPitchStickRange", 5)]),
    ("3.02", [("ExternB", "Param_Ext_kVolPedalEnable", 0), ("MultiCommon", "Param_Syn_kPitchStickRange", 7),
              ("PianoA", "Param_Pno_kKbdTouch", 1)]),
]

passed = failed = 0
with tempfile.TemporaryDirectory() as tmp:
    for i, case in enumerate(CASES):
        before = len(failures)
        convert_case(tmp, i, case)
        passed, failed = (passed + 1, failed) if len(failures) == before else (passed, failed + 1)

print("%d passed, %d failed" % (passed, failed))
sys.exit(1 if failures else 0)
