#!/usr/bin/env bash
# Button-family benchmarks under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/buttons/buttons_bench"
