#!/usr/bin/env bash
# The import page's run against the bare import list; the file list's sort against std::sort.
set -euo pipefail
"$VASK_BENCH_BIN/import_page/bench_import_page_run" "$@"
"$VASK_BENCH_BIN/import_page/bench_file_rows" "$@"
