#!/usr/bin/env bash
# The sound-library panel's Rebuild and RefreshRows under a private X server.
set -euo pipefail
xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/soundlibrary_panel/bench_soundlibrary_panel"
