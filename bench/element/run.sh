#!/usr/bin/env bash
# Audio element benchmarks (element_bench): interpolator vs SRC_SINC_FASTEST, fader mix.
set -euo pipefail
"$VASK_BENCH_BIN/element/element_bench"
