#!/usr/bin/env bash
# Curve computation over a 10-minute stereo 48 kHz WAV against libsndfile's sf_readf_float
# and a plain minimum and maximum loop.
set -euo pipefail
"$VASK_BENCH_BIN/graph/bench_graph_curve" "$@"
