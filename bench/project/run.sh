#!/usr/bin/env bash
# Reading and writing the largest project against a plain line split of the same file
# (peer lines, not budgets: the peers do less work than a parse).
set -euo pipefail
bin="${VASK_BENCH_BIN:?}/project/project_bench"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file="$tmp/largest.vsmpproj"
rounds=9
ours=$("$bin" "$file" "$rounds")
write_ms=$(echo "$ours" | awk '/^write_ms/ {print $2}')
read_ms=$(echo "$ours" | awk '/^read_ms/ {print $2}')
python3 - "$file" "$rounds" "$read_ms" "$write_ms" <<'PY'
import subprocess, sys, time
path, rounds, read_ms, write_ms = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4])
def median(f):
    t = []
    for _ in range(rounds):
        t0 = time.perf_counter(); f(); t.append((time.perf_counter() - t0) * 1000)
    return sorted(t)[len(t) // 2]
lines = open(path, encoding="utf-8").read().count("\n")
split_ms = median(lambda: open(path, encoding="utf-8").read().splitlines())
wc_ms = median(lambda: subprocess.run(["wc", "-l", path], stdout=subprocess.DEVNULL, check=True))
print("project file: %d lines" % lines)
print("peer: read  %.2f ms | python splitlines %.2f ms | ratio %.1fx" % (read_ms, split_ms, read_ms / split_ms))
print("peer: read  %.2f ms | wc -l %.2f ms | ratio %.1fx" % (read_ms, wc_ms, read_ms / wc_ms))
print("peer: write %.2f ms | python splitlines %.2f ms | ratio %.1fx" % (write_ms, split_ms, write_ms / split_ms))
PY
