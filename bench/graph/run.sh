#!/usr/bin/env bash
# Curve computation over a 10-minute stereo 48 kHz WAV against libsndfile's sf_readf_float
# and a plain minimum and maximum loop; then the plot's paint under a private X server.
set -euo pipefail
"$VASK_BENCH_BIN/graph/bench_graph_curve" "$@"
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/graph/bench_graph_plot"
