#!/usr/bin/env bash
# Decoding and converting the 64-stroke instrument of the encode benchmark (5 s stereo
# strokes), process against process, in alternating rounds:
# - `vask-tool codec decode-file` against flac -d over the same strokes as FLAC files of the
#   same 14-bit PCM (no MD5), one flac per core; both decodings checked sample for sample;
# - `vask-tool codec peek` of a 100 MB sample file against a C program reading it with
#   zlib's crc32; the peek must name the file's format;
# - the transcode f3B -> f4 against flac -d | flac -0 on the same PCM, one pipe per core;
#   the transcoded file must decode to the same PCM as its source, and flac's files too.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
BIN="${VASK_BENCH_BIN:?}/codec_decode/codec_decode_bench"
JOBS="${VASK_BENCH_BIN:?}/codec_jobs/codec_jobs_bench"
CRC="${VASK_BENCH_BIN:?}/peers/peer_crc32"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CORES=$(nproc)
mkdir -p "$WORK/wav" "$WORK/out" "$WORK/flac" "$WORK/re" "$WORK/pcm" "$WORK/dec" "$WORK/fdec"
for i in $(seq 0 63); do
  sox -R -n -r 44100 -b 16 -c 2 "$WORK/wav/s$i.wav" synth 5 pluck $((40 + i)) pluck $((47 + i)) fade 0 5 2 2>/dev/null
done
"$JOBS" "$WORK/out" 0 "$WORK"/wav/s*.wav >/dev/null || bench_fail "making the instrument"
F4="$WORK/out/Bench_Inst_Jobs.vsmp4"
# The f3B source of the transcode, made by the transcoder itself.
F3B=$("$BIN" transcode "$F4" 3B | awk '/^target/ {print $2}')
[ -f "$F3B" ] || bench_fail "no f3B source"
"$BIN" pad "$F4" 100 "$WORK/big.vsmp4"
# What flac is given: the 14-bit PCM our file decodes to.
"$VASK_TOOL" codec decode-file "$F4" "$WORK/pcm" >/dev/null || bench_fail "decode-file"
for f in "$WORK"/pcm/stroke-*.wav; do
  flac -0 --no-padding --no-md5-sum -s -f -o "$WORK/flac/$(basename "$f" .wav).flac" "$f" 2>/dev/null
done
[ "$(ls "$WORK"/flac | wc -l)" = 64 ] || bench_fail "64 strokes expected, $(ls "$WORK"/flac | wc -l) decoded"

# Every WAV in folder $1 holds the same samples as the one of that name in folder $2.
same_pcm() {
  local f
  for f in "$2"/*.wav; do
    cmp -s <(sox "$f" -t raw -) <(sox "$1/$(basename "$f")" -t raw -) || return 1
  done
}

ours() {
  rm -rf "$WORK/dec"
  bench_timed "$VASK_TOOL" codec decode-file "$F4" "$WORK/dec"
  same_pcm "$WORK/dec" "$WORK/pcm" || bench_fail "decode-file: the strokes differ from the first decoding"
}
peer() {
  rm -f "$WORK"/fdec/*
  bench_timed sh -c "cd '$WORK/flac' && ls | xargs -P $CORES -n 8 flac -d -s -f --output-prefix='$WORK/fdec/'"
  same_pcm "$WORK/fdec" "$WORK/pcm" || bench_fail "flac -d: the strokes differ from our decoding"
}
bench_rounds ours peer
echo "  check every decoding (ours and flac's) gives the same 14-bit PCM sample for sample: ok"
bench_line "decode 64 strokes x 5 s stereo on $CORES cores" "flac -d xargs -P $CORES" 1.0

format=$("$VASK_TOOL" codec peek "$WORK/big.vsmp4" | awk -F= '/^format=/ {print $2}')
bench_check "the peek names format 4 (got '$format')" [ "$format" = 4 ]
crc=$("$CRC" "$WORK/big.vsmp4")
bench_check "the peer read the whole file (crc32 $crc)" [ -n "$crc" ]
ours() { bench_timed "$VASK_TOOL" codec peek "$WORK/big.vsmp4"; }
peer() { bench_timed "$CRC" "$WORK/big.vsmp4"; }
bench_rounds ours peer
bench_line "peek of a 100 MB sample file (process)" "read + zlib crc32 (C)" 1.2

mkdir -p "$WORK/src3b"
"$VASK_TOOL" codec decode-file "$F3B" "$WORK/src3b" >/dev/null || bench_fail "decode-file of the f3B source"
transcoded=""
ours() {
  rm -rf "$(dirname "$F3B")/vsmp4"
  local t
  t=$(bench_timed "$BIN" transcode "$F3B" 4)
  transcoded=$(ls "$(dirname "$F3B")"/vsmp4/*)
  rm -rf "$WORK/tdec"
  "$VASK_TOOL" codec decode-file "$transcoded" "$WORK/tdec" >/dev/null || bench_fail "decode of the transcoded file"
  same_pcm "$WORK/tdec" "$WORK/src3b" || bench_fail "the transcoded file decodes to other PCM than its source"
  echo "$t"
}
peer() {
  rm -f "$WORK"/re/*
  bench_timed sh -c "ls '$WORK'/flac/*.flac | xargs -P $CORES -I{} sh -c 'flac -d -s -c \"\$1\" | flac -0 --no-md5-sum -s -f -o \"\$2/\$(basename \"\$1\")\" -' _ {} '$WORK/re'"
  for f in "$WORK"/flac/*.flac; do
    cmp -s <(flac -d -s -c --force-raw-format --endian=little --sign=signed "$f" 2>/dev/null) \
      <(flac -d -s -c --force-raw-format --endian=little --sign=signed "$WORK/re/$(basename "$f")" 2>/dev/null) ||
      bench_fail "flac's re-encoding of $(basename "$f") decodes to other PCM"
  done
}
bench_rounds ours peer
echo "  check every transcoded file (ours and flac's) decodes to its source's PCM sample for sample: ok"
bench_line "transcode f3B -> f4, 64 strokes" "flac -d | flac -0 xargs -P $CORES" 1.0
