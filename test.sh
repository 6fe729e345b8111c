#!/usr/bin/env bash
# Installs the packages, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer (warnings are errors), runs the whole test suite and, beside it,
# builds and runs the threaded tests under ThreadSanitizer (scripts/tsan.sh), and prints how
# long each step took.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
# The test scripts run the system's interpreter that setup.sh installs, not a version
# manager's shim found earlier on the PATH (each shim start costs seconds of processor).
export PATH="/usr/bin:$PATH"
jobs=$(nproc)
start=$SECONDS
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVASK_SANITIZE=ON -DVASK_TESTS=ON \
  -DVASK_WERROR=ON >/dev/null
cmake --build build-test -j "$jobs"
build_time=$((SECONDS - start))
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# An undefined-behaviour trap is reported with its stack (the build traps instead of printing);
# the quarantine and the allocation stacks are the ones the test entries get (VASK_TEST_ASAN_OPTIONS
# in cmake/Vask.cmake).
export ASAN_OPTIONS="handle_sigill=1:quarantine_size_mb=64:malloc_context_size=8${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
export PATH="$PWD/build-test/tools/vask-tool:$PATH"
start=$SECONDS
# The thread checks (their build, then their run) go beside the test suite at the lowest
# priority: the suite leaves processors idle while its GUI tests and end-to-end groups wait on
# their X servers.
tsan_log=$(mktemp)
VASK_JOBS=$jobs nice -n 19 scripts/tsan.sh build-tsan >"$tsan_log" 2>&1 &
tsan_pid=$!
status=0
xvfb-run -a -s "-screen 0 1920x1080x24" \
  ctest --test-dir build-test -j "$jobs" --output-on-failure --timeout 900 -LE device || status=$?
test_time=$((SECONDS - start))
# The end-to-end sections' times, and what the script noted on the way (a close asked twice).
grep -hE '^(section [a-z_]+: |note: )' build-test/Testing/Temporary/LastTest.log | sed 's/^/end-to-end /' || true
echo "test.sh: build ${build_time} s, tests ${test_time} s (${jobs} jobs)"
start=$SECONDS
tsan_status=0
wait "$tsan_pid" || tsan_status=$?
cat "$tsan_log"
rm -f "$tsan_log"
tsan_time=$((SECONDS - start))
if [ "$tsan_status" -ne 0 ]; then
  echo "test.sh: ThreadSanitizer tests failed" >&2
  status=$tsan_status
fi
echo "test.sh: build ${build_time} s, tests ${test_time} s (thread checks beside them), thread checks ${tsan_time} s more (${jobs} jobs)"
exit $status
