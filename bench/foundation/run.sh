#!/usr/bin/env bash
# Folder walk and removal on a 100k-file tree against find and rm -rf, then the worker pool.
set -euo pipefail
bin="${VASK_BENCH_BIN:-build-bench/bench}/foundation/bench-foundation"
files="${VASK_BENCH_FILES:-100000}"
work=$(mktemp -d "${TMPDIR:-/tmp}/vask-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

"$bin" mktree "$work/a" "$files"
"$bin" mktree "$work/b" "$files"
find "$work/a" -type f >/dev/null  # warm the cache

t0=$(now); n_find=$(find "$work/a" -type f | wc -l); t_find=$(awk -v a="$t0" -v b="$(now)" 'BEGIN{print b-a}')
read -r t_add n_add < <("$bin" addfolder "$work/a")
echo "AddFolder on $n_add files: ours ${t_add} s, find -type f ($n_find files) ${t_find} s, ratio $(ratio "$t_add" "$t_find")"

t0=$(now); rm -rf "$work/b"; t_rm=$(awk -v a="$t0" -v b="$(now)" 'BEGIN{print b-a}')
t_remove=$("$bin" removefolder "$work/a")
echo "RemoveFolder on $files files: ours ${t_remove} s, rm -rf ${t_rm} s, ratio $(ratio "$t_remove" "$t_rm")"

"$bin" pool
