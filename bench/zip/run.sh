#!/usr/bin/env bash
# Zip packing and unpacking against Info-ZIP (zip -0 -r -q, unzip -q) on the same folders,
# with the peak memory; the HTML table writer against one buffered fwrite of the same bytes.
set -euo pipefail
"$VASK_BENCH_BIN/zip/bench_zip" "$@"
