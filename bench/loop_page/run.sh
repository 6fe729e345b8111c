#!/bin/sh
# Runs the loop page benchmark from a Release build tree (default build-bench) under Xvfb.
build=${1:-build-bench}
exec xvfb-run -a -s "-screen 0 1920x1080x24" "$build/bench/loop_page/bench_loop_page"
