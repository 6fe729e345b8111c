#!/usr/bin/env bash
# Generating a 64-stroke instrument of 5 s stereo strokes through the editor's generation
# engine (`vask-tool generate`: the encode page's engine with the status line's state
# machine listening) against `vask-tool codec generate` of the same project, in alternating
# rounds. Both files must be byte-identical: the engine adds only progress and states.
set -euo pipefail
. "$(dirname "$0")/../lib.sh"
TOOL="${VASK_TOOL:?}"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/wav" "$WORK/ref"
files=()
for i in $(seq 0 63); do
  sox -R -n -r 44100 -b 16 -c 2 "$WORK/wav/s$i.wav" synth 5 pluck $((40 + i)) pluck $((47 + i)) fade 0 5 2 2>/dev/null
  files+=("$WORK/wav/s$i.wav")
done
"$TOOL" import "$WORK/Instrument.vsmpproj" --mode auto --start-key 24 "${files[@]}" >/dev/null 2>&1 || bench_fail "vask-tool import"

engine() { bench_timed "$TOOL" generate "$WORK/Instrument.vsmpproj"; }
codec() { bench_timed "$TOOL" codec generate "$WORK/Instrument.vsmpproj" --version-index 3 --out "$WORK/ref"; }
bench_rounds engine codec
bench_check "same bytes" bench_same_bytes "$WORK/Instrument.vsmp3" "$WORK/ref/Instrument.vsmp3"
bench_line "generate (64 x 5 s stereo)" "codec generate" 1.05
