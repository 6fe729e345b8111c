#!/usr/bin/env python3
"""vask-tool import end to end on notes that sox makes: a folder of named notes with the root
key from the name, the same notes as anonymous takes with pitch detection, and a take of
twelve notes cut by level (plain PCM WAV files: the reader refuses the extensible format). Each project is saved, read again, and a rendered zone sounds at
its note's frequency."""
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOOL = sys.argv[1]
failures = []
NAMES = ['C', 'C#', 'D', 'D#', 'E', 'F', 'F#', 'G', 'G#', 'A', 'A#', 'B']
# name, synth, rate, bits, channels
NOTES = [('C4', 'pluck', 44100, 16, 1), ('F#3', 'sine', 48000, 24, 2), ('A2', 'pluck', 96000, 16, 2),
         ('E5', 'sine', 44100, 24, 1), ('G3', 'pluck', 48000, 24, 1), ('D6', 'sine', 96000, 24, 2)]


def key_of(name):
    return NAMES.index(name[:-1]) + 12 * int(name[-1]) + 12


def sox(*args):
    subprocess.run(['sox', *args], check=True, capture_output=True)


def note(path, name, synth, rate, bits, channels, length=1.0):
    sox('-n', '-r', str(rate), '-b', str(bits), '-c', str(channels), '-t', 'wavpcm', path, 'synth', str(length), synth, name,
        'fade', '0', str(length), '0.2', 'pad', '0.1', '0.3', 'vol', '0.7')


def run(*args):
    r = subprocess.run([TOOL, *args], capture_output=True, text=True)
    return r.returncode, r.stdout, r.stderr


def strokes(out):
    return [int(m.group(1)) for m in re.finditer(r'^key (\d+) ', out, re.M)]


def expect(what, got, want):
    if got != want:
        failures.append('%s: got %r, want %r' % (what, got, want))


def check_saved(project, key, note_key):
    copy = project + '.copy.vsmpproj'
    code, _, err = run('project', 'roundtrip', project, copy)
    expect('roundtrip %s' % project, (code, err), (0, ''))
    code, out, _ = run('project', 'diff', project, copy)
    expect('diff %s' % project, code, 0)
    wav = project + '.render.wav'
    code, _, err = run('render', project, str(key), wav)
    expect('render %s %d' % (project, key), (code, err), (0, ''))
    code, out, _ = run('pitch', wav)
    got = re.search(r'^key: (\d+)', out, re.M)
    expect('rendered pitch of %d' % key, int(got.group(1)) if got else None, note_key)


def main():
    if shutil.which('sox') is None:
        return 77
    work = tempfile.mkdtemp()
    try:
        named = os.path.join(work, 'named')
        takes = os.path.join(work, 'takes')
        os.makedirs(named)
        os.makedirs(takes)
        for i, (name, synth, rate, bits, ch) in enumerate(NOTES):
            note(os.path.join(named, 'Piano %s.wav' % name), name, synth, rate, bits, ch)
            note(os.path.join(takes, 'take %d.wav' % (i + 1)), name, synth, rate, bits, ch)
        want = sorted(key_of(n[0]) for n in NOTES)

        p1 = os.path.join(work, 'named.vsmpproj')
        code, out, err = run('import', p1, '--mode', 'auto', '--root-from-name', '--folder', named)
        expect('named import', (code, out.splitlines()[0] if out else ''), (0, 'result 0 Success'))
        expect('named keys', sorted(strokes(out)), want)
        check_saved(p1, want[0], want[0])
        check_saved(p1, want[-1], want[-1])

        # The notes' sounds end before their loops (the tail carries the loop): no stop is
        # left before its loop's end, which the open would move and the first save write.
        p4 = os.path.join(work, 'multi.vsmpproj')
        code, out, err = run('import', p4, '--mode', 'multi', '--root-from-name', '--folder', named)
        expect('multi import', (code, out.splitlines()[0] if out else ''), (0, 'result 0 Success'))
        moved = 0
        for m in re.finditer(r'^key (\d+) .* stop ([\d.]+) end [\d.]+ loop ([\d.]+) ([\d.]+) ', out, re.M):
            stop, loop_end = float(m.group(2)), float(m.group(3)) + float(m.group(4))
            if stop < loop_end - 0.001:
                failures.append('multi key %s: stop %.3f before the loop end %.3f' % (m.group(1), stop, loop_end))
            moved += abs(stop - loop_end) <= 0.001
        expect('multi strokes whose stop is their loop end', moved > 0, True)

        p2 = os.path.join(work, 'takes.vsmpproj')
        code, out, err = run('import', p2, '--mode', 'auto', '--detect-pitch', '--folder', takes)
        expect('takes import', code, 0)
        expect('takes keys', sorted(strokes(out)), want)
        expect('takes warnings', re.findall(r'warn (\d)', out), ['0'] * len(NOTES))

        parts = []
        for i in range(12):
            part = os.path.join(work, 'part%02d.wav' % i)
            sox('-n', '-r', '48000', '-b', '24', '-c', '2', '-t', 'wavpcm', part, 'synth', '0.4', 'pluck', NAMES[i] + '4',
                'fade', '0', '0.4', '0.1', 'pad', '0', '0.5', 'vol', '0.6')
            parts.append(part)
        take = os.path.join(work, 'take.wav')
        sox(*parts, '-t', 'wavpcm', take)
        p3 = os.path.join(work, 'split.vsmpproj')
        code, out, err = run('import', p3, '--mode', 'split', '--start-key', '48', take)
        expect('split import', (code, out.splitlines()[0] if out else ''), (0, 'result 0 Success'))
        expect('split keys', sorted(strokes(out)), list(range(48, 60)))
        code, out, _ = run('import', p3, '--mode', 'add', take)
        expect('re-opened split', (code, strokes(out)), (0, []))
        check_saved(p3, 48, 60)  # the take's first note is C4
        check_saved(p3, 55, 67)
    finally:
        shutil.rmtree(work)
    for f in failures:
        print(f)
    return 1 if failures else 0


sys.exit(main())
