#!/usr/bin/env bash
# Generating a 64-stroke instrument of 5 s stereo strokes: the encode jobs on every core
# against flac -0 over the same WAVs with one flac per core, the render phase (serial)
# against sox resampling the same files to 35002 Hz one after another, and the jobs'
# speed-up over a pool of one.
set -euo pipefail
BIN="${VASK_BENCH_BIN:?}/codec_jobs/codec_jobs_bench"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CORES=$(nproc)
mkdir -p "$WORK/wav" "$WORK/sox" "$WORK/out"
for i in $(seq 0 63); do
  sox -R -n -r 44100 -b 16 -c 2 "$WORK/wav/s$i.wav" synth 5 pluck $((40 + i)) pluck $((47 + i)) fade 0 5 2 2>/dev/null
done

time_of() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); echo "$t1 - $t0" | bc -l; }
best() { local b=999; for _ in 1 2 3; do t=$(time_of "$@"); b=$(echo "if ($t < $b) $t else $b" | bc -l); done; echo "$b"; }
flac_all() { ls "$WORK"/wav/s*.wav | xargs -P "$CORES" -n 1 flac -0 --no-padding -s -f; }
sox_all() { for f in "$WORK"/wav/s*.wav; do sox "$f" -r 35002 "$WORK/sox/$(basename "$f")"; done; }

result=$("$BIN" "$WORK/out" 0 "$WORK"/wav/s*.wav)
render=$(echo "$result" | awk '/^render/ {print $2}')
jobs=$(echo "$result" | awk '/^jobs / {print $2}')
jobs1=$(echo "$result" | awk '/^jobs1/ {print $2}')
sjobs=$(echo "$result" | awk '/^strokejobs / {print $2}')
sjobs1=$(echo "$result" | awk '/^strokejobs1/ {print $2}')
flac=$(best flac_all)
sox=$(best sox_all)
strokes=64
limit=$(( CORES < strokes ? CORES : strokes ))
printf 'encode jobs, 64 strokes x 5 s stereo on %d cores: ours %.3f s  flac -0 xargs -P %d %.3f s  ratio %.2f (aim <= 1.0)\n' \
  "$CORES" "$jobs" "$CORES" "$flac" "$(echo "$jobs / $flac" | bc -l)"
printf 'render phase (serial): ours %.3f s  sox -r 35002 %.3f s  ratio %.2f (aim <= 1.5)\n' \
  "$render" "$sox" "$(echo "$render / $sox" | bc -l)"
printf 'jobs speed-up over one worker: %.2fx  (1 worker %.3f s; aim >= %.1f)\n' \
  "$(echo "$jobs1 / $jobs" | bc -l)" "$jobs1" "$(echo "0.8 * $limit" | bc -l)"
printf '  stroke jobs alone (without the serial file write): %.2fx  (%.3f s on one worker, %.3f s on %d)\n' \
  "$(echo "$sjobs1 / $sjobs" | bc -l)" "$sjobs1" "$sjobs" "$CORES"
