#!/usr/bin/env bash
# Relinking one dependency of 1,000 programs inside one update on the file manager, beside
# 1,000 direct SetDependency calls on the same file manager.
set -euo pipefail
"$VASK_BENCH_BIN/relink/bench_relink"
