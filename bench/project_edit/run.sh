#!/usr/bin/env bash
# Budgets (no peer tool does this work): the undo cost per edit (Clone + Diff of the
# largest project) against 10 ms, and an instrument EQ change on the largest project with
# every stroke cached against 5 ms. SelectAll delivered to five views is a plain figure.
set -euo pipefail
bin="${VASK_BENCH_BIN:?}/project_edit"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$("$bin/project_edit_bench" 21)
echo "$out" | awk '
  /^clone_ms/ {c=$2} /^diff_ms/ {d=$2} /^clone_diff_ms/ {b=$2} /^select_all_5_views_ms/ {s=$2}
  END {
    printf "budget: clone %.2f ms + diff %.2f ms = %.2f ms | budget 10 ms | ratio %.2fx\n", c, d, b, b / 10
    printf "figure: select all, 5 views %.2f ms (no budget, no peer)\n", s
  }'
"$bin/instrument_edit_bench" "$tmp" 21 | awk '
  /^strokes/ {n=$2} /^instrument_eq_edit_ms/ {e=$2}
  END { printf "budget: instrument EQ edit, %d cached strokes re-read %.2f ms | budget 5 ms | ratio %.2fx\n", n, e, e / 5 }'
