#!/usr/bin/env bash
# Planning a bank download of 2,000 local sample files against a partition of 10,000 files,
# beside cksum of the same 2,000 files in the same run.
set -euo pipefail
"$VASK_BENCH_BIN/bank_plan/bench_bank_plan"
