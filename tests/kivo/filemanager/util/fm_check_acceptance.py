#!/usr/bin/env python3
"""Download checks on real files against models of the catalogue: a tone recorded with sox,
encoded by the codec, wrapped in containers by vask-tool, then checked with `vask-tool fm check`."""
import os
import shutil
import subprocess
import sys
import tempfile

tool = os.path.abspath(sys.argv[1])
TAIL = "Please use a file of correct type, and try again."


def run(*args, status=0):
    p = subprocess.run([tool, *args], capture_output=True, text=True)
    if p.returncode != status:
        print("FAIL:", args, p.returncode, p.stderr)
        sys.exit(1)
    return p.stdout


def check(model, partition, *files, bank=None, status=0):
    """Answers one (extensions, download, belongs) triple per file; a file that holds no
    instrument file fails the run (status 1)."""
    args = ["fm", "check"] + (["--bank", str(bank)] if bank is not None else []) + ["--model", str(model), partition]
    lines = run(*args, *files, status=status).splitlines()[1:]
    out = []
    for i in range(0, len(lines), 4):
        ext = lines[i + 1].split(": ", 1)[1].replace("\\n", "\n")
        code, _, text = lines[i + 2].split(": ", 1)[1].partition(" ")
        out.append((ext, int(code), text.replace("\\n", "\n"), lines[i + 3].split(": ", 1)[1]))
    return out


def expect(actual, wanted, what):
    if actual != wanted:
        print("FAIL:", what)
        print("  got:   ", repr(actual))
        print("  wanted:", repr(wanted))
        sys.exit(1)


def package(bank):
    """A piano package: type word 0x0450, second code 0x0440 and the bank byte."""
    body = bytearray(160)
    body[0:6] = b"OVSP\x04\x50"
    body[22:24] = b"\x04\x40"
    body[24] = bank
    for i in range(125, len(body)):
        body[i] = (i * 7) & 0xFF
    return bytes(body)


with tempfile.TemporaryDirectory() as tmp:
    os.chdir(tmp)
    if shutil.which("sox") is None:
        print("sox missing")
        sys.exit(1)
    subprocess.run(["sox", "-n", "-r", "44100", "-c", "1", "-b", "16", "tone.wav", "synth", "0.2", "sine", "440"],
                   check=True)
    run("codec", "encode", "--format", "4", "tone.wav", "tone4.raw")
    run("codec", "encode", "--format", "3", "tone.wav", "tone3.raw")
    run("file", "wrap", "--tag", "vsmp", "--version", "400", "--name", "Pad", "tone4.raw", "Pad.vsmp4")
    run("file", "wrap", "--tag", "vsmp", "--version", "300", "--name", "Old", "tone3.raw", "Old.vsmp4")
    run("file", "wrap", "--tag", "vsmp", "--version", "300", "--name", "Pad3", "tone3.raw", "Pad3.vsmp3")
    shutil.copy("tone4.raw", "Raw.vsmp4")
    for name, version, bank in (("Grand", 701, 2), ("Felt", 650, 2), ("Upright", 550, 0), ("Soft", 450, 2)):
        with open(name + ".pkg", "wb") as f:
            f.write(package(bank))
        run("file", "wrap", "--tag", "vpno", "--version", str(version), name + ".pkg", name + ".vpno")
    run("file", "wrap", "--tag", "vt4p", "--version", "100", "tone4.raw", "Song.vt4p")

    os_text = "The OS currently installed in your Vask Tovin 4 only supports "
    results = check(46, "Samp Lib", "Pad.vsmp4", "Old.vsmp4", "Raw.vsmp4", "Pad3.vsmp3", "Song.vt4p", status=1)
    expect(results[0][:3], ("ok", 0, ""), "a version 4 sample passes")
    expect(results[1][:3], ("ok", 9, "The file \"Old\" has version 3.00. " + os_text + "samples of version 4.x.\n\n"
                            "Please use a version 4.x file from the Vask Sample Library, and try again."),
           "a version 3 sample under the version 4 extension")
    expect(results[2][:3], ("ok", 7, "Unknown file stream type: 0"), "the encoded stream without a container")
    expect(results[3][0], "refused: File extension for \"Pad3\" (vsmp3) is not supported in this partition. "
           "Samp Lib partition supports files of type vsmp4.\n\nThe file you are trying to download belongs in the "
           "E2P FFS partition.\n\n" + TAIL, "the extension refusal names a partition that takes it")
    expect(results[4][1], 11, "a program is not a sample")
    expect(results[4][2].startswith("File type for \"Song.vt4p\" (vt4p) is not supported in this partition. "
                                    "Samp Lib partition supports files of type vsmp."), True, "the type refusal")

    results = check(46, "Piano", "Grand.vpno", "Felt.vpno", "Upright.vpno", "Soft.vpno", bank=2)
    expect(results[0][1:3], (9, "The file \"Grand\" has version 7.01. " + os_text + "pianos of version 6.x.\n\n"
                             "Please use a version 6.x file from the Vask Piano Library or check the Vask Keyboards "
                             "website for a version 7.x compatible OS update for your unit."),
           "a piano newer than every file spec")
    expect(results[1][:3], ("ok", 0, ""), "a piano in its own bank")
    expect(results[2][1:3], (18, "The file \"Upright\" can only be downloaded to bank \"Undefined\".\n\n"
                             "Please try again with the correct target bank."), "a piano bound to another bank")
    expect(results[3][1:3], (9, "The file \"Soft\" has version 4.50. " + os_text + "pianos of version 6.x.\n\n"
                             "Please use a version 6.x file from the Vask Piano Library, and try again."),
           "a piano older than every file spec")
    for bank in (-1, -2):
        expect(check(46, "Piano", "Upright.vpno", bank=bank)[0][1], 0, f"target bank {bank} binds nothing")

    results = check(46, "Program", "Song.vt4p", "Pad.vsmp4")
    expect(results[0][:3], ("ok", 0, ""), "a program in the program partition")
    expect(results[1][0], "refused: File extension for \"Pad\" (vsmp4) is not supported in this partition. "
           "Program partition supports files of type vt4p.\n\nThe file you are trying to download belongs in the "
           "E2P FFS partition.\n\n" + TAIL, "without the dependency flag no bundle extension is listed")
print("ok")
