#!/usr/bin/env bash
# Decoding and converting the 64-stroke instrument of the encode benchmark (5 s stereo
# strokes): the decode jobs on every core against flac -d over the same strokes as FLAC
# files with one flac per core; the header peek of a 100 MB sample file against reading it
# and computing zlib's crc32 over it; the transcode f3B -> f4 against flac -d | flac -0 on
# the same PCM, one pipe per core.
set -euo pipefail
BIN="${VASK_BENCH_BIN:?}/codec_decode/codec_decode_bench"
JOBS="${VASK_BENCH_BIN:?}/codec_jobs/codec_jobs_bench"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
CORES=$(nproc)
mkdir -p "$WORK/wav" "$WORK/out" "$WORK/flac" "$WORK/re"
for i in $(seq 0 63); do
  sox -R -n -r 44100 -b 16 -c 2 "$WORK/wav/s$i.wav" synth 5 pluck $((40 + i)) pluck $((47 + i)) fade 0 5 2 2>/dev/null
done
"$JOBS" "$WORK/out" 0 "$WORK"/wav/s*.wav >/dev/null
F4="$WORK/out/Bench_Inst_Jobs.vsmp4"
# The f3B source of the transcode, made by the transcoder itself.
F3B=$("$BIN" transcode "$F4" 3B | awk '/^target/ {print $2}')
"$BIN" pad "$F4" 100 "$WORK/big.vsmp4"
for f in "$WORK"/wav/s*.wav; do flac -0 -s -f -o "$WORK/flac/$(basename "$f" .wav).flac" "$f"; done

time_of() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null 2>&1; t1=$(date +%s.%N); echo "$t1 - $t0" | bc -l; }
best() { local b=999; for _ in 1 2 3; do t=$(time_of "$@"); b=$(echo "if ($t < $b) $t else $b" | bc -l); done; echo "$b"; }
flac_decode() { ls "$WORK"/flac/*.flac | xargs -P "$CORES" -n 1 flac -d -s -f -c >/dev/null; }
flac_recode() {
  ls "$WORK"/flac/*.flac | xargs -P "$CORES" -I{} sh -c 'flac -d -s -c "$1" | flac -0 -s -f -o "$2/$(basename "$1")" -' _ {} "$WORK/re"
}
crc_read() { python3 -c 'import sys, zlib
c = 0
with open(sys.argv[1], "rb") as f:
    while b := f.read(1 << 20):
        c = zlib.crc32(b, c)
print(c)' "$WORK/big.vsmp4"; }

decode=$("$BIN" decode "$F4" | awk '/^decode/ {print $2}')
peek=$("$BIN" peek "$WORK/big.vsmp4" | awk '/^peek/ {print $2}')
transcode=999
for _ in 1 2 3; do
  rm -rf "$(dirname "$F3B")/vsmp4"
  t=$("$BIN" transcode "$F3B" 4 | awk '/^transcode/ {print $2}')
  transcode=$(echo "if ($t < $transcode) $t else $transcode" | bc -l)
done
flacd=$(best flac_decode)
crc=$(best crc_read)
recode=$(best flac_recode)
printf 'decode jobs, 64 strokes x 5 s stereo on %d cores: ours %.3f s  flac -d xargs -P %d %.3f s  ratio %.2f (aim <= 1.0)\n' \
  "$CORES" "$decode" "$CORES" "$flacd" "$(echo "$decode / $flacd" | bc -l)"
printf 'peek of a 100 MB sample file: ours %.3f s  read + zlib crc32 %.3f s  ratio %.2f (aim <= 1.2)\n' \
  "$peek" "$crc" "$(echo "$peek / $crc" | bc -l)"
printf 'transcode f3B -> f4, 64 strokes: ours %.3f s  flac -d | flac -0 xargs -P %d %.3f s  ratio %.2f (aim <= 1.0)\n' \
  "$transcode" "$CORES" "$recode" "$(echo "$transcode / $recode" | bc -l)"
