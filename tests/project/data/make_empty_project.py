#!/usr/bin/env python3
"""Writes the expected project file of a new, empty project.

Built by hand from the documented defaults of every block, independently of
the C++ writer. Usage: make_empty_project.py APP_NAME APP_VERSION > empty_project.vsmpproj
"""
import sys

app_name, app_version = sys.argv[1], sys.argv[2]
lines = []
depth = 0


def line(text):
    lines.append("  " * depth + text)


def open_block(name):
    global depth
    line(name + " {")
    depth += 1


def close_block():
    global depth
    depth -= 1
    line("}")


def real(x):
    return "%f" % x


open_block("VIZOEditorProject")
line("m_fileFormatVersion = 54")
line("m_createdByProdName = " + app_name)
line("m_createdByProdVer = " + app_version)
open_block("document")
line("m_zones.size = 0")
line("m_instruments.size = 1")
line("m_audioFiles.size = 0")
line("m_maxStrength = 0")
line("m_minStrength = 2147483647")
line("m_modifyDate = 0")
close_block()
open_block("instrument")
line("m_id = 0")
line("m_type = 0")
line("m_name = Instrument")
line("m_crc = 4294967295")
line("m_crcProj = 4294967295")
line("m_revision = 0")
line("m_zones.size = 0")
line("m_maps.size = 1")
line("m_modifyDate = 0")
line("m_loopDecayEnabled = 0")
line("m_loopDecayHi = " + real(20))
line("m_loopDecayLo = " + real(20))
open_block("default_params")
line("m_bufferSize = 0")
line("m_buffer = ")
close_block()
open_block("samplib_attrs")
for key, value in [("m_decay", 5), ("m_release", 30), ("m_monoMode", 0), ("m_dynamics", 0),
                   ("m_velAmpl", 0), ("m_velTimbre", 0), ("m_octaveShift", 0),
                   ("m_atkVelocityAmount", 0), ("m_vs3SlowAttackMode", 0), ("m_fltSlope", 0),
                   ("m_phaseVar", 0), ("m_rndStart", 0), ("m_fltKBT", 2), ("m_voiceMode", 0)]:
    line("%s = %d" % (key, value))
close_block()
line("m_categoryCategory = 15")
line("m_categorySubCategory = 0")
line("m_categoryTimbre = 0")
line("m_categoryEnvelope = 0")
line("m_categoryMotion = 1")
line("m_categoryProduction = Production")
line("m_categoryOrigin = Origin")
line("m_categoryDynamicsEnable = 0")
line("m_eqLowCutFreq = " + real(50))
line("m_eqLowCutEnable = 0")
line("m_eqMidGain_0 = " + real(0))
line("m_eqMidGain_1 = " + real(0))
line("m_eqMidFreq_0 = " + real(1000))
line("m_eqMidFreq_1 = " + real(4000))
line("m_eqMidQ_0 = " + real(0.5))
line("m_eqMidQ_1 = " + real(0.5))
line("m_eqMidEnable_0 = 0")
line("m_eqMidEnable_1 = 0")
open_block("map_info")
line("m_id = 0")
line("m_name = Map")
line("m_gain = " + real(1))
line("m_detune = 0")
line("m_files.size = 0")
line("m_notes.size = 92")
line("m_zones.size = 0")
line("m_modifyDate = 0")
for i in range(8):
    line("m_macroSpinCtrlVal[%d] = %s" % (i, real(1)))
line("m_normalize = 0")
line("m_emphasisMode = 0")
for key in range(17, 109):
    open_block("note_info")
    line("m_no = %d" % key)
    line("m_gain = " + real(1))
    line("m_detune = 0")
    line("m_modifyDate = 0")
    close_block()
close_block()
close_block()
close_block()
sys.stdout.write("\n".join(lines) + "\n")
