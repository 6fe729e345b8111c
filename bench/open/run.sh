#!/usr/bin/env bash
# The open of the largest project through the main frame (as a dropped or command-line
# file) against the project manager's own open of the same file, under a private X server,
# with a private HOME and the null audio backend.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$tmp/home" "$tmp/files" "$tmp/tmp"
# The files stay outside the program's temporary folder, as a user's project does.
TMPDIR=$tmp/tmp HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config XDG_DATA_HOME=$tmp/home/.local/share VASK_AUDIO_BACKEND=null \
  VASK_SOUND_LIBRARY_URL=http://127.0.0.1:1/ \
  timeout 300 xvfb-run -a -s "-screen 0 1920x1080x24" "$VASK_BENCH_BIN/open/open_bench" "$tmp/files" "${1:-9}"
