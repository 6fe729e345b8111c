#!/usr/bin/env bash
# Sample codec against flac -0 (fixed predictors) on the same PCM, in the same run.
set -euo pipefail
BIN="${VASK_BENCH_BIN:?}/codec/codec_bench"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Best wall time of three runs of a command, in seconds.
best() {
  local best=""
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N)
    local d; d=$(echo "$t1 - $t0" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$d < $best" | bc -l)" = 1 ]; then best=$d; fi
  done
  echo "$best"
}

line() {  # name ours flac ourBytes flacBytes
  printf "%-34s ours %7.3f s  flac %7.3f s  time ratio %5.2fx" "$1" "$2" "$3" "$(echo "$2 / $3" | bc -l)"
  if [ -n "${4:-}" ]; then printf "  size ratio %5.3f" "$(echo "$4 / $5" | bc -l)"; fi
  printf "\n"
}

sox -n -r 35002 -b 16 -c 2 "$WORK/long.wav" synth 60 pluck 110 sine 220-880 tremolo 3 30 vol 0.8 2>/dev/null
mkdir -p "$WORK/strokes"
for i in $(seq 0 63); do
  sox -n -r 35002 -b 16 -c 2 "$WORK/strokes/s$i.wav" synth 5 pluck $((40 + i)) pluck $((47 + i)) fade 0 5 2 2>/dev/null
done

ours=$(best "$BIN" encode "$WORK/long.bin" "$WORK/long.wav")
theirs=$(best flac -0 --no-padding -s -f -o "$WORK/long.flac" "$WORK/long.wav")
line "encode 60 s stereo 16-bit" "$ours" "$theirs" "$(stat -c %s "$WORK/long.bin")" "$(stat -c %s "$WORK/long.flac")"

ours=$(best "$BIN" decode "$WORK/long.bin" "$WORK/long.raw")
theirs=$(best flac -d -s -f -o "$WORK/long.out.wav" "$WORK/long.flac")
line "decode 60 s stereo 16-bit" "$ours" "$theirs"

ours=$(best "$BIN" encode "$WORK/inst.bin" "$WORK"/strokes/s*.wav)
theirs=$(best flac -0 --no-padding -s -f "$WORK"/strokes/s*.wav)
flacBytes=$(cat "$WORK"/strokes/s*.flac | wc -c)
line "encode 64 strokes x 5 s stereo" "$ours" "$theirs" "$(stat -c %s "$WORK/inst.bin")" "$flacBytes"

ours=$(best "$BIN" decode "$WORK/inst.bin" "$WORK/inst.raw")
theirs=$(best flac -d -s -f "$WORK"/strokes/s*.flac)
line "decode 64 strokes x 5 s stereo" "$ours" "$theirs"

"$BIN" worst 5
