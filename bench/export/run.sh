#!/usr/bin/env bash
# The sound lists of 10,000 samples used by 2,000 programs of 8 dependencies, beside Python
# writing the same tables from the same data.
set -euo pipefail
"$VASK_BENCH_BIN/export/bench_export"
