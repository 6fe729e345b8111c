#!/usr/bin/env bash
# Undo cost per edit (Clone + Diff of the largest project) against its 10 ms budget,
# and SelectAll delivered to five views.
set -euo pipefail
bin="${VASK_BENCH_BIN:?}/project_edit/project_edit_bench"
out=$("$bin" 21)
echo "$out" | awk '
  /^clone_ms/ {c=$2} /^diff_ms/ {d=$2} /^clone_diff_ms/ {b=$2} /^select_all_5_views_ms/ {s=$2}
  END {
    printf "clone %.2f ms + diff %.2f ms = %.2f ms | budget 10 ms | ratio %.2fx\n", c, d, b, b / 10
    printf "select all, 5 views %.2f ms\n", s
  }'
