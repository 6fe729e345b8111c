#!/usr/bin/env bash
# Rendering benchmarks: resampler peers and the renderer step (render_bench), then a full
# 170 s stroke render through vask-tool against sox resampling the same file.
set -euo pipefail
"$VASK_BENCH_BIN/render/render_bench"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/Media"
here=$(cd "$(dirname "$0")" && pwd)
sox -n -r 44100 -b 16 -c 2 "$dir/Media/a.wav" synth 170 sine 220 sine 331 vol 0.5
python3 "$here/make_project.py" "$here/../../tests/project/data/v54.vsmpproj" "$dir/p.vsmpproj" 7497000
time_of() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
best() { local b=999; for _ in 1 2 3; do t=$(time_of "$@"); b=$(echo "if ($t < $b) $t else $b" | bc); done; echo "$b"; }
ours=$(best "$VASK_TOOL" render "$dir/p.vsmpproj" 60 "$dir/out.wav")
peer=$(best sox "$dir/Media/a.wav" -r 35002 "$dir/sox.wav")
printf 'full stroke render 170 s (media, resample, all EQ, fades) %.3f s; sox -r 35002 %.3f s; ratio %.2f (aim <= 1.5)\n' \
  "$ours" "$peer" "$(echo "$ours / $peer" | bc -l)"
