#!/bin/sh
# Runs the second start apply-to-all benchmark from a Release build tree (default build-bench).
build=${1:-build-bench}
exec "$build/bench/start_pages/bench_start_pages"
