#!/usr/bin/env bash
# The librarian's list rebuild (filters, search and slot layout over 10,000 files) against a
# copy and sort of the same files, and the selection-dependency update against a hash set.
set -euo pipefail
"$VASK_BENCH_BIN/librarian/bench_librarian"
