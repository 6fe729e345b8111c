#!/usr/bin/env bash
# The file manager's download planning against the literal planner, sending 1 GiB to the
# simulated instrument against cp into tmpfs, and 10,000 Delete steps against direct calls
# to the fake client. Arguments name the measures to run (planning, delete, send); none runs all.
set -euo pipefail
"$VASK_BENCH_BIN/fm_manager/bench_fm_manager" "$@"
