#!/usr/bin/env bash
# Program file conversion against cp -r of the same files, in a tmpfs folder.
set -euo pipefail
"$VASK_BENCH_BIN/program_conversion/bench_program_conversion"
