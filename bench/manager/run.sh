#!/usr/bin/env bash
# Connecting to the simulated instrument with 10,000 files in its sample library, with the
# manager page's hidden panel and without it, under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/manager/bench_manager" "${1:-11}"
