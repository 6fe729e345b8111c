#!/usr/bin/env bash
# Budgets (no peer tool does this work): the undo cost per edit (Clone + Diff of the
# largest project) against 10 ms, and an instrument EQ change on the largest project with
# every stroke cached against 5 ms. SelectAll delivered to five views and the EQ change with
# the instrument band on (every cached stroke restarts) are plain figures.
# Each figure is the median [min..max] of 21 rounds; the programs check what they time.
set -euo pipefail
bin="${VASK_BENCH_BIN:?}/project_edit"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$("$bin/project_edit_bench" 21) || { echo "$out"; exit 1; }
echo "$out" | grep '^  check'
echo "$out" | awk '
  /^clone_ms/ {c=$2} /^diff_ms/ {d=$2} /^clone_diff_ms/ {b=$2; bl=$3; bh=$4} /^select_all_5_views_ms/ {s=$2; sl=$3; sh=$4}
  END {
    printf "budget: clone %.2f ms + diff %.2f ms = %.2f ms [%.2f..%.2f] | budget 10 ms | ratio %.2fx %s\n", c, d, b, bl, bh, b / 10, (b <= 10 ? "met" : "NOT met")
    printf "figure: select all, 5 views %.2f ms [%.2f..%.2f] (no budget, no peer)\n", s, sl, sh
  }'
out=$("$bin/instrument_edit_bench" "$tmp" 21) || { echo "$out"; exit 1; }
echo "$out" | grep '^  check'
echo "$out" | awk '
  /^strokes/ {n=$2} /^instrument_eq_edit_ms/ {e=$2; el=$3; eh=$4} /^instrument_eq_band_on_edit_ms/ {o=$2; ol=$3; oh=$4}
  END {
    printf "budget: instrument EQ edit, %d cached strokes re-read %.2f ms [%.2f..%.2f] | budget 5 ms | ratio %.2fx %s\n", n, e, el, eh, e / 5, (e <= 5 ? "met" : "NOT met")
    printf "figure: instrument EQ edit with the band on, %d cached strokes restarted %.2f ms [%.2f..%.2f] (no budget, no peer)\n", n, o, ol, oh
  }'
