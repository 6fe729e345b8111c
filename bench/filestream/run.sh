#!/usr/bin/env bash
# Opening and verifying containers against memcpy of the same bytes (zlib's crc32 beside).
set -euo pipefail
"$VASK_BENCH_BIN/filestream/bench_filestream"
