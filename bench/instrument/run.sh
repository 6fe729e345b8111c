#!/usr/bin/env bash
# Normalise over 1472 strokes (peaks from the stroke cache, gains written in one change
# scope) against reading the same 1472 peaks from the cache alone, in alternating rounds.
set -euo pipefail
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
"$VASK_BENCH_BIN/instrument/bench_instrument_normalize" "$dir" 21
