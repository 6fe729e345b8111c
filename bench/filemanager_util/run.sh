#!/usr/bin/env bash
# The users of a file against the literal scan, and the comparison of 1,000 files against
# a zlib crc32 read loop.
set -euo pipefail
"$VASK_BENCH_BIN/filemanager_util/bench_filemanager_util"
