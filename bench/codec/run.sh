#!/usr/bin/env bash
# Sample codec against flac -0 (fixed predictors) on the same PCM, in the same run.
# Our encoder keeps at most 14 bits, so flac codes exactly those: the PCM our codec keeps,
# with the dropped low bits zero (flac finds them wasted). No MD5 on flac's side; inputs
# come from sox -R, so every run compares the same signals. Ratios are ours / flac
# (below 1: we are faster or smaller).
set -euo pipefail
BIN="${VASK_BENCH_BIN:?}/codec/codec_bench"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

# Best wall time of five runs of a command, in seconds (the machine may be shared).
best() {
  local best=""
  for _ in 1 2 3 4 5; do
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

FLAC_ENC=(flac -0 --no-padding --no-md5-sum -s -f)
FLAC_DEC=(flac -d --no-md5-sum -s -f)

sox -R -n -r 35002 -b 16 -c 2 "$WORK/long.wav" synth 60 pluck 110 sine 220-880 tremolo 3 30 vol 0.8 2>/dev/null
mkdir -p "$WORK/strokes" "$WORK/peer"
for i in $(seq 0 63); do
  sox -R -n -r 35002 -b 16 -c 2 "$WORK/strokes/s$i.wav" synth 5 pluck $((40 + i)) pluck $((47 + i)) fade 0 5 2 2>/dev/null
done
# What flac gets: the same PCM, requantised as our encoder does (not timed).
"$BIN" requantise "$WORK/long.wav" "$WORK/peer/long.wav" 2>/dev/null
for i in $(seq 0 63); do
  "$BIN" requantise "$WORK/strokes/s$i.wav" "$WORK/peer/s$i.wav" 2>/dev/null
done

echo "ratios: ours / flac -0 (below 1 is faster or smaller)"
ours=$(best "$BIN" encode "$WORK/long.bin" "$WORK/long.wav")
theirs=$(best "${FLAC_ENC[@]}" -o "$WORK/long.flac" "$WORK/peer/long.wav")
line "encode 60 s stereo 14-bit" "$ours" "$theirs" "$(stat -c %s "$WORK/long.bin")" "$(stat -c %s "$WORK/long.flac")"

ours=$(best "$BIN" decode "$WORK/long.bin" "$WORK/long.raw")
theirs=$(best "${FLAC_DEC[@]}" --force-raw-format --endian=little --sign=signed -o "$WORK/long.flac.raw" \
  "$WORK/long.flac")
line "decode 60 s stereo 14-bit" "$ours" "$theirs"
# Both sides must have coded the same PCM.
cmp -s "$WORK/long.raw" "$WORK/long.flac.raw" || echo "  (warning: the two decodings differ)"

ours=$(best "$BIN" encode "$WORK/inst.bin" "$WORK"/strokes/s*.wav)
theirs=$(best "${FLAC_ENC[@]}" "$WORK"/peer/s*.wav)
flacBytes=$(cat "$WORK"/peer/s*.flac | wc -c)
line "encode 64 strokes x 5 s stereo" "$ours" "$theirs" "$(stat -c %s "$WORK/inst.bin")" "$flacBytes"

ours=$(best "$BIN" decode "$WORK/inst.bin" "$WORK/inst.raw")
theirs=$(best "${FLAC_DEC[@]}" "$WORK"/peer/s*.flac)
line "decode 64 strokes x 5 s stereo" "$ours" "$theirs"

"$BIN" worst 5
