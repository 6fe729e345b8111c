#!/usr/bin/env bash
# Rendering benchmarks: resampler peers and the renderer step (render_bench), then a full
# 170 s stroke render through vask-tool against sox resampling the same file (its default
# rate and `rate -q`), each with the alias rejection it reaches. Ratios are ours / peer.
set -euo pipefail
"$VASK_BENCH_BIN/render/render_bench"

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
here=$(cd "$(dirname "$0")" && pwd)
fixture="$here/../../tests/project/data/v54.vsmpproj"

# Alias rejection: a 20 kHz tone lies above the output Nyquist frequency (17501 Hz), so all
# that is left of it after conversion is alias; its level is compared with a 1 kHz tone's
# through the same conversion (both -6 dBFS with 50 ms fades, steady middle second, RMS).
# Ours renders a stroke with every equaliser, image and fade off; outputs are float.
rms_db() { sox "$1" -n trim 0.5 1 stats 2>&1 | awk '/^RMS lev dB/ { print $4 }'; }
level_of() {  # tone-frequency side -> RMS dB of the converted tone
  local q="$dir/q-$1-$2"
  mkdir -p "$q/Media"
  sox -R -D -n -r 44100 -b 24 -c 2 "$q/Media/a.wav" synth 2 sine "$1" vol 0.5 fade 0.05 2 0.05
  case $2 in
    ours) python3 "$here/make_project.py" "$fixture" "$q/p.vsmpproj" 88200 flat
          "$VASK_TOOL" render "$q/p.vsmpproj" 60 "$q/out.wav" >/dev/null ;;
    sox) sox -D "$q/Media/a.wav" -e floating-point -b 32 -r 35002 "$q/out.wav" ;;
    soxq) sox -D "$q/Media/a.wav" -e floating-point -b 32 "$q/out.wav" rate -q 35002 ;;
  esac
  local db
  db=$(rms_db "$q/out.wav")
  [[ $db =~ ^-?[0-9.]+$ ]] || db=-200  # silence: below anything measurable
  echo "$db"
}
rejection() { echo "$(level_of 1000 "$1") - ($(level_of 20000 "$1"))" | bc -l; }
rej_ours=$(rejection ours)
rej_sox=$(rejection sox)
rej_soxq=$(rejection soxq)

mkdir -p "$dir/Media"
sox -R -n -r 44100 -b 16 -c 2 "$dir/Media/a.wav" synth 170 sine 220 sine 331 vol 0.5
python3 "$here/make_project.py" "$fixture" "$dir/p.vsmpproj" 7497000
time_of() { local t0 t1; t0=$(date +%s.%N); "$@" >/dev/null; t1=$(date +%s.%N); echo "$t1 - $t0" | bc; }
best() { local b=999; for _ in 1 2 3; do t=$(time_of "$@"); b=$(echo "if ($t < $b) $t else $b" | bc); done; echo "$b"; }
ours=$(best "$VASK_TOOL" render "$dir/p.vsmpproj" 60 "$dir/out.wav")
peer=$(best sox "$dir/Media/a.wav" -r 35002 "$dir/sox.wav")
peerq=$(best sox "$dir/Media/a.wav" "$dir/soxq.wav" rate -q 35002)
printf 'full stroke render 170 s (media, resample, all EQ, fades) %.3f s, alias rejection %.1f dB\n' \
  "$ours" "$rej_ours"
printf '  against sox -r 35002 (default rate)   %.3f s, alias rejection %.1f dB; ratio %.2f (aim <= 1.5)\n' \
  "$peer" "$rej_sox" "$(echo "$ours / $peer" | bc -l)"
printf '  against sox rate -q 35002 (quick)     %.3f s, alias rejection %.1f dB; ratio %.2f\n' \
  "$peerq" "$rej_soxq" "$(echo "$ours / $peerq" | bc -l)"
