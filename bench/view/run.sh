#!/usr/bin/env bash
# The view's routing of a select-all on the largest project against the undo history and
# the stroke cache alone, and the mode switch, under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/view/view_bench" "${1:-21}"
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/view/view_record_bench" "${2:-11}"
