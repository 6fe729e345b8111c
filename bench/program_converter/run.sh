#!/usr/bin/env bash
# The converter's front end over 500 programs against cp of the same files, the HTML
# conversion report against one buffered fwrite of the same bytes, a copying bundle against
# unzip and zip of the same tree, and a relinking bundle against a 5,000-file library index.
set -euo pipefail
"$VASK_BENCH_BIN/program_converter/bench_program_converter"
