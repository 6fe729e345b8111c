#!/usr/bin/env bash
# A 64 MiB sample file sent to the simulated instrument over the simulated USB bus through
# the protocol manager with the real file manager, and through the file-transfer client
# alone over the same transport, in one run.
set -euo pipefail
"$VASK_BENCH_BIN/protocolmanager/bench_protocolmanager"
