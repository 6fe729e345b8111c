#!/usr/bin/env bash
# Planning the restore of a 10,000-file partition against an independent Python planner of
# the same rules over the same lists, in alternating rounds; every round's plans must agree.
set -euo pipefail
"$VASK_BENCH_BIN/restore_plan/bench_restore_plan"
