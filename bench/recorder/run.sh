#!/usr/bin/env bash
# Recorder append path vs libsndfile, one recorder tick, one player callback during a switch.
set -euo pipefail
"$VASK_BENCH_BIN/recorder/recorder_bench" "${VASK_BENCH_TMP:-/tmp}"
