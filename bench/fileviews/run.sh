#!/usr/bin/env bash
# The instrument file list's fill and sorts against std::sort of the same keys, and the plain
# list's partition fill with and without the users check.
set -euo pipefail
"$VASK_BENCH_BIN/fileviews/bench_fileviews"
