#!/usr/bin/env bash
# 64 MiB of 49110-byte blocks sent to the simulated instrument over the simulated USB bus
# (posted completions, each next read started on the GUI thread) and over the loopback port.
set -euo pipefail
"$VASK_BENCH_BIN/usb/bench_usb"
