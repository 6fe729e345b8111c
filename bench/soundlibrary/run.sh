#!/usr/bin/env bash
# A 100 MB download against curl -o from the same local server, and the index of 20,000
# files against Python's ElementTree.
set -euo pipefail
"$VASK_BENCH_BIN/soundlibrary/bench_soundlibrary"
