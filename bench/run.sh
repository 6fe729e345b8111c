#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each area's script, which times our code and
# the named peer tool on the same input in the same run and prints one line per comparison.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVASK_BENCH=ON -DVASK_TESTS=OFF -DVASK_WERROR=ON >/dev/null
cmake --build build-bench
export VASK_BENCH_BIN="$PWD/build-bench/bench"
export VASK_TOOL="$PWD/build-bench/tools/vask-tool/vask-tool"
for script in bench/*/run.sh; do
  [ -f "$script" ] || continue
  [ $# -gt 0 ] && [[ " $* " != *" $(basename "$(dirname "$script")") "* ]] && continue
  echo "== $(dirname "$script")"
  bash "$script"
done
