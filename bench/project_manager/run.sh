#!/usr/bin/env bash
# Budgets (no outside tool does the same work): undo push on the full stack, the heap of 60
# snapshots, the open of the largest project and its save (which the program runs on its GUI
# thread, so against the longest block the window may take) against 1 ms, 200 MB, 150 ms and
# 50 ms; medians with the spread [least..largest] of the rounds. Every timed open is checked to
# keep every stroke and media file, every save to write the same project, and the pushes to
# fill the stack. Other lines are figures.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
bin="${VASK_BENCH_BIN:?}/project_manager/project_manager_bench"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$("$bin" "$tmp" 9) || bench_fail "project_manager_bench"
val() { echo "$out" | awk -v k="$1" -v n="${2:-2}" '$1 == k {print $n}'; }
want=$(val strokes_expected)
every_open_whole() {
  [ -n "$want" ] && [ "$(val opens_whole)" = "$(val opens)" ] && [ "$(val strokes_opened)" = "$want" ] &&
    [ "$(val media_opened)" = "$want" ]
}
bench_check "every open ($(val opens)) kept the largest project's $want strokes and media files, found beside it" \
  every_open_whole
bench_check "the undo pushes filled the stack" [ "$(val stack_full)" = 1 ]
bench_check "every save ($(val save_spread 4)) wrote the same project as the first" \
  [ "$(val saves_same)" = "$(val save_spread 4)" ]
echo "$out" | grep -E '^(undo_fill_ms|diff_ms|clone_ms)'
awk -v o="$(val open_ms)" -v olo="$(val open_spread 2)" -v ohi="$(val open_spread 3)" -v on="$(val open_spread 4)" \
  -v u="$(val undo_push_ms)" -v ulo="$(val undo_push_spread 2)" -v uhi="$(val undo_push_spread 3)" \
  -v un="$(val undo_push_spread 4)" -v m="$(val snapshots60_mb)" \
  -v s="$(val save_ms)" -v slo="$(val save_spread 2)" -v shi="$(val save_spread 3)" -v sn="$(val save_spread 4)" 'BEGIN {
  printf "budget: open largest project %.2f ms [%.2f..%.2f] (%d rounds) | aim 150 ms | ratio %.2fx %s\n", o, olo, ohi, on, o / 150, (o <= 150 ? "met" : "NOT met")
  printf "budget: save largest project %.2f ms [%.2f..%.2f] (%d rounds) | aim 50 ms | ratio %.2fx %s\n", s, slo, shi, sn, s / 50, (s <= 50 ? "met" : "NOT met")
  printf "budget: undo push on the full stack %.3f ms [%.3f..%.3f] (%d pushes) | aim 1 ms | ratio %.2fx %s\n", u, ulo, uhi, un, u / 1, (u <= 1 ? "met" : "NOT met")
  printf "budget: 60 snapshots %.1f MB | aim 200 MB | ratio %.2fx %s\n", m, m / 200, (m <= 200 ? "met" : "NOT met")
}'
