#!/usr/bin/env bash
# Media-buffer load of a 5-minute stereo 24-bit WAV against libsndfile's sf_readf_float.
set -euo pipefail
"$VASK_BENCH_BIN/audiofiles/bench_audiofiles" "$@"
