#!/usr/bin/env bash
# Start-up to the mapped window of the program (null audio backend, no instrument) against a
# bare wx program mapping one 1024 x 720 frame; vask-harness app --sim to its screenshot.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="${VASK_BENCH_BIN:-build-bench/bench}/.."
xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$here/startup.py" \
  "$build/bench/startup/startup_bare_frame" "$build/src/main/vask-sample-editor" \
  "$build/tools/vask-harness/vask-harness" "$here/../../tests/e2e/close_window.py"
