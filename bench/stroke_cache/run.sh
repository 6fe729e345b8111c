#!/usr/bin/env bash
# Resident memory of the stroke cache over the largest project (1472 stereo strokes, one
# file each), only open and after rendering every stroke, against the rendered PCM (aim:
# 1.5x the PCM plus 100 MB). The program checks what it measures and fails the line if not.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
"${VASK_BENCH_BIN:?}/stroke_cache/stroke_cache_memory_bench" "$WORK" "${VASK_BENCH_STROKE_SECONDS:-0.5}" ||
  bench_fail "stroke_cache_memory_bench"
