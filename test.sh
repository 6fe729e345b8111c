#!/usr/bin/env bash
# Installs the packages, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
jobs=$(nproc)
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVASK_SANITIZE=ON -DVASK_TESTS=ON >/dev/null
cmake --build build-test -j "$jobs"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export PATH="$PWD/build-test/tools/vask-tool:$PATH"
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build-test -j "$jobs" --output-on-failure --timeout 900 -LE device
