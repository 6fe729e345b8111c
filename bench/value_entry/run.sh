#!/usr/bin/env bash
# Value-entry widget benchmarks under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/value_entry/value_entry_bench"
