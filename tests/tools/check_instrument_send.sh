#!/bin/sh
# The instrument actions from outside: a sample file generated from a project is sent to a
# stored simulated instrument, selected there, and fetched back (the instrument keeps the
# container's payload: the bytes after its 44-byte header); a second send replaces the copy;
# a full sample memory offers the delete dialog, which the tool cancels. The category list
# has its 26 names.
set -eu
tool="$1"
command -v sox >/dev/null || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir -p "$dir/out" "$dir/store" "$dir/full"
sox -n -r 44100 -b 16 -c 1 "$dir/a.wav" synth 0.4 sine 440
"$tool" import "$dir/p.vsmpproj" --mode add "$dir/a.wav" >/dev/null 2>&1
"$tool" codec generate "$dir/p.vsmpproj" --version-index 3 --out "$dir/out" >/dev/null
"$tool" instrument send "$dir/out/p.vsmp3" --sim="$dir/store" >"$dir/first.log"
grep -qx "result 0 Success" "$dir/first.log"
grep -qx 'on the instrument: 4:0:0 "p" [0-9]* bytes' "$dir/first.log"
"$tool" device upload --partition 4 --bank 0 --location 0 "$dir/back.bin" --sim="$dir/store" >/dev/null 2>&1
tail -c +45 "$dir/out/p.vsmp3" | cmp - "$dir/back.bin"
# Again: the copy of the same name is deleted first, then the file goes to its place.
"$tool" instrument send "$dir/out/p.vsmp3" --sim="$dir/store" >"$dir/second.log"
grep -qx "completed 0 (step 1)" "$dir/second.log"
grep -qx "result 0 Success" "$dir/second.log"
[ "$(grep -c '^on the instrument:' "$dir/second.log")" = 1 ]
# A full memory: the dialog is cancelled.
if "$tool" instrument send "$dir/out/p.vsmp3" --sim="$dir/full" --fill-percent 100 >"$dir/full.log"; then
    exit 1
fi
grep -q "^delete dialog: partition 4, memory full, [0-9]* blocks required: Cancel$" "$dir/full.log"
grep -qx "result 2 Sample memory is full" "$dir/full.log"
grep -qx "answer 3" "$dir/full.log"
# The category list.
"$tool" instrument categories >"$dir/categories.txt"
[ "$(wc -l <"$dir/categories.txt")" = 26 ]
head -n 3 "$dir/categories.txt" | tr '\n' '|' | grep -qx "0 Strings Ensemble|1 Strings Solo|2 Brass Ensemble|"
tail -n 3 "$dir/categories.txt" | tr '\n' '|' | grep -qx "23 Misc|24 User|25 Undefined|"
echo "instrument send: ok"
