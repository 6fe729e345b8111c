#!/usr/bin/env bash
# Keyboard benchmarks under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/keyboard/keyboard_bench"
