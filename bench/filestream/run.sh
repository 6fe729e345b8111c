#!/usr/bin/env bash
# Opening and verifying containers against zlib's crc32 over the same bytes.
set -euo pipefail
"$VASK_BENCH_BIN/filestream/bench_filestream"
