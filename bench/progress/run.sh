#!/usr/bin/env bash
# The progress object's yielding SetProgress against bare yields, under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/progress/progress_bench"
