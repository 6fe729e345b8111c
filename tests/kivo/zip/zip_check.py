#!/usr/bin/env python3
"""Zip archives, meta documents and reports of vask-tool, checked with Info-ZIP, Python's
zipfile and xml.etree, and xmllint, as a user's files would meet them: sample files made
by `vask-tool codec generate` packed, listed, unpacked and compared; archives written by
Python and `zip` that must (or must not) unpack; report pages opened through a stand-in
xdg-open first on PATH."""
import calendar
import filecmp
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET
import zipfile

tool, project = sys.argv[1], sys.argv[2]
os.environ["TZ"] = "UTC"
time.tzset()
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
        print("FAIL:", what)


def run(*args, stdin=None, env=None):
    p = subprocess.run([tool, *args], capture_output=True, input=stdin, env=env)
    return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")


def utc(h, m, s):
    return calendar.timegm((2020, 6, 15, h, m, s, 0, 0, 0))


def tree(root):
    out = []
    for base, dirs, files in os.walk(root):
        for name in dirs + files:
            out.append(os.path.relpath(os.path.join(base, name), root))
    return sorted(out)


with tempfile.TemporaryDirectory() as tmp:
    # Sample files as the program makes them.
    gen = os.path.join(tmp, "gen")
    os.makedirs(os.path.join(gen, "Media"))
    os.makedirs(os.path.join(gen, "out"))
    shutil.copy(project, os.path.join(gen, "p.vsmpproj"))
    import math
    import struct
    import wave
    w = wave.open(os.path.join(gen, "Media", "a.wav"), "wb")
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(44100)
    w.writeframes(b"".join(struct.pack("<h", int(8000 * math.sin(i * 0.05))) for i in range(60000)))
    w.close()
    rc, out, err = run("codec", "generate", os.path.join(gen, "p.vsmpproj"), "--out", os.path.join(gen, "out"))
    check(rc == 0, "codec generate: " + err)
    generated = [os.path.join(gen, "out", n) for n in sorted(os.listdir(os.path.join(gen, "out")))]
    check(len(generated) >= 1, "a sample file was generated")

    src = os.path.join(tmp, "src")
    files = []
    layout = [("Samp Lib/even.vsmp3", utc(10, 20, 30), 0), ("Samp Lib/odd.vsmp3", utc(10, 20, 31), 0),
              ("Samp Lib/half.vsmp3", utc(10, 20, 30), 500000000), ("Samp Lib/Café ♪.vsmp3", utc(10, 20, 32), 0),
              ("Program/empty.bin", utc(10, 20, 34), 0)]
    for name, seconds, nanos in layout:
        path = os.path.join(src, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if name.endswith(".bin"):
            open(path, "wb").close()
        else:
            shutil.copy(generated[0], path)
        os.utime(path, ns=(seconds * 10**9 + nanos, seconds * 10**9 + nanos))
        files.append(path)
    archive = os.path.join(tmp, "a.zip")
    rc, out, err = run("zip", "create", archive, src, *files)
    check(rc == 0 and out.strip() == "ok", "zip create: %s %s" % (out, err))

    # Info-ZIP: stored entries in list order, no folder entries, a sound archive.
    p = subprocess.run(["unzip", "-Z", "-v", archive], capture_output=True)
    verbose = p.stdout.decode("utf-8", "replace")
    check(p.returncode == 0, "unzip -Z -v")
    check(verbose.count("compression method:                             none (stored)") == len(layout),
          "every entry stored")
    p = subprocess.run(["unzip", "-Z1", archive], capture_output=True)
    names = p.stdout.decode("utf-8", "replace").splitlines()
    check(names == [n for n, _, _ in layout], "entries in list order, no folders: %r" % names)
    p = subprocess.run(["unzip", "-t", archive], capture_output=True)
    check(p.returncode == 0, "unzip -t: " + p.stdout.decode("utf-8", "replace"))

    # Python: both extra fields, the language flag, the stored times.
    expected_flag = {"Samp Lib/even.vsmp3": b"0", "Samp Lib/odd.vsmp3": b"1", "Samp Lib/half.vsmp3": b"0",
                     "Samp Lib/Café ♪.vsmp3": b"0", "Program/empty.bin": b"0"}
    with zipfile.ZipFile(archive) as z:
        for info in z.infolist():
            check(info.extra == expected_flag[info.filename], "central extra of %s: %r" % (info.filename, info.extra))
            check(info.compress_type == zipfile.ZIP_STORED, "stored: " + info.filename)
            non_ascii = any(ord(c) > 127 for c in info.filename)
            check(bool(info.flag_bits & 0x800) == non_ascii, "language flag of " + info.filename)
    with open(archive, "rb") as f:
        raw = f.read()
    offset = 0
    while raw[offset:offset + 4] == b"PK\x03\x04":
        size, name_len, extra_len = struct.unpack("<I2H", raw[offset + 22:offset + 30])
        name = raw[offset + 30:offset + 30 + name_len].decode("utf-8")
        extra = raw[offset + 30 + name_len:offset + 30 + name_len + extra_len]
        check(extra == expected_flag[name], "local extra of %s: %r" % (name, extra))
        offset += 30 + name_len + extra_len + size
    rc, out, err = run("zip", "list", archive)
    check("Samp Lib/odd.vsmp3\t" in out and "10:20:30\t1\t1" in out, "zip list shows the field: " + out)

    # Unpacked by the tool: same bytes, times back to the second.
    dest = os.path.join(tmp, "dest")
    rc, out, err = run("zip", "extract", archive, dest)
    check(rc == 0, "zip extract: " + out + err)
    restored = {"Samp Lib/even.vsmp3": utc(10, 20, 30), "Samp Lib/odd.vsmp3": utc(10, 20, 31),
                "Samp Lib/half.vsmp3": utc(10, 20, 30), "Samp Lib/Café ♪.vsmp3": utc(10, 20, 32),
                "Program/empty.bin": utc(10, 20, 34)}
    for name, seconds in restored.items():
        a, b = os.path.join(src, name), os.path.join(dest, name)
        check(os.path.exists(b) and filecmp.cmp(a, b, shallow=False), "cmp " + name)
        check(os.path.exists(b) and int(os.stat(b).st_mtime) == seconds, "time of " + name)

    # Archives from elsewhere that unpack: deflated by zip -r, Windows-1252 names without the flag.
    deflated = os.path.join(tmp, "deflated.zip")
    subprocess.run(["zip", "-q", "-r", deflated, "."], cwd=src, check=True)
    dest2 = os.path.join(tmp, "dest2")
    rc, out, err = run("zip", "extract", deflated, dest2)
    check(rc == 0 and filecmp.cmp(files[0], os.path.join(dest2, "Samp Lib/even.vsmp3"), shallow=False),
          "zip -r archive unpacks")
    cp1252 = os.path.join(tmp, "cp1252.zip")
    name = "Café €".encode("cp1252")

    def raw_zip(entries):
        out, central = b"", b""
        import zlib
        for name, body, extra, attr, flags in entries:
            crc = zlib.crc32(body)
            off = len(out)
            out += struct.pack("<IHHHHHIIIHH", 0x04034b50, 10, flags, 0, 0, 0x50CF, crc, len(body), len(body),
                               len(name), len(extra)) + name + extra + body
            central += struct.pack("<IHHHHHHIIIHHHHHII", 0x02014b50, 0x0314, 10, flags, 0, 0, 0x50CF, crc, len(body),
                                   len(body), len(name), len(extra), 0, 0, 0, attr, off) + name + extra
        return out + central + struct.pack("<IHHHHIIH", 0x06054b50, 0, 0, len(entries), len(entries), len(central),
                                           len(out), 0)

    with open(cp1252, "wb") as f:
        f.write(raw_zip([(name, b"data", b"0", 0o100644 << 16, 0)]))
    dest3 = os.path.join(tmp, "dest3")
    rc, out, err = run("zip", "extract", cp1252, dest3)
    check(rc == 0 and os.path.exists(os.path.join(dest3, "Café €")), "Windows-1252 name: %s" % tree(dest3))

    # Archives that must not unpack: nothing written, the canary beside the destination kept.
    canary = os.path.join(tmp, "canary")
    with open(canary, "w") as f:
        f.write("canary")
    hostile = [b"../x", b"/etc/x", b"a/../../x", b"a\\..\\x", b"C:x", b".", b"a//b", b"a/\x07bell", b"../canary"]
    for bad in hostile:
        path = os.path.join(tmp, "bad.zip")
        with open(path, "wb") as f:
            f.write(raw_zip([(b"first.bin", b"f", b"0", 0o100644 << 16, 0), (bad, b"x", b"0", 0o100644 << 16, 0)]))
        out_dir = os.path.join(tmp, "bad_out")
        rc, out, err = run("zip", "extract", path, out_dir)
        check(rc == 1 and not os.path.exists(out_dir), "refused %r" % bad)
    # A refused name is said with what is wrong with it, shown whole.
    said = {b"d//a.txt": 'entry "d//a.txt" has an empty part',
            b"./././x": 'entry "./././x" has a "." part',
            b"a:b": 'entry "a:b" holds a colon',
            b"ok.txt\0.exe": 'entry "ok.txt\\x00.exe" holds a NUL character'}
    for bad, reason in said.items():
        path = os.path.join(tmp, "bad.zip")
        with open(path, "wb") as f:
            f.write(raw_zip([(bad, b"x", b"0", 0o100644 << 16, 0)]))
        rc, out, err = run("zip", "extract", path, os.path.join(tmp, "bad_out"))
        check(rc == 1 and reason in err, "reason for %r: %s" % (bad, err))
    # Found only while unpacking: a CRC error in the last entry takes back the ones before it,
    # and a file already there keeps its bytes.
    crc_out = os.path.join(tmp, "crc_out")
    os.makedirs(crc_out)
    with open(os.path.join(crc_out, "first.bin"), "w") as f:
        f.write("old")
    good = raw_zip([(b"first.bin", b"new", b"0", 0o100644 << 16, 0), (b"last.bin", b"last", b"0", 0o100644 << 16, 0)])
    # The last entry's data changed: its CRC no longer matches.
    data = good.index(b"last", good.index(b"last.bin0") + 9)
    damaged = good[:data] + b"LAST" + good[data + 4:]
    path = os.path.join(tmp, "crc.zip")
    with open(path, "wb") as f:
        f.write(damaged)
    rc, out, err = run("zip", "extract", path, crc_out)
    check(rc == 1 and 'the entry "last.bin" fails its CRC check' in err, "CRC error said: " + err)
    check(tree(crc_out) == ["first.bin"] and open(os.path.join(crc_out, "first.bin")).read() == "old",
          "CRC error leaves the target: %s" % tree(crc_out))
    # An end record counting none of the entries the directory holds.
    end = good.rindex(b"PK\x05\x06")
    path = os.path.join(tmp, "undercount.zip")
    with open(path, "wb") as f:
        f.write(good[:end + 8] + b"\0\0\0\0" + good[end + 12:])
    rc, out, err = run("zip", "extract", path, os.path.join(tmp, "bad_out"))
    check(rc == 1 and "end record counts 0 entries" in err and not os.path.exists(os.path.join(tmp, "bad_out")),
          "undercounting end record refused: " + out + err)
    os.symlink("/etc/passwd", os.path.join(tmp, "link"))
    linkzip = os.path.join(tmp, "link.zip")
    subprocess.run(["zip", "-q", "-y", linkzip, "link"], cwd=tmp, check=True)
    rc, out, err = run("zip", "extract", linkzip, os.path.join(tmp, "bad_out"))
    check(rc == 1 and not os.path.exists(os.path.join(tmp, "bad_out")), "symbolic link entry refused")
    with open(canary) as f:
        check(f.read() == "canary", "canary untouched")

    # Backup meta document: xmllint-valid, attributes in index order, read back.
    meta = os.path.join(tmp, "meta.xml")
    rc, out, err = run("meta", "backup", "new", meta, "1", "44", "312", "1187", "3", "436", "1616")
    check(rc == 0, "meta backup new " + err)
    check(subprocess.run(["xmllint", "--noout", meta]).returncode == 0, "xmllint meta.xml")
    root = ET.parse(meta).getroot()
    check(root.tag == "backup" and list(root.attrib.items()) == [
        ("file_version", "1"), ("backup_format_version", "1"), ("product_id", "44"), ("product_version", "312"),
        ("product_build", "1187"), ("product_content_version", "3"), ("manager_version", "436"),
        ("manager_build", "1616")], "backup attributes: %r" % root.attrib)
    rc, out, err = run("meta", "backup", "read", meta)
    check(rc == 0 and "product_version: 312" in out, "meta backup read: " + out)

    bundle = os.path.join(tmp, "bundle.xml")
    with open(bundle, "w") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<bundle version="1" product="35" source="2">\n'
                '  <file name="Program/A.vt4p" depCnt="1" dep0="Program/B.vt4p"/>\n'
                '  <file name="Program/B.vt4p" depCnt="1" dep0="Samp Lib/C.vsmp3"/>\n</bundle>\n')
    rc, out, err = run("meta", "bundle", "read", bundle)
    check(rc == 0 and "entry: Program/B.vt4p: listed dependency" in out and
          "files with dependencies: Program/A.vt4p Program/B.vt4p Samp Lib/C.vsmp3" in out and
          "dependencies only: Samp Lib/C.vsmp3 Program/B.vt4p" in out, "meta bundle read: " + out)

    # Reports: a page xmllint's HTML parser reads (only the logo's SVG tags are unknown to
    # it), opened through xdg-open with the path as one argument; a CSV in Windows-1252.
    bin_dir = os.path.join(tmp, "bin")
    os.makedirs(bin_dir)
    log = os.path.join(tmp, "opened.log")
    with open(os.path.join(bin_dir, "xdg-open"), "w") as f:
        f.write('#!/bin/sh\nfor a in "$@"; do printf "%%s|" "$a"; done > "%s"\n' % log)
    os.chmod(os.path.join(bin_dir, "xdg-open"), 0o755)
    env = dict(os.environ, PATH=bin_dir + ":" + os.environ["PATH"])
    page = os.path.join(tmp, "-my \"report\".html")
    rows = "Partition\tBank\nSamp Lib\tA & <b>\nGrand\ttwo\n".encode("utf-8")
    rc, out, err = run("report", "html", "--title", "Bundle <Contents>", "--open", page, stdin=rows, env=env)
    check(rc == 0, "report html " + err)
    p = subprocess.run(["xmllint", "--html", "--noout", page], capture_output=True)
    problems = [l for l in p.stderr.decode().splitlines() if "error" in l and "Tag svg" not in l
                and "Tag rect" not in l and "Tag path" not in l]
    check(p.returncode == 0 and not problems, "xmllint --html: %r" % problems)
    with open(page, encoding="utf-8") as f:
        html = f.read()
    check("<td>A &amp; &lt;b&gt;</td>" in html and "<title>Bundle &lt;Contents&gt;</title>" in html, "escaped page")
    with open(log) as f:
        check(f.read() == page + "|", "opened with the path as one argument")
    csv = os.path.join(tmp, "list.csv")
    rc, out, err = run("report", "csv", csv, stdin='Partition\tBank\nCafé\tsay "hi" ♪\n'.encode("utf-8"))
    with open(csv, "rb") as f:
        check(f.read() == b'"Partition";"Bank";\n"Caf\xe9";"say ""hi"" ?";\n', "csv bytes")

if failures:
    sys.exit(1)
print("all checks passed")
