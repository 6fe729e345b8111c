#!/usr/bin/env bash
# Recursive AddFolder at 10,000, 100,000 and 300,000 files against a C file lister (as
# find -type f, keeping every path), process against process in alternating rounds, each run checked to find
# every file, and the same rounds' walks timed in process; folder removal against rm -rf; then the worker pool.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
bin="${VASK_BENCH_BIN:-build-bench/bench}/foundation/bench-foundation"
count="${VASK_BENCH_BIN:-build-bench/bench}/peers/peer_count_files"
sizes=${VASK_BENCH_FILES:-10000 100000 300000}
work=$(mktemp -d "${TMPDIR:-/tmp}/vask-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT

for files in $sizes; do
  rm -rf "$work/a"
  "$bin" mktree "$work/a" "$files" || bench_fail "mktree $files"
  # Each run also appends the seconds its walk took in process (the first line is the warm-up's).
  : >"$work/in-ours"
  : >"$work/in-peer"
  ours() {
    local t0 t1 out
    t0=$(date +%s%N)
    out=$("$bin" addfolder "$work/a") || bench_fail "addfolder"
    t1=$(date +%s%N)
    [ "$(echo "$out" | awk '{print $2}')" = "$files" ] || bench_fail "AddFolder found $(echo "$out" | awk '{print $2}') of $files files"
    echo "$out" | awk '{print $1}' >>"$work/in-ours"
    bench_calc '(b - a) / 1e9' "a=$t0" "b=$t1"
  }
  peer() {
    local t0 t1 out
    t0=$(date +%s%N)
    out=$("$count" "$work/a") || bench_fail "peer_count_files"
    t1=$(date +%s%N)
    [ "$(echo "$out" | awk '{print $1}')" = "$files" ] || bench_fail "the file counter found $(echo "$out" | awk '{print $1}') of $files files"
    echo "$out" | awk '{print $2}' >>"$work/in-peer"
    bench_calc '(b - a) / 1e9' "a=$t0" "b=$t1"
  }
  bench_rounds ours peer
  echo "  check every AddFolder and every count found all $files files: ok"
  bench_line "AddFolder, $files files (process)" "C file lister" 1.3
  mapfile -t BENCH_OURS < <(tail -n +2 "$work/in-ours")
  mapfile -t BENCH_PEER < <(tail -n +2 "$work/in-peer")
  [ "${#BENCH_OURS[@]}" = "$BENCH_ROUNDS" ] && [ "${#BENCH_PEER[@]}" = "$BENCH_ROUNDS" ] ||
    bench_fail "in-process times of ${#BENCH_OURS[@]} and ${#BENCH_PEER[@]} of $BENCH_ROUNDS rounds"
  BENCH_RATIO=()
  for ((i = 0; i < BENCH_ROUNDS; ++i)); do
    BENCH_RATIO+=("$(bench_calc 'b > 0 ? a / b : 0' "a=${BENCH_OURS[i]}" "b=${BENCH_PEER[i]}")")
  done
  bench_line "AddFolder, $files files (in process, the same rounds)" "C file lister" 1.3
  finds=()
  for _ in $(seq "$BENCH_ROUNDS"); do finds+=("$(bench_timed find "$work/a" -type f)"); done
  mkdir -p "$work/empty"
  starts=() peerStarts=()
  for _ in $(seq "$BENCH_ROUNDS"); do
    starts+=("$(bench_timed "$bin" addfolder "$work/empty")")
    peerStarts+=("$(bench_timed "$count" "$work/empty")")
  done
  bench_values "  for information: find -type f" s "${finds[@]}"
  bench_values "  for information: our process on an empty folder" s "${starts[@]}"
  bench_values "  for information: the C file lister on an empty folder" s "${peerStarts[@]}"
done
# What our process costs before it walks, against one that only loads and initialises wxBase.
ours() { bench_timed "$bin" addfolder "$work/empty"; }
peer() { bench_timed "${VASK_BENCH_BIN:-build-bench/bench}/peers/peer_wx_start"; }
bench_rounds ours peer
bench_line "  for information: our process on an empty folder" "wxBase start and exit" -

files=100000
rm -rf "$work/a"
"$bin" mktree "$work/a" "$files"
"$bin" mktree "$work/b" "$files"
t0=$(date +%s%N); rm -rf "$work/b"; t1=$(date +%s%N)
t_rm=$(bench_calc '(b - a) / 1e9' "a=$t0" "b=$t1")
t_remove=$("$bin" removefolder "$work/a") || bench_fail "RemoveFolder failed"
bench_check "RemoveFolder removed the folder" [ ! -e "$work/a" ]
printf 'RemoveFolder on %d files (one run each): ours %.4f s  rm -rf %.4f s  ratio %.2f  no aim\n' "$files" "$t_remove" \
  "$t_rm" "$(bench_calc 'a / b' "a=$t_remove" "b=$t_rm")"

"$bin" pool
