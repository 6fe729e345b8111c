#!/usr/bin/env bash
# The converter's front end over 500 programs against cp of the same files, and the HTML
# conversion report against one buffered fwrite of the same bytes.
set -euo pipefail
"$VASK_BENCH_BIN/program_converter/bench_program_converter"
