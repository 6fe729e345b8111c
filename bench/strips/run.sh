#!/usr/bin/env bash
# The zone map's paint under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/strips/bench_strips_map"
