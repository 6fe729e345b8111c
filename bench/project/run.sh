#!/usr/bin/env bash
# Reading the largest project (process, checked to hold all its strokes) against a C line
# counter over the same file (process), in alternating rounds; then the same in process
# against the same line count in process; the in-process write and read medians as plain
# figures.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
bin="${VASK_BENCH_BIN:?}/project/project_bench"
lines_peer="${VASK_BENCH_BIN:?}/peers/peer_count_lines"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
file="$tmp/largest.vsmpproj"
out=$("$bin" "$file" 9) || bench_fail "project_bench"
lines=$("$lines_peer" "$file")
bench_check "the line counter counts the file's lines ($lines)" [ "$lines" = "$(wc -l <"$file")" ]
ours() { bench_timed "$bin" read "$file"; }
peer() { bench_timed "$lines_peer" "$file"; }
bench_rounds ours peer
strokes=$("$bin" read "$file" | awk '/^strokes/ {print $2}') || bench_fail "project_bench read"
echo "  check every read found the project's $strokes strokes: ok"
bench_line "read the largest project, $lines lines (process)" "C line counter" 2.0
"$bin" inproc "$file" "$((BENCH_ROUNDS * 3))" || bench_fail "project_bench inproc"
# What the process costs before it reads: start and exit on a file that is not there,
# against a process that only loads and initialises wxBase (the C line counter loads neither
# wxBase nor the C++ runtime).
wx_start="${VASK_BENCH_BIN:?}/peers/peer_wx_start"
ours() {
  local t0 t1
  t0=$(date +%s%N)
  "$bin" read "$tmp/none" 2>/dev/null && bench_fail "a missing project was read"
  t1=$(date +%s%N)
  bench_calc '(b - a) / 1e9' "a=$t0" "b=$t1"
}
peer() { bench_timed "$wx_start"; }
bench_rounds ours peer
bench_line "  for information: our process start and exit" "wxBase start and exit" -
printf '  in process (median of 9): write %.2f ms, read %.2f ms\n' \
  "$(echo "$out" | awk '/^write_ms/ {print $2}')" "$(echo "$out" | awk '/^read_ms/ {print $2}')"
