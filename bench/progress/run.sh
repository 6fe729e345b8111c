#!/usr/bin/env bash
# SetProgress with yield against bare Yield(true), under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/progress/progress_bench"
