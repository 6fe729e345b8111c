#!/usr/bin/env bash
# Framing and checking a large and a small frame against zlib's crc32 over the same bytes.
set -euo pipefail
"$VASK_BENCH_BIN/port/bench_port"
