#!/usr/bin/env bash
# 64 MiB sent to and fetched from the simulated instrument through the file-transfer client
# on the loopback port, against zlib's crc32 over the same bytes; then a 1000-file listing.
set -euo pipefail
"$VASK_BENCH_BIN/ftclient/bench_ftclient"
