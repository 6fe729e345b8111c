#!/usr/bin/env bash
# The suggested file list on 10,000 candidates used by 2,000 programs of 8 dependencies, 5 MB
# and 500 MB missing, beside the reference of its rules on the same data (which checks the picks).
set -euo pipefail
"$VASK_BENCH_BIN/autodelete/bench_autodelete"
