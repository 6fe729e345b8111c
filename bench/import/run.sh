#!/usr/bin/env bash
# Pitch estimates on 16384-frame windows against aubio and a reused FFTW plan; level
# segmentation of a 10-minute 24-bit stereo take against libsndfile (and sox's silence split,
# for information).
set -euo pipefail
"$VASK_BENCH_BIN/import/bench_pitch" "$@"
"$VASK_BENCH_BIN/import/bench_split" "$@"
