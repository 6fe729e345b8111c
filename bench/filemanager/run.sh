#!/usr/bin/env bash
# Local-file metadata and lazy CRCs against zlib's crc32, the cache index against Python's
# ElementTree, eviction against rm, and the folder renaming against the restart procedure.
set -euo pipefail
"$VASK_BENCH_BIN/filemanager/bench_filemanager"
