#!/bin/sh
# Runs the "Apply Loop" benchmark from a Release build tree (default build-bench).
build=${1:-build-bench}
exec "$build/bench/loop_apply/bench_loop_apply"
