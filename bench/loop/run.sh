#!/usr/bin/env bash
# The short-loop searches on a 5 s stroke against `sox take.wav -n trim T 0.2 stat` on the
# same window of the same file.
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sox -n -r 44100 -b 16 -c 2 "$dir/take.wav" synth 5 pluck 441 pluck 441 vol 0.5
"$VASK_BENCH_BIN/loop/bench_loop" "$dir/take.wav" 2.5
