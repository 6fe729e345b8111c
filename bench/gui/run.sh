#!/usr/bin/env bash
# GUI benchmarks under a private X server: button paint and icon decoding.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/gui/gui_bench"
