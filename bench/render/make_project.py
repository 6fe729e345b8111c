#!/usr/bin/env python3
"""Makes a benchmark project from a fixture: its first stroke spans the whole media file
(frames given), without a loop. By default the zone at key 60 has every equaliser element
on; with "flat" every equaliser, stereo image and fade is off, so the output is the
resampled media alone (for the quality measurement)."""
import re
import sys

src, dst, frames = sys.argv[1], sys.argv[2], float(sys.argv[3])
flat = len(sys.argv) > 4 and sys.argv[4] == "flat"
text = open(src, encoding="latin-1").read()
stroke = {"m_end": frames, "m_stop": frames, "m_begin": 0.0, "m_start": 0.0,
          "m_startSecondary": 0.0, "m_loopEnabled": 0}
zone = {"m_ImagingEnable": 1, "m_ImagingL": 0.9, "m_ImagingR2L": 0.1, "m_ImagingL2R": 0.1,
        "m_ImagingR": 0.9, "m_eqLowCutEnable": 1, "m_eqLowCutFreq": 60, "m_eqHiCutEnable": 1,
        "m_eqHiCutFreq": 12000, "m_eqMidEnable_0": 1, "m_eqMidEnable_1": 1, "m_eqMidEnable_2": 1,
        "m_eqMidGain_0": 3, "m_eqMidGain_1": -3, "m_eqMidGain_2": 2}
for key, value in {**stroke, **({} if flat else zone)}.items():
    text = re.sub(r"(\b%s = )[^\n]*" % re.escape(key), lambda m: m.group(1) + str(value), text)
if flat:
    off = r"(\b(?:m_eq\w*Enable\w*|m_ImagingEnable|m_fadeInEnable|m_fadeOutEnable|m_loopDecayEnabled"
    off += r"|m_categoryDynamicsEnable) = )[^\n]*"
    text = re.sub(off, lambda m: m.group(1) + "0", text)
open(dst, "w", encoding="latin-1").write(text)
