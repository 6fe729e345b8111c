#!/usr/bin/env bash
# Parameter access against an inline bit loop over the same fields, and reading,
# checking and writing program files against cp -r of the same folder.
set -euo pipefail
"$VASK_BENCH_BIN/programs/bench_programs"
