#!/bin/sh
# The import page's run from outside: note-named recordings imported by name into a new
# project (one zone per note, the new media ids printed), generated and sent to a stored
# simulated instrument (the status ending "Vask Synchronized"); an add run afterwards brings
# in media files only and leaves every zone and sample as it was.
set -eu
tool="$1"
command -v sox >/dev/null || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/store"
for note in C4 "F#4" A4; do
    sox -n -r 44100 -b 16 -c 2 "$dir/Piano $note.wav" synth 0.4 sine 440 vol 0.5
done
sox -n -r 44100 -b 16 -c 1 "$dir/extra.wav" synth 0.3 sine 220
"$tool" import-run "$dir/piano.vsmpproj" --by-name "$dir/Piano F#4.wav" "$dir/Piano C4.wav" "$dir/Piano A4.wav" \
    >"$dir/byname.log"
grep -qx 'result 0 Assign completed successfully.' "$dir/byname.log"
grep -qx 'state 0' "$dir/byname.log"
grep -qx 'media 1 2 3' "$dir/byname.log"
grep -q "m_zones.size = 3" "$dir/piano.vsmpproj"
# The media paths are kept relative to the project's folder.
grep -q "Piano C4.wav" "$dir/piano.vsmpproj"
if grep -q "$dir/Piano C4.wav" "$dir/piano.vsmpproj"; then exit 1; fi
"$tool" generate "$dir/piano.vsmpproj" --transfer --sim="$dir/store" >"$dir/sim.log"
[ "$(tail -n 3 "$dir/sim.log" | head -n 1)" = 'status done "Vask Synchronized" 100' ]
cp "$dir/piano.vsmpproj" "$dir/before.vsmpproj"
"$tool" import-run "$dir/piano.vsmpproj" --add "$dir/extra.wav" >"$dir/add.log"
grep -qx 'result 0 Add completed successfully. Now assign the file(s) to the keyboard.' "$dir/add.log"
grep -qx 'media 4' "$dir/add.log"
"$tool" project diff "$dir/before.vsmpproj" "$dir/piano.vsmpproj" >"$dir/diff.log"
if grep -E "zone|stroke" "$dir/diff.log"; then exit 1; fi
grep -q "media" "$dir/diff.log"
# A file that is no audio: the failure's state.
echo "not audio" >"$dir/broken.wav"
if "$tool" import-run "$dir/piano.vsmpproj" --key 40 "$dir/broken.wav" >"$dir/broken.log"; then exit 1; fi
grep -q '^state 7 Import Failed: ' "$dir/broken.log"
