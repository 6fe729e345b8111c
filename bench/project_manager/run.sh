#!/usr/bin/env bash
# Budgets (no outside tool does the same work): undo push, the heap of 60 snapshots and
# the open of the largest project against 10 ms, 200 MB and 150 ms. The other lines are
# plain figures.
set -euo pipefail
bin="${VASK_BENCH_BIN:?}/project_manager/project_manager_bench"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
out=$("$bin" "$tmp" 9)
val() { echo "$out" | awk -v k="$1" '$1 == k {print $2}'; }
echo "$out" | grep -E '^(undo_fill_ms|diff_ms|clone_ms|stack_full)'
awk -v o="$(val open_ms)" -v u="$(val undo_push_ms)" -v m="$(val snapshots60_mb)" 'BEGIN {
  printf "budget: open largest project %.2f ms | aim 150 ms | ratio %.2fx\n", o, o / 150
  printf "budget: undo push %.3f ms | aim 10 ms | ratio %.2fx\n", u, u / 10
  printf "budget: 60 snapshots %.1f MB | aim 200 MB | ratio %.2fx\n", m, m / 200
}'
