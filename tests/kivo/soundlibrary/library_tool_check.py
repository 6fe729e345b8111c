#!/usr/bin/env python3
"""Checks "vask-tool library index|get|resolve" against Python's http.server on 127.0.0.1."""
import functools
import http.server
import os
import socket
import subprocess
import sys
import tempfile
import threading

TOOL = sys.argv[1]
DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def run(*args, env=None):
    done = subprocess.run([TOOL, "library", *args], capture_output=True, text=True, env=env, timeout=60)
    return done.returncode, done.stdout


def main():
    with tempfile.TemporaryDirectory() as root:
        www = os.path.join(root, "www")
        os.makedirs(www)
        with open(os.path.join(DATA, "index.xml"), "rb") as f:
            index = f.read()
        with open(os.path.join(www, "ostrel_sound_libraries.xml"), "wb") as f:
            f.write(index.replace(b'category="4,1"', b'category="4"'))
        body = bytes((i * 37 + 11) & 0xFF for i in range(123457))
        with open(os.path.join(www, "Grand Piano.vpno"), "wb") as f:
            f.write(body)
        handler = functools.partial(QuietHandler, directory=www)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        base = "http://127.0.0.1:%d/" % server.server_address[1]
        failures = []

        code, out = run("index", base + "ostrel_sound_libraries.xml")
        lines = out.splitlines()
        expected = [
            'lib "Pianos" type "piano"',
            '  bank "Grand" category 0x00020001',
            '    item "Bright Upright" version 5.3',
            "      file https://lib.test/pianos/Bright_Upright_5.3.vpno size 1536000",
            '  bank "Strings" category 0x00000003',
            'error Bad XML format. bank attribute \'category\' malformed. Expected format "x,y"',
        ]
        for line in expected:
            if line not in lines:
                failures.append("index: missing line %r" % line)
        if code != 0 or any("Brass" in l for l in lines):
            failures.append("index: the malformed bank must be skipped (exit %d)" % code)

        target = os.path.join(root, "out.vpno")
        code, out = run("get", base + "Grand Piano.vpno", target)
        if out.strip() != "result 0" or open(target, "rb").read() != body:
            failures.append("get: %r" % out)
        env = dict(os.environ, SOUND_LIBRARY_DOWNLOAD_LIMIT_KB="100000")
        code, out = run("get", base + "missing.vpno", os.path.join(root, "missing.vpno"), env=env)
        if out.strip() != "result 404" or os.path.exists(os.path.join(root, "missing.vpno.tmp")):
            failures.append("get 404: %r" % out)

        # An address without an index entry has the ceiling of unlisted bodies: 300 MiB
        # announced is refused on the headers, and nothing is left at the target.
        with open(os.path.join(www, "huge.vpno"), "wb") as f:
            f.truncate(300 << 20)
        target = os.path.join(root, "huge.vpno")
        done = subprocess.run([TOOL, "library", "get", base + "huge.vpno", target], capture_output=True, text=True,
                              timeout=60)
        if done.returncode == 0 or "larger than allowed" not in done.stderr or os.path.exists(target) \
                or sorted(os.listdir(root)) != ["out.vpno", "www"]:
            failures.append("get huge: exit %d %r %r" % (done.returncode, done.stderr, os.listdir(root)))

        # An index that cannot be had: a non-zero exit with the reason.
        with open(os.path.join(www, "huge.xml"), "wb") as f:
            f.truncate((64 << 20) + 1)
        closed = socket.socket()
        closed.bind(("127.0.0.1", 0))
        nobody = "http://127.0.0.1:%d/ostrel_sound_libraries.xml" % closed.getsockname()[1]
        closed.close()
        for url, reason in [(nobody, "Couldn't connect to server"),
                            (base + "absent.xml", "The server answered 404"),
                            (base + "huge.xml", "larger than allowed")]:
            done = subprocess.run([TOOL, "library", "index", url], capture_output=True, text=True, timeout=60)
            if done.returncode == 0 or reason not in done.stderr:
                failures.append("index %s: exit %d %r" % (url, done.returncode, done.stderr))

        index_path = os.path.join(DATA, "index.xml")
        for args, want in [(("12", "Strings_A"), 'code 0 name "Strings_A"'),
                           (("99", "Strings_A"), 'code 3 name "Strings_A"'),
                           (("12", "0x01234567"), 'code 1 name ""')]:
            code, out = run("resolve", index_path, *args)
            if out.strip() != want:
                failures.append("resolve %s: %r" % (" ".join(args), out))

        # Indexes that are not regular files of a sane size: refused at once, nothing left
        # in the temporary folder.
        hostile = os.path.join(root, "hostile")
        os.makedirs(hostile)
        sparse = os.path.join(hostile, "sparse.xml")
        with open(sparse, "wb") as f:
            f.truncate(4 << 30)
        fifo = os.path.join(hostile, "fifo.xml")
        os.mkfifo(fifo)
        scratch = os.path.join(root, "scratch")
        os.makedirs(scratch)
        env = dict(os.environ, TMPDIR=scratch)
        for path in (sparse, fifo, hostile, "/dev/zero", os.path.join(hostile, "absent.xml")):
            done = subprocess.run([TOOL, "library", "resolve", path, "12", "Strings_A"], capture_output=True,
                                  text=True, env=env, timeout=20)
            if done.returncode == 0 or "cannot read" not in done.stderr or os.listdir(scratch):
                failures.append("resolve %s: exit %d %r %r" % (path, done.returncode, done.stderr,
                                                              os.listdir(scratch)))
        code, out = run("resolve", index_path, "12", "Strings_A", env=env)
        if out.strip() != 'code 0 name "Strings_A"' or os.listdir(scratch):
            failures.append("resolve with TMPDIR: %r %r" % (out, os.listdir(scratch)))
        server.shutdown()
        for failure in failures:
            print(failure)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
