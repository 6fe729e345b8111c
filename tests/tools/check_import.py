#!/usr/bin/env python3
"""vask-tool pitch, split and notename from outside, on files that sox makes."""
import shutil
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
failures = []


def run(*args):
    r = subprocess.run([TOOL, *args], capture_output=True, text=True)
    return r.returncode, r.stdout


def expect(what, got, want):
    if got != want:
        failures.append('%s: got %r, want %r' % (what, got, want))


def fields(text):
    out = {}
    for line in text.splitlines():
        key, _, value = line.partition(': ')
        out[key] = value
    return out


for name, args, want in [
    ('Strings_C4', [], '60 C4'), ('Strings-eb3', [], '51 D#3'), ('Choir h2', [], '47 B2'),
    ('Choir C3 take2', [], '48 C3'), ('Choir C3 take2', ['--pattern', ''], 'none'),
    ('Piano_C4U', [], '60 C4'), ('Flute 72', ['--rule', '1'], '72 C5'), ('Flute', ['--rule', '1'], 'none'),
    ('Flute 99999999999', ['--rule', '1'], 'none'), ('Low_C0', [], 'none'),
]:
    code, out = run('notename', name, *args)
    expect('notename %s %s' % (name, args), (code, out.strip()), (0, want))

expect('pitch usage', run('pitch')[0], 2)
expect('split unreadable', run('split', '/nonexistent.wav')[0], 1)

if shutil.which('sox') is None:
    sys.exit(77 if not failures else 1)

with tempfile.TemporaryDirectory() as d:
    low = d + '/low.wav'
    subprocess.run(['sox', '-n', '-r', '11025', '-b', '16', low, 'synth', '1.5', 'sine', '440', 'gain', '-3'],
                   check=True)
    code, out = run('pitch', low)
    f = fields(out)
    expect('pitch 11025 Hz exit', code, 0)
    expect('pitch 11025 Hz key', f.get('key'), '69 A4')
    code, out = run('pitch', low, '0', '16537', '--divisor', '2')
    expect('pitch range exit', code, 0)

    take = d + '/take.wav'
    subprocess.run(['sox', '-D', '-n', '-r', '44100', '-b', '16', take, 'synth', '0.5', 'sine', '440',
                    'pad', '0.5', '1', 'repeat', '2'], check=True)
    code, out = run('split', take)
    f = fields(out)
    expect('split exit', code, 0)
    expect('split count', f.get('segments'), '3')
    code, out = run('split', take, '--threshold', '-60')
    expect('split fixed threshold', fields(out).get('threshold'), '-60.0000')

for line in failures:
    print(line)
sys.exit(1 if failures else 0)
