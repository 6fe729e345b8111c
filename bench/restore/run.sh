#!/usr/bin/env bash
# 200 library files of 1 MB restored (downloaded from a local server, then sent to the
# simulated instrument) against curl fetching the same 200 addresses one after another.
set -euo pipefail
"$VASK_BENCH_BIN/restore/bench_restore"
