#!/bin/sh
# The editor's generation engine from outside: a project over note-named recordings is
# generated alone (byte for byte what "codec generate" writes, the status ending "Saved"),
# then generated and sent to a stored simulated instrument (the status ending "Vask
# Synchronized", sync state 0, the file in the instrument's sample library).
set -eu
tool="$1"
command -v sox >/dev/null || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/ref" "$dir/store"
for note in C4 "F#4" A4; do
    sox -n -r 44100 -b 16 -c 2 "$dir/Piano $note.wav" synth 0.4 sine 440 vol 0.5
done
"$tool" import "$dir/piano.vsmpproj" --mode auto --root-from-name "$dir/Piano C4.wav" "$dir/Piano F#4.wav" \
    "$dir/Piano A4.wav" >/dev/null 2>&1
"$tool" generate "$dir/piano.vsmpproj" >"$dir/alone.log"
grep -qx 'state 2 "Buffering..." 0' "$dir/alone.log"
grep -qx 'state 3 "Generate completed." -1' "$dir/alone.log"
[ "$(tail -n 2 "$dir/alone.log" | head -n 1)" = 'status done "Saved" 100' ]
# The file takes the instrument's name, which the sample file also holds.
cp "$dir/piano.vsmpproj" "$dir/Instrument.vsmpproj"
"$tool" codec generate "$dir/Instrument.vsmpproj" --version-index 3 --out "$dir/ref" >/dev/null
cmp "$dir/Instrument.vsmp3" "$dir/ref/Instrument.vsmp3"
rm "$dir/Instrument.vsmp3"
"$tool" generate "$dir/piano.vsmpproj" --transfer --sim="$dir/store" >"$dir/sim.log"
grep -qx 'state 4 "Initiating file transfer..." 0' "$dir/sim.log"
grep -qx 'state 5 "Download completed successfully." 100' "$dir/sim.log"
[ "$(tail -n 3 "$dir/sim.log" | head -n 1)" = 'status done "Vask Synchronized" 100' ]
[ "$(tail -n 1 "$dir/sim.log")" = "sync 0" ]
"$tool" device ls --sim="$dir/store" | grep -q "^4	Samp Lib	.*	1	"
