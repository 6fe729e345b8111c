#!/usr/bin/env bash
# Builds only the libFuzzer targets with clang, AddressSanitizer and UBSan, and runs each
# for the given number of seconds (default 60) on a copy of its seeds. Crashes, leaks and
# hangs land in build-fuzz/findings/<target>/.
#
# usage: scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-$(nproc)}
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DVASK_FUZZ=ON -DVASK_TESTS=OFF >/dev/null
if [ $# -gt 0 ]; then
  cmake --build build-fuzz -j "$jobs" --target "$@"
else
  cmake --build build-fuzz -j "$jobs" --target fuzz_all
fi

export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
while read -r binary seeds; do
  [ -n "$binary" ] || continue
  name=$(basename "$binary")
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then
    continue
  fi
  # Absolute: a target may change the working folder (opening a project does).
  corpus=$PWD/build-fuzz/corpus/$name
  findings=$PWD/build-fuzz/findings/$name
  mkdir -p "$corpus" "$findings"
  echo "fuzz.sh: $name for $seconds s"
  # shellcheck disable=SC2086  # seed folders are separate arguments
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/" "$corpus" $seeds >"build-fuzz/$name.log" 2>&1 || {
    status=1
    echo "fuzz.sh: $name failed, see build-fuzz/$name.log and $findings/" >&2
  }
  tail -n 1 "build-fuzz/$name.log"
done < build-fuzz/fuzz-targets.txt
exit $status
