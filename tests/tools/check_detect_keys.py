#!/usr/bin/env python3
"""vask-tool import detect-keys on takes that sox makes: three sine notes C3, D3, E3 with a
second of silence between them preset start 48 and interval 2; one note alone is no
multi-sample take; a file that is no audio fails with the importer's message."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
if not shutil.which('sox'):
    print('sox is not installed')
    sys.exit(77)
failures = []


def expect(what, got, want):
    if got != want:
        failures.append('%s: got %r, want %r' % (what, got, want))


def run(path):
    r = subprocess.run([TOOL, 'import', 'detect-keys', path], capture_output=True, text=True)
    return r.returncode, r.stdout, r.stderr


with tempfile.TemporaryDirectory() as tmp:
    take = os.path.join(tmp, 'take.wav')
    subprocess.run(['sox', '-n', '-r', '44100', '-b', '16', '-c', '1', '-t', 'wavpcm', take,
                    'synth', '0.8', 'sine', '130.81', ':', 'synth', '1', 'sine', '0', 'vol', '0', ':',
                    'synth', '0.8', 'sine', '146.83', ':', 'synth', '1', 'sine', '0', 'vol', '0', ':',
                    'synth', '0.8', 'sine', '164.81', 'vol', '0.7'], check=True, capture_output=True)
    code, out, err = run(take)
    expect('three notes exit', (code, err), (0, ''))
    expect('three notes pieces', re.findall(r'^piece (\d+)', out, re.M), ['48', '50', '52'])
    expect('three notes start', re.findall(r'^start (-?\d+)$', out, re.M), ['48'])
    expect('three notes interval', re.findall(r'^interval (-?\d+)$', out, re.M), ['2'])
    expect('three notes flag', 'multi-sample yes' in out, True)

    one = os.path.join(tmp, 'one.wav')
    subprocess.run(['sox', '-n', '-r', '44100', '-b', '16', '-c', '1', '-t', 'wavpcm', one,
                    'synth', '1.5', 'sine', '440', 'vol', '0.7'], check=True, capture_output=True)
    code, out, err = run(one)
    expect('one note flag', 'multi-sample no' in out, True)

    junk = os.path.join(tmp, 'junk.wav')
    with open(junk, 'wb') as f:
        f.write(b'RIFF is what this is not')
    code, out, err = run(junk)
    expect('junk exit', code, 1)
    expect('junk keys', 'no key run' in out, True)

for f in failures:
    print('FAIL', f)
sys.exit(1 if failures else 0)
