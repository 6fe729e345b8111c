#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs each area's script, which times our code and
# the named peer on the same input in alternating rounds, checks the output it timed and
# prints one line per comparison (median [spread], ratio, aim). Arguments name the areas to
# run; none runs all. An area whose check fails is reported and the run goes on to the
# next; the exit status is non-zero when any failed.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVASK_BENCH=ON -DVASK_TESTS=OFF -DVASK_WERROR=ON >/dev/null
cmake --build build-bench ${VASK_BENCH_JOBS:+-j "$VASK_BENCH_JOBS"}
export VASK_BENCH_BIN="$PWD/build-bench/bench"
export VASK_TOOL="$PWD/build-bench/tools/vask-tool/vask-tool"
failed=()
for script in bench/*/run.sh; do
  [ -f "$script" ] || continue
  area=$(basename "$(dirname "$script")")
  [ $# -gt 0 ] && [[ " $* " != *" $area "* ]] && continue
  echo "== $(dirname "$script")"
  if ! bash "$script"; then
    echo "== $area: FAILED (see the check above)"
    failed+=("$area")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed areas: ${failed[*]}"
  exit 1
fi
