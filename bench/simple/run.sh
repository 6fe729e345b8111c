#!/usr/bin/env bash
# A marker commit on a 60 s stereo 96 kHz stroke made by sox.
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
sox -n -r 96000 -b 16 -c 2 "$dir/take.wav" synth 60 sine 441 sine 441 vol 0.5
"$VASK_BENCH_BIN/simple/bench_simple" "$dir/take.wav"
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/simple/bench_simple_page"
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/simple/bench_simple_changes"
sox -n -r 44100 -b 16 -c 1 "$dir/note.wav" synth 1 sine 220 vol 0.5
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/simple/bench_simple_loop_copy" "$dir/note.wav"
