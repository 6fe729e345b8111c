#!/usr/bin/env bash
# Generating a 64-stroke instrument of 5 s stereo strokes:
# - the encode jobs at 1, 2, 4 and 6 workers (in-process, alternating rounds; every run's
#   file the same bytes and decoding to the encoder's input) against flac -0 with as many
#   flac processes over the same strokes as 14-bit PCM (what our file decodes to), no MD5;
#   and the jobs' speed-up over one worker;
# - the render phase (serial) against sox resampling the same files one after another;
# - `vask-tool codec generate` of the whole project, as the program runs it, --jobs 3
#   against --jobs 1 (aim: at least 2.25x faster), with each one's peak memory; the output
#   byte-identical for every job count.
# Beside each speed-up, the figures a loaded machine distorts least: the workers' CPU time
# per stroke (their thread clocks) at one and at N workers, the wall time a stroke spends
# inside the coder, the page faults per stroke, the critical path (the last stroke's end on
# its worker to the report), the time until every worker has begun its first stroke and the
# speed-up those figures allow.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
BIN="${VASK_BENCH_BIN:?}/codec_jobs/codec_jobs_bench"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
WORKERS=(1 2 4 6)
mkdir -p "$WORK/wav" "$WORK/sox" "$WORK/out" "$WORK/peer"
for i in $(seq 0 63); do
  sox -R -n -r 44100 -b 16 -c 2 "$WORK/wav/s$i.wav" synth 5 pluck $((40 + i)) pluck $((47 + i)) fade 0 5 2 2>/dev/null
done

result=$(VASK_BENCH_PEER_DIR="$WORK/peer" "$BIN" "$WORK/out" "$(IFS=,; echo "${WORKERS[*]}")" "$WORK"/wav/s*.wav) ||
  bench_fail "codec_jobs_bench"
echo "$result" | grep '^  check'
render=$(echo "$result" | awk '/^render/ {print $2}')
stat_of() { echo "$result" | awk -v k="$1" -v n="$2" '$1 == k && $2 == n {print $3, $4, $5}'; }

# flac gets the decoded strokes: the same 14-bit PCM, and must give it back.
flac_all() {
  rm -f "$WORK"/peer/*.flac
  bench_timed sh -c "ls '$WORK'/peer/s*.wav | xargs -P $1 -n 8 flac -0 --no-padding --no-md5-sum -s -f"
}
flac_all 6 >/dev/null
for f in "$WORK"/peer/s*.wav; do
  sox "$f" -t raw "$WORK/want.raw"
  flac -d -s -f --force-raw-format --endian=little --sign=signed -o "$WORK/got.raw" "${f%.wav}.flac" 2>/dev/null
  bench_same_bytes "$WORK/want.raw" "$WORK/got.raw" || bench_fail "flac's coding of $(basename "$f") does not decode to it"
done
echo "  check flac's files decode to the same 14-bit PCM: ok"
read -r one _ <<<"$(stat_of jobs 1)"
strokes=$(echo "$result" | awk '/^strokes/ {print $2}')
for w in "${WORKERS[@]}"; do
  read -r med lo hi <<<"$(stat_of jobs "$w")"
  [ -n "$med" ] || bench_fail "no time for $w workers"
  peers=()
  for _ in $(seq "$BENCH_ROUNDS"); do peers+=("$(flac_all "$w")"); done
  read -r pmed plo phi <<<"$(bench_stats "${peers[@]}")"
  printf 'encode jobs, 64 strokes x 5 s stereo, %d workers: ours %.4f s [%.4f..%.4f]  flac -0 xargs -P %d %.4f s [%.4f..%.4f]  ratio %.2f  aim <= 1.0: %s\n' \
    "$w" "$med" "$lo" "$hi" "$w" "$pmed" "$plo" "$phi" "$(bench_calc 'a / b' "a=$med" "b=$pmed")" \
    "$(awk -v a="$med" -v b="$pmed" 'BEGIN { print (a <= b ? "met" : "NOT met") }')"
  if [ "$w" -gt 1 ]; then
    read -r smed _ <<<"$(stat_of strokejobs "$w")"
    read -r s1 _ <<<"$(stat_of strokejobs 1)"
    printf '  speed-up over one worker %.2fx [%.2f..%.2f]  aim >= %.2f: %s; stroke jobs alone (before the file write) %.2fx; file write after the last stroke %.1f ms [%.1f..%.1f]\n' \
      "$(bench_calc 'a / b' "a=$one" "b=$med")" "$(bench_calc 'a / b' "a=$one" "b=$hi")" \
      "$(bench_calc 'a / b' "a=$one" "b=$lo")" "$(bench_calc '0.75 * w' "w=$w")" \
      "$(awk -v a="$one" -v b="$med" -v w="$w" 'BEGIN { print (a / b >= 0.75 * w ? "met" : "NOT met") }')" \
      "$(bench_calc 'a / b' "a=$s1" "b=$smed")" $(stat_of tail "$w" | awk '{ printf "%.3f %.3f %.3f", $1 * 1000, $2 * 1000, $3 * 1000 }')
    read -r c1 _ <<<"$(stat_of cpu 1)"
    read -r cw clo chi <<<"$(stat_of cpu "$w")"
    read -r bw _ <<<"$(stat_of busy "$w")"
    read -r k1 _ <<<"$(stat_of critical 1)"
    read -r kw klo khi <<<"$(stat_of critical "$w")"
    read -r fw _ <<<"$(stat_of faults "$w")"
    read -r uw ulo uhi <<<"$(stat_of startup "$w")"
    printf '  CPU per stroke (workers'"'"' thread clocks) 1 worker %.3f ms, %d workers %.3f ms [%.3f..%.3f] = %.2fx; wall inside a stroke %.3f ms; page faults per stroke %.1f; critical path %.2f ms [%.2f..%.2f] (1 worker %.2f ms); all workers started after %.2f ms [%.2f..%.2f]; CPU-time speed-up %.2fx\n' \
      "$(bench_calc 'a * 1000' "a=$c1")" "$w" "$(bench_calc 'a * 1000' "a=$cw")" "$(bench_calc 'a * 1000' "a=$clo")" \
      "$(bench_calc 'a * 1000' "a=$chi")" "$(bench_calc 'a / b' "a=$cw" "b=$c1")" "$(bench_calc 'a * 1000' "a=$bw")" "$fw" \
      "$(bench_calc 'a * 1000' "a=$kw")" "$(bench_calc 'a * 1000' "a=$klo")" "$(bench_calc 'a * 1000' "a=$khi")" \
      "$(bench_calc 'a * 1000' "a=$k1")" "$(bench_calc 'a * 1000' "a=$uw")" "$(bench_calc 'a * 1000' "a=$ulo")" \
      "$(bench_calc 'a * 1000' "a=$uhi")" \
      "$(bench_calc '(n * a + k) / (n * b / w + j)' "n=$strokes" "a=$c1" "k=$k1" "b=$cw" "w=$w" "j=$kw")"
  fi
done

sox_all() {
  local t0 t1
  t0=$(date +%s%N)
  for f in "$WORK"/wav/s*.wav; do sox "$f" -r 35002 "$WORK/sox/$(basename "$f")" || bench_fail "sox $f"; done
  t1=$(date +%s%N)
  bench_calc '(b - a) / 1e9' "a=$t0" "b=$t1"
}
soxes=()
for _ in $(seq "$BENCH_ROUNDS"); do soxes+=("$(sox_all)"); done
read -r smed slo shi <<<"$(bench_stats "${soxes[@]}")"
printf 'render phase (serial, one run): ours %.4f s  sox -r 35002 %.4f s [%.4f..%.4f]  ratio %.2f  aim <= 1.5: %s\n' \
  "$render" "$smed" "$slo" "$shi" "$(bench_calc 'a / b' "a=$render" "b=$smed")" \
  "$(awk -v a="$render" -v b="$smed" 'BEGIN { print (a <= 1.5 * b ? "met" : "NOT met") }')"

# The whole command a musician waits for, from outside, with its peak memory.
VASK_BENCH_PROJECT="$WORK/inst.vsmpproj" "$BIN" "$WORK/out" 1 "$WORK"/wav/s*.wav || bench_fail "writing the project"
generate() {  # JOBS -> seconds; keeps the peak resident size in $WORK/rss-JOBS
  local out="$WORK/gen$1" log="$WORK/gen$1.log"
  rm -rf "$out"
  mkdir -p "$out"
  local t0 t1
  t0=$(date +%s%N)
  /usr/bin/time -f 'peak_kb %M' -o "$WORK/time$1" "$VASK_TOOL" codec generate "$WORK/inst.vsmpproj" --jobs "$1" \
    --out "$out" >"$log" 2>&1 || bench_fail "codec generate --jobs $1: $(tail -n 3 "$log")"
  t1=$(date +%s%N)
  grep -q '^result=0' "$log" || bench_fail "codec generate --jobs $1 did not succeed"
  awk '/^peak_kb/ {print $2}' "$WORK/time$1" >>"$WORK/rss-$1"
  bench_calc '(b - a) / 1e9' "a=$t0" "b=$t1"
}
gen1() { generate 1; }
gen3() { generate 3; }
bench_rounds gen3 gen1
for j in 2 4 6; do generate "$j" >/dev/null; done
ref=$(ls "$WORK"/gen1/*)
for j in 2 3 4 6; do
  bench_same_bytes "$ref" "$(ls "$WORK"/gen$j/*)" || bench_fail "codec generate --jobs $j wrote other bytes than --jobs 1"
done
echo "  check codec generate wrote the same bytes for --jobs 1, 2, 3, 4 and 6: ok"
raw=$(awk -F= '/^raw_bytes/ {print $2}' "$WORK/gen1.log")
[ -n "$raw" ] && [ "$raw" -gt 0 ] || bench_fail "codec generate reported no raw size"
bench_line "codec generate, 64 strokes x 5 s stereo 44.1 kHz: --jobs 3 against --jobs 1" "--jobs 1" 0.4444
read -r rmed rlo rhi <<<"$(bench_stats "${BENCH_RATIO[@]}")"
printf '  speed-up of --jobs 3 over --jobs 1: %.2fx [%.2f..%.2f]  aim >= 2.25x: %s\n' \
  "$(bench_calc '1 / r' "r=$rmed")" "$(bench_calc '1 / r' "r=$rhi")" "$(bench_calc '1 / r' "r=$rlo")" \
  "$(awk -v r="$rmed" 'BEGIN { print (1 / r >= 2.25 ? "met" : "NOT met") }')"
for j in 1 3; do
  read -r m lo hi <<<"$(bench_stats $(cat "$WORK/rss-$j"))"
  printf '  peak memory --jobs %d: %.1f MB [%.1f..%.1f] = %.2fx the raw PCM (%.1f MB)  aim <= 4x: %s\n' "$j" \
    "$(bench_calc 'k / 1024' "k=$m")" "$(bench_calc 'k / 1024' "k=$lo")" "$(bench_calc 'k / 1024' "k=$hi")" \
    "$(bench_calc 'k * 1024 / r' "k=$m" "r=$raw")" "$(bench_calc 'r / 1048576' "r=$raw")" \
    "$(awk -v k="$m" -v r="$raw" 'BEGIN { print (k * 1024 <= 4 * r ? "met" : "NOT met") }')"
done
