#!/usr/bin/env python3
"""`vask-tool program convert-files` from outside: programs made by the tool, converted
through the front end with the summary answered on the command line, the printed boxes,
outputs and the written report checked."""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
import zipfile


def run(tool, *args):
    return subprocess.run([tool, *args], capture_output=True, text=True)


def fields(stdout, key):
    return [line[len(key) + 1:] for line in stdout.splitlines() if line.startswith(key + "=")]


def main():
    tool = sys.argv[1]
    failures = []

    def check(ok, what):
        if not ok:
            failures.append(what)

    with tempfile.TemporaryDirectory() as d:
        sources = [os.path.join(d, n) for n in ("One.vm5p", "Two.vm5p", "Three.vu2p")]
        run(tool, "program", "new", "merko5", sources[0])
        run(tool, "program", "new", "merko5", sources[1])
        run(tool, "program", "new", "ulvar2", sources[2])
        out = os.path.join(d, "out.html")

        r = run(tool, "program", "convert-files", "--model", "57", "--summary", "view-log", "--report", out, *sources)
        check(r.returncode == 0, "view-log run fails: " + r.stderr)
        outputs = fields(r.stdout, "output")
        check([os.path.basename(p) for p in outputs] == ["One.vm6p", "Two.vm6p", "Three.vm6p"],
              "outputs: %r" % outputs)
        check(len({os.path.dirname(p) for p in outputs}) == 3, "each output has its own folder")
        check(fields(r.stdout, "caption") == ["Program Converter"], "caption: " + r.stdout)
        check(fields(r.stdout, "text") == ["Done!\\n\\n3 programs converted with minor issues.\\n\\nView log for details"],
              "text: " + r.stdout)
        check(fields(r.stdout, "buttons") == ["View Log|Ok|Cancel"], "buttons: " + r.stdout)
        opened = fields(r.stdout, "opened")
        check(len(opened) == 1 and opened[0].endswith("/Conversion-Report.html"), "opened: %r" % opened)
        # Temporary folders go when the run ends.
        check(not any(os.path.exists(p) for p in outputs + opened), "temporary files left behind")
        page = open(out, encoding="utf-8").read() if os.path.exists(out) else ""
        check("<title>Program Conversion Report</title>" in page, "report title")
        rows = re.findall(r"    <tr( class=\"hide\")?>\n      <t[dh]>([^<]*)</t[dh]>", page)
        check([name for _, name in rows] == ["Program", "One", "Two", "Three"], "report rows: %r" % rows)
        check(all(cls == "" for cls, _ in rows), "programs with remarks are never hidden")

        # "Ok": nothing opened, so no report to write; Cancel answers 6.
        os.remove(out)
        r = run(tool, "program", "convert-files", "--model", "57", "--summary", "ok", "--report", out, *sources)
        check(r.returncode == 1 and not os.path.exists(out), "ok run wrote a report")
        check(fields(r.stdout, "code") == ["1"], "ok code: " + r.stdout)
        r = run(tool, "program", "convert-files", "--model", "57", "--summary", "cancel", *sources)
        check(fields(r.stdout, "code") == ["6"] and r.returncode == 1, "cancel code: " + r.stdout)

        # The sound library the converter asked is still busy when the run ends (at once
        # without a home folder): its worker must be stopped before the exit hooks run.
        older = os.path.join(d, "Older.vt3f")
        run(tool, "program", "new", "tovin3", older)
        env = {k: v for k, v in os.environ.items() if k != "HOME"}
        for environment in (env, None, None, None):
            r = subprocess.run([tool, "program", "convert-files", "--model", "46", "--summary", "ok", older],
                               capture_output=True, text=True, env=environment)
            check(r.returncode == 0 and "Sanitizer" not in r.stderr and fields(r.stdout, "code") == ["1"],
                  "run ending with the library busy (%s home): %d %s" % ("no" if environment else "a", r.returncode,
                                                                        r.stderr[:2000]))

        # A refused version ends the run with its box; later files are left alone.
        newer = os.path.join(d, "Newer.vm5p")
        run(tool, "program", "new", "merko5", newer, "--version", "1.02")
        r = run(tool, "program", "convert-files", "--model", "57", sources[0], newer, sources[2])
        check(fields(r.stdout, "caption") == ["Conversion Error"], "error caption: " + r.stdout)
        check(fields(r.stdout, "text") == ["The program version is not supported"], "error text: " + r.stdout)
        check([os.path.basename(p) for p in fields(r.stdout, "output")] == ["One.vm6p"], "error outputs: " + r.stdout)
        check(fields(r.stdout, "code") == ["3"] and r.returncode == 1, "error code: " + r.stdout)

        for bad in (["--model", "57"], ["--model", "x", sources[0]], ["--summary", "maybe", "--model", "57", sources[0]]):
            r = run(tool, "program", "convert-files", *bad)
            check(r.returncode == 2 and "usage:" in r.stderr, "usage for %r" % bad)

        # A copying bundle from outside: the new bundle's entries and its meta document.
        src = os.path.join(d, "bundle-src")
        os.makedirs(os.path.join(src, "Program"))
        os.makedirs(os.path.join(src, "Samp Lib"))
        for name in ("A", "B"):
            run(tool, "program", "new", "merko5", os.path.join(src, "Program", name + ".vm5p"), "--version", "1.01")
        with open(os.path.join(src, "Samp Lib", "S.vsmp"), "wb") as f:
            f.write(b"sample")
        with open(os.path.join(src, "meta.xml"), "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n<bundle version="1" product="45" source="0">'
                    '<file name="Program/A.vm5p" depCnt="1" dep0="Samp Lib/S.vsmp"/>'
                    '<file name="Program/B.vm5p" depCnt="1" dep0="Samp Lib/S.vsmp"/></bundle>\n')
        bundle = os.path.join(d, "x.vm5pbundle")
        with zipfile.ZipFile(bundle, "w", zipfile.ZIP_STORED) as z:
            for root, _, files in os.walk(src):
                for n in files:
                    z.write(os.path.join(root, n), os.path.relpath(os.path.join(root, n), src))
        kept = os.path.join(d, "kept")
        os.makedirs(kept)
        r = run(tool, "bundle", "convert", "--model", "57", "--out", kept, bundle)
        check(r.returncode == 0 and fields(r.stdout, "code") == ["1"], "bundle convert: " + r.stdout + r.stderr)
        out = os.path.join(kept, "x.vm6pbundle")
        check(fields(r.stdout, "bundle") == [out], "bundle path: " + r.stdout)
        if os.path.exists(out):
            with zipfile.ZipFile(out) as z:
                names = sorted(z.namelist())
                meta = ET.fromstring(z.read("meta.xml"))
            check(names == sorted(["Program/A.vm6p", "Program/B.vm6p", "Samp Lib/S.vsmp", "conversion-report.html",
                                   "meta.xml"]), "bundle entries: %r" % names)
            check(meta.get("isConverted") == "1" and meta.get("conversionCount") == "2" and meta.get("product") == "57",
                  "bundle meta: %r" % meta.attrib)
            check([e.get("name") for e in meta.findall("file")] == ["Program/A.vm6p", "Program/B.vm6p"], "meta files")
        r = run(tool, "bundle", "convert", "--model", "46", bundle)
        check(r.returncode == 1 and fields(r.stdout, "code") == ["5"] and not fields(r.stdout, "bundle"),
              "no rule: " + r.stdout)

    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
