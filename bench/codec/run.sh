#!/usr/bin/env bash
# Sample codec against flac -0 (fixed predictors) on the same PCM, in the same run.
# Our encoder keeps at most 14 bits, so flac codes exactly those: the PCM our codec keeps,
# with the dropped low bits zero (flac finds them wasted). No MD5 on flac's side; inputs
# come from sox -R, so every run compares the same signals. Ratios are ours / flac
# (below 1: we are faster or smaller).
# Every encoding is checked: our decoding and flac's give back, sample for sample, the PCM
# both coded (the 14-bit requantised input).
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
BIN="${VASK_BENCH_BIN:?}/codec/codec_bench"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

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

# The PCM both sides must give back: the requantised inputs, raw, in the order they are coded.
sox "$WORK/peer/long.wav" -t raw "$WORK/long.want"
strokes=$(ls "$WORK"/strokes/s*.wav)  # one order for ours, flac and the reference
for f in $strokes; do sox "$WORK/peer/$(basename "$f")" -t raw -; done >"$WORK/inst.want"
peerStrokes=$(for f in $strokes; do echo "$WORK/peer/$(basename "$f")"; done)
flacStrokes=$(for f in $strokes; do echo "$WORK/peer/$(basename "$f" .wav).flac"; done)
same() { bench_same_bytes "$1" "$2" || bench_fail "$3: the decoding differs from the coded PCM"; }
size_ratio() { printf '  size: ours %d bytes, flac %d bytes, ratio %.3f\n' "$1" "$2" "$(bench_calc 'a / b' "a=$1" "b=$2")"; }

echo "ratios: ours / flac -0 (below 1 is faster or smaller)"
ours() { bench_timed "$BIN" encode "$WORK/long.bin" "$WORK/long.wav"; }
peer() { bench_timed "${FLAC_ENC[@]}" -o "$WORK/long.flac" "$WORK/peer/long.wav"; }
bench_rounds ours peer
"$BIN" decode "$WORK/long.bin" "$WORK/long.raw"
"${FLAC_DEC[@]}" --force-raw-format --endian=little --sign=signed -o "$WORK/long.flac.raw" "$WORK/long.flac" 2>/dev/null
same "$WORK/long.raw" "$WORK/long.want" "ours, 60 s"
same "$WORK/long.flac.raw" "$WORK/long.want" "flac, 60 s"
echo "  check both encodings decode to the 14-bit input sample for sample: ok"
bench_line "encode 60 s stereo 14-bit" "flac -0" -
size_ratio "$(stat -c %s "$WORK/long.bin")" "$(stat -c %s "$WORK/long.flac")"

ours() { bench_timed "$BIN" decode "$WORK/long.bin" "$WORK/long.raw"; same "$WORK/long.raw" "$WORK/long.want" ours; }
peer() {
  bench_timed "${FLAC_DEC[@]}" --force-raw-format --endian=little --sign=signed -o "$WORK/long.flac.raw" "$WORK/long.flac"
  same "$WORK/long.flac.raw" "$WORK/long.want" flac
}
bench_rounds ours peer
echo "  check every timed decoding equals the 14-bit input: ok"
bench_line "decode 60 s stereo 14-bit" "flac -d" -

# shellcheck disable=SC2086
ours() { bench_timed "$BIN" encode "$WORK/inst.bin" $strokes; }
# shellcheck disable=SC2086
peer() { bench_timed "${FLAC_ENC[@]}" $peerStrokes; }
bench_rounds ours peer
"$BIN" decode "$WORK/inst.bin" "$WORK/inst.raw"
same "$WORK/inst.raw" "$WORK/inst.want" "ours, 64 strokes"
# shellcheck disable=SC2086
for f in $flacStrokes; do "${FLAC_DEC[@]}" --force-raw-format --endian=little --sign=signed -c "$f" 2>/dev/null; done >"$WORK/inst.flac.raw"
same "$WORK/inst.flac.raw" "$WORK/inst.want" "flac, 64 strokes"
echo "  check both encodings of the 64 strokes decode to the 14-bit inputs sample for sample: ok"
bench_line "encode 64 strokes x 5 s stereo" "flac -0" -
# shellcheck disable=SC2086
size_ratio "$(stat -c %s "$WORK/inst.bin")" "$(cat $flacStrokes | wc -c)"

ours() { bench_timed "$BIN" decode "$WORK/inst.bin" "$WORK/inst.raw"; same "$WORK/inst.raw" "$WORK/inst.want" ours; }
# shellcheck disable=SC2086
peer() { bench_timed "${FLAC_DEC[@]}" $flacStrokes; }
bench_rounds ours peer
echo "  check every timed decoding of the 64 strokes equals the 14-bit inputs: ok"
bench_line "decode 64 strokes x 5 s stereo" "flac -d" -

# Through the tool, as a person runs it: vask-tool codec encode/decode of the 60 s file
# against flac on the same requantised PCM.
ours() { bench_timed "$VASK_TOOL" codec encode --format 4 --stereo "$WORK/long.wav" "$WORK/tool.v4"; }
peer() { bench_timed "${FLAC_ENC[@]}" -o "$WORK/long.flac" "$WORK/peer/long.wav"; }
bench_rounds ours peer
"$VASK_TOOL" codec decode "$WORK/tool.v4" "$WORK/tool.wav" >/dev/null
sox "$WORK/tool.wav" -t raw "$WORK/tool.raw"
same "$WORK/tool.raw" "$WORK/long.want" "vask-tool codec encode"
echo "  check the tool's encoding decodes to the 14-bit input sample for sample: ok"
bench_line "vask-tool codec encode 60 s stereo" "flac -0" 1.0
ours() {
  bench_timed "$VASK_TOOL" codec decode "$WORK/tool.v4" "$WORK/tool.wav"
  sox "$WORK/tool.wav" -t raw "$WORK/tool.raw"
  same "$WORK/tool.raw" "$WORK/long.want" "vask-tool codec decode"
}
peer() { bench_timed "${FLAC_DEC[@]}" -o "$WORK/long.flac.wav" "$WORK/long.flac"; }
bench_rounds ours peer
echo "  check every timed decoding through the tool equals the 14-bit input: ok"
bench_line "vask-tool codec decode 60 s stereo" "flac -d" 1.0
# For information: what each process costs before it codes (start, the help text, exit).
ours() { bench_timed "$VASK_TOOL" --help; }
peer() { bench_timed flac --version; }
bench_rounds ours peer
bench_line "  for information: vask-tool start and exit" "flac" -
peer() { bench_timed "$VASK_BENCH_BIN/peers/peer_wx_start"; }
bench_rounds ours peer
bench_line "  for information: vask-tool start and exit" "wxBase start and exit" -

"$BIN" worst 5
