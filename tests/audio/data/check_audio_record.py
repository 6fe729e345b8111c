#!/usr/bin/env python3
"""Records through `vask-tool audio record --backend null` from a sox-made input (0.8 s of
silence, then a -12 dB tone) armed at -30 dB, and reads the take back with sox: a 24-bit
stereo WAV at 48 kHz that starts with quiet pre-roll and then holds the tone."""
import os
import shutil
import struct
import subprocess
import sys
import tempfile

tool = sys.argv[1]
if shutil.which("sox") is None:
    print("sox not found")
    sys.exit(77)
work = tempfile.mkdtemp()
try:
    src = os.path.join(work, "in.wav")
    subprocess.run(["sox", "-n", "-r", "48000", "-c", "2", "-b", "16", src, "synth", "0.8", "sine", "0", "vol", "0",
                    ":", "synth", "1.5", "sine", "440", "vol", "0.25"], check=True)
    take = os.path.join(work, "take.wav")
    run = subprocess.run([tool, "audio", "record", take, "--threshold", "-30", "--seconds", "1.6", "--backend", "null",
                          "--in", src], check=True, capture_output=True, text=True)
    assert "recorded" in run.stdout, run.stdout
    info = subprocess.run(["soxi", take], check=True, capture_output=True, text=True).stdout
    assert "Sample Rate    : 48000" in info and "Channels       : 2" in info and "24-bit" in info, info
    raw = subprocess.run(["sox", take, "-t", "s32", "-"], check=True, capture_output=True).stdout
    samples = [v >> 8 for v in struct.unpack("<%di" % (len(raw) // 4), raw)]
    left = samples[0::2]
    assert len(left) > 24000, len(left)
    assert max(abs(v) for v in left[:2400]) < 1000, "the take starts with the quiet pre-roll"
    assert max(abs(v) for v in left[-4800:]) > 1500000, "the tone is recorded"
    print("recorded %d frames" % len(left))
finally:
    shutil.rmtree(work)
