#!/usr/bin/env bash
# Rendering benchmarks: resampler peers and the renderer step (render_bench), then a full
# 170 s stroke render through vask-tool against sox's rate effect at the quality whose alias
# rejection is nearest ours (both rejections printed). Every timed render is checked: not
# silent, the expected length, and byte for byte the reference render of the same stroke.
# VASK_BENCH_RENDER_WAV (default wavpcm) is sox's output type for the media: "wav" makes the
# 24-bit inputs extensible WAVs, which the reader refuses, and the line must then fail.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../lib.sh"
"$VASK_BENCH_BIN/render/render_bench"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fixture="$here/../../tests/project/data/v54.vsmpproj"
wavtype=${VASK_BENCH_RENDER_WAV:-wavpcm}

# RMS level (dB) of the steady middle second, or -200 for digital silence.
rms_db() {
  local db
  db=$(sox "$1" -n trim 0.5 1 stats 2>&1 | awk '/^RMS lev dB/ { print $4 }')
  [[ $db =~ ^-?[0-9.]+$ ]] && echo "$db" || echo -200
}
# Render of zone 60 of a project; fails the line when the media was not read.
render() {
  local out
  out=$("$VASK_TOOL" render "$1" 60 "$2" 2>&1) || bench_fail "vask-tool render $1: $out"
  [[ $out != *"not readable"* ]] || bench_fail "render: $out"
}
louder_than() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Alias rejection: a 20 kHz tone lies above the output Nyquist frequency (17501 Hz), so all
# that is left of it after conversion is alias; its level is compared with a 1 kHz tone's
# through the same conversion (both -6 dBFS with 50 ms fades, steady middle second, RMS).
# Ours renders a stroke with every equaliser, image and fade off; outputs are float.
level_of() {  # tone-frequency side -> RMS dB of the converted tone
  local q="$dir/q-$1-$2"
  mkdir -p "$q/Media"
  sox -R -D -n -t "$wavtype" -r 44100 -b 24 -c 2 "$q/Media/a.wav" synth 2 sine "$1" vol 0.5 fade 0.05 2 0.05
  case $2 in
    ours) python3 "$here/make_project.py" "$fixture" "$q/p.vsmpproj" 88200 flat
          render "$q/p.vsmpproj" "$q/out.wav" ;;
    *) sox -D "$q/Media/a.wav" -e floating-point -b 32 "$q/out.wav" rate "-$2" 35002 ;;
  esac
  rms_db "$q/out.wav"
}
rejection() {
  local pass
  pass=$(level_of 1000 "$1")
  # The pass tone (-9 dB RMS) must come through: a silent output would read as perfect rejection.
  louder_than "$pass" -12 || bench_fail "alias rejection ($1): the 1 kHz tone came out at $pass dB"
  bench_calc 'p - s' "p=$pass" "s=$(level_of 20000 "$1")"
}
rej_ours=$(rejection ours)
echo "  check alias rejection measured on a tone that comes through: ok (ours $(printf %.1f "$rej_ours") dB)"
best_q="" best_rej="" best_gap=""
for q in q l m h v; do
  r=$(rejection "$q")
  gap=$(bench_calc 'd < 0 ? -d : d' "d=$r - $rej_ours")
  printf '  sox rate -%s: alias rejection %.1f dB\n' "$q" "$r"
  if [ -z "$best_gap" ] || louder_than "$best_gap" "$gap"; then best_q=$q best_rej=$r best_gap=$gap; fi
done

mkdir -p "$dir/Media"
sox -R -n -t "$wavtype" -r 44100 -b 24 -c 2 "$dir/Media/a.wav" synth 170 sine 220 sine 331 vol 0.5
python3 "$here/make_project.py" "$fixture" "$dir/p.vsmpproj" 7497000
render "$dir/p.vsmpproj" "$dir/ref.wav"
frames=$(soxi -s "$dir/ref.wav" 2>/dev/null)
bench_check "render length ($frames frames, 170 s at 35002 Hz)" \
  awk -v n="$frames" 'BEGIN { exit !(n > 170 * 35002 - 1000 && n < 170 * 35002 + 1000) }'
level=$(rms_db "$dir/ref.wav")
bench_check "render not silent ($level dB RMS)" louder_than "$level" -40
ours() {
  rm -f "$dir/out.wav"
  bench_timed "$VASK_TOOL" render "$dir/p.vsmpproj" 60 "$dir/out.wav"
  bench_same_bytes "$dir/ref.wav" "$dir/out.wav" || bench_fail "the timed render differs from the reference render"
}
peer() {
  rm -f "$dir/sox.wav"
  bench_timed sox "$dir/Media/a.wav" -e floating-point -b 32 "$dir/sox.wav" rate "-$best_q" 35002
  [ "$(soxi -s "$dir/sox.wav")" -gt 0 ] || bench_fail "sox wrote no frames"
}
bench_rounds ours peer
echo "  check every timed render equals the reference render of the stroke byte for byte: ok"
bench_line "full stroke render 170 s (alias rejection $(printf %.1f "$rej_ours") dB)" \
  "sox rate -$best_q ($(printf %.1f "$best_rej") dB)" 1.5
# Peak memory of the render against the size of the stroke it wrote (float stereo).
/usr/bin/time -f 'peak_kb %M' -o "$dir/time" "$VASK_TOOL" render "$dir/p.vsmpproj" 60 "$dir/out.wav" >/dev/null ||
  bench_fail "render for the memory figure"
bench_same_bytes "$dir/ref.wav" "$dir/out.wav" || bench_fail "the measured render differs from the reference render"
peak=$(awk '/^peak_kb/ {print $2}' "$dir/time")
stroke=$(stat -c %s "$dir/ref.wav")
printf '  peak memory of the render %.1f MB = %.2fx the rendered stroke (%.1f MB)  aim <= 2.5x: %s\n' \
  "$(bench_calc 'k / 1024' "k=$peak")" "$(bench_calc 'k * 1024 / s' "k=$peak" "s=$stroke")" \
  "$(bench_calc 's / 1048576' "s=$stroke")" \
  "$(awk -v k="$peak" -v s="$stroke" 'BEGIN { print (k * 1024 <= 2.5 * s ? "met" : "NOT met") }')"
