#!/usr/bin/env python3
"""Writes the project-file fixtures of several format versions, independently of the C++
writer, from the parameter rows in param_tables.tsv and the block layout of the format.
Run from this folder: python3 make_fixtures.py"""

import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROWS = {}
for line in open(os.path.join(HERE, "param_tables.tsv")):
    t, row, pid, key, typ, lo, hi, de, v1, v2 = line.rstrip("\n").split("\t")
    ROWS.setdefault(t, []).append(dict(id=int(pid), key=key, type=typ, default=de.strip('"'),
                                       first=int(v1), last=int(v2)))


def row(table, key):
    return next(r for r in ROWS[table] if r["key"] == key)


def fmt(r, value):
    t = r["type"]
    if t == "text":
        return str(value)
    if t.startswith("real"):
        return "%f" % float(value)
    return "%d" % int(float(value))


class Out:
    def __init__(self):
        self.lines, self.depth = [], 0

    def line(self, text):
        self.lines.append("  " * self.depth + text)

    def kv(self, key, value):
        self.line("%s = %s" % (key, value))

    def open(self, name):
        self.line(name + " {")
        self.depth += 1

    def close(self):
        self.depth -= 1
        self.line("}")


def rows(out, v, table, keys, values):
    for key in keys:
        r = row(table, key)
        if r["first"] <= v <= r["last"]:
            out.kv(key, fmt(r, values.get(key, r["default"])))


def table_keys(table, first, end):
    return [r["key"] for r in ROWS[table][first:end]]


MEDIA = dict(m_id=1, m_fullName="Media/a.wav", m_sampleRate=44100, m_isEnabled=0, date=1700000100)
ZONE = dict(id=129, no=60, date=1700000200,
            values=dict(m_rootKey=60, m_isEnabled=1, m_btmNote=36, m_topNote=84, m_ImagingL=0.75,
                        m_eqHiCutFreq=12000.5, m_eqTrackingBand10Enable=1))
STROKE_COMMON = dict(m_fileID=1, m_begin=0, m_end=48000, m_startSecondary=200, m_loopStart=1000,
                     m_stop=40000, m_pitch=440.5, m_loopCycle=2, m_fadeOutEnable=1, m_loopEnabled=1)
STROKES = [
    dict(id=1, date=1700000300, values=dict(STROKE_COMMON, m_strength=10, m_start=0, m_gain=0.5, m_detune=-3,
                                            m_relStrength=1, m_relStrengthTop=16384, m_velocityMax=100,
                                            m_isEnabled=1)),
    dict(id=2, date=1700000301, values=dict(STROKE_COMMON, m_strength=30, m_start=100, m_gain=1.0,
                                            m_relStrength=32767, m_relStrengthTop=16384, m_attackLen=12.25)),
]
INSTRUMENT = dict(date=1700000400, values=dict(
    m_name="Test Inst", m_crc=1234, m_crcProj=5678, m_revision=3, m_loopDecayEnabled=1, m_loopDecayHi=10.5,
    m_loopDecayLo=2.25, m_categoryCategory=3, m_categorySubCategory=4, m_categoryTimbre=5,
    m_categoryEnvelope=6, m_categoryMotion=2, m_categoryProduction="Prod X", m_categoryOrigin="Orig Y",
    m_categoryDynamicsEnable=1, m_eqLowCutFreq=80, m_gain=1.0, m_detune=5, m_normalize=1, m_emphasisMode=2,
    **{"m_macroSpinCtrlVal[%d]" % i: (2.0 if i == 2 else 1.0) for i in range(8)}))
PRESET = dict(m_decay=7, m_release=40, m_monoMode=1, m_dynamics=1, m_velAmpl=3, m_velTimbre=4,
              m_octaveShift=-1, m_atkVelocityAmount=9, m_vs3SlowAttackMode=1, m_fltSlope=2, m_phaseVar=3,
              m_rndStart=4, m_fltKBT=5, m_voiceMode=1)
STYLE_KEYS = ["attack1", "attack2", "decay1", "decay2", "sustain", "release1", "release2", "release3",
              "release4", "fltcutoff", "fltvelamt", "fltkbt", "fltslope", "ampvelamt", "monomode", "monomodearg"]
NOTES = [(59, 1.0, 0, 0), (60, 2.0, -2, 1700000500), (61, 0.5, 3, 0)]


def stroke_blocks(out, v, block, first, end):
    for s in STROKES:
        out.open(block)
        out.kv("m_globalID", s["id"])
        rows(out, v, "stroke", table_keys("stroke", first, end), s["values"])
        out.kv("m_modifyDate", s["date"])
        out.close()


def zone_ref(out, v):
    if v >= 50:
        out.kv("m_zoneId", ZONE["id"])
    else:
        out.kv("m_no", ZONE["no"])


def write_project(v, map_gain=1.0):
    o = Out()
    o.open("VIZOEditorProject")
    o.kv("m_fileFormatVersion", v)
    o.kv("m_createdByProdName", "Vask Sample Editor")
    o.kv("m_createdByProdVer", "v4.36_b1616")
    o.open("document")
    o.kv("m_zones.size", 1)
    o.kv("m_instruments.size", 1)
    o.kv("m_audioFiles.size", 1)
    if v < 50:
        o.kv("m_maxAudioFileID", 40)
        o.kv("m_maxGlobalStrokeID", 40)
    o.kv("m_maxStrength", 30)
    o.kv("m_minStrength", 10)
    o.kv("m_modifyDate", 1700000001)
    o.close()
    o.open("audio_file")
    o.kv("m_id", MEDIA["m_id"])
    o.kv("m_fullName", MEDIA["m_fullName"])
    o.kv("m_sampleRate", MEDIA["m_sampleRate"])
    o.kv("m_modifyDate", MEDIA["date"])
    o.close()
    o.open("common_zone")
    zone_ref(o, v)
    o.kv("m_strokes.size", len(STROKES))
    o.kv("m_modifyDate", ZONE["date"])
    o.kv("m_mapTopNote", 0)
    stroke_blocks(o, v, "common_stroke", 0, 31)
    o.close()
    write_instrument(o, v, map_gain)
    o.close()
    return "\n".join(o.lines) + "\n"


def write_instrument(o, v, map_gain):
    iv = INSTRUMENT["values"]
    o.open("instrument")
    o.kv("m_id", 0)
    o.kv("m_type", 0)
    rows(o, v, "instrument", ["m_name"], iv)
    if v > 49:
        rows(o, v, "instrument", ["m_crc", "m_crcProj"], iv)
    rows(o, v, "instrument", ["m_revision"], iv)
    o.kv("m_zones.size", 1)
    o.kv("m_maps.size", 1)
    o.kv("m_modifyDate", INSTRUMENT["date"])
    if 20 <= v <= 22:
        o.kv("m_sRiboEnabled", 1)
    if 23 <= v <= 29:
        o.kv("m_allocMode", 7)
    if v >= 28:
        rows(o, v, "instrument", ["m_loopDecayEnabled", "m_loopDecayHi", "m_loopDecayLo"], iv)
    if v > 13:
        o.open("default_params")
        o.kv("m_bufferSize", 2)
        o.kv("m_buffer", "0aff")
        o.close()
    if v == 24:
        o.open("sarvel_style")
        for i, key in enumerate(STYLE_KEYS):
            o.kv(key, i + 1)
        o.close()
    if v > 24:
        o.open("samplib_attrs")
        keys = table_keys("preset", 0, 14)
        keys = [k for k in keys if not (k == "m_atkVelocityAmount" and v < 26)
                and not (k == "m_vs3SlowAttackMode" and v < 27)]
        rows(o, v, "preset", keys, PRESET)
        o.close()
    if v > 28:
        rows(o, v, "instrument", ["m_categoryCategory", "m_categorySubCategory", "m_categoryTimbre",
                                  "m_categoryEnvelope", "m_categoryMotion", "m_categoryProduction",
                                  "m_categoryOrigin", "m_categoryDynamicsEnable"], iv)
    rows(o, v, "instrument", [r["key"] for r in ROWS["instrument"] if 14 <= r["id"] <= 23], iv)
    o.open("instrument_zone")
    zone_ref(o, v)
    o.kv("m_strokes.size", len(STROKES))
    o.kv("m_modifyDate", ZONE["date"])
    stroke_blocks(o, v, "instrument_stroke", 0, 0)
    o.close()
    write_map(o, v, dict(iv, m_gain=map_gain))
    o.close()


def write_map(o, v, iv):
    o.open("map_info")
    o.kv("m_id", 0)
    o.kv("m_name", "Map")
    rows(o, v, "instrument", ["m_gain", "m_detune"], iv)
    o.kv("m_files.size", 1)
    o.kv("m_notes.size", len(NOTES))
    o.kv("m_zones.size", 1)
    o.kv("m_modifyDate", INSTRUMENT["date"])
    if v > 12:
        rows(o, v, "instrument", ["m_macroSpinCtrlVal[%d]" % i for i in range(8)], iv)
    if v > 14:
        rows(o, v, "instrument", ["m_normalize"], iv)
    if v > 48:
        rows(o, v, "instrument", ["m_emphasisMode"], iv)
    o.open("map_audiofile")
    o.kv("m_id", MEDIA["m_id"])
    o.kv("m_isEnabled", MEDIA["m_isEnabled"])
    o.kv("m_modifyDate", MEDIA["date"])
    o.close()
    for key, gain, detune, date in NOTES:
        o.open("note_info")
        o.kv("m_no", key)
        rows(o, v, "note", ["m_gain", "m_detune"], dict(m_gain=gain, m_detune=detune))
        o.kv("m_modifyDate", date)
        o.close()
    o.open("map_zone")
    zone_ref(o, v)
    rows(o, v, "zone", table_keys("zone", 0, 72), ZONE["values"])
    o.kv("m_strokes.size", len(STROKES))
    o.kv("m_modifyDate", ZONE["date"])
    stroke_blocks(o, v, "map_stroke", 31, 41)
    o.close()
    o.close()


def main():
    for v in (20, 24, 25, 26, 27, 28, 32, 49, 54):
        with open(os.path.join(HERE, "v%d.vsmpproj" % v), "w", newline="\n") as f:
            f.write(write_project(v))
    with open(os.path.join(HERE, "v20_gain2.vsmpproj"), "w", newline="\n") as f:
        f.write(write_project(20, map_gain=2.0))


if __name__ == "__main__":
    main()
