#!/usr/bin/env bash
# The window while idle and while it generates: the program's CPU and wake-ups over 10 s of
# idling against a bare wx frame; during Ctrl+G on 60 strokes x 45 s the longest gap between
# two 10 ms timer ticks on the GUI thread and the time from a key to its repaint (vask-harness
# app --timing); and the program's generate against `vask-tool codec generate` of the same
# project, whose file must come out byte for byte the same.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build="${VASK_BENCH_BIN:-build-bench/bench}/.."
xvfb-run -a -s "-screen 0 1920x1080x24" python3 "$here/window.py" \
  "$build/bench/startup/startup_bare_frame" "$build/src/main/vask-sample-editor" \
  "$build/tools/vask-harness/vask-harness" "${VASK_TOOL:-$build/tools/vask-tool/vask-tool}" \
  "$here/../../tests/e2e/close_window.py"
