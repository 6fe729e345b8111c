#!/bin/sh
# Substitute and the bank download from outside, with feature mask 72 on a stored
# simulated instrument: a substitute deletes the sample and sends the replacement into its
# place; a corrupt replacement is refused with nothing deleted; a folder replaces the bank
# after the question, and No to it leaves the bank alone; with mask 0 nothing is made.
set -eu
tool=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
if ! command -v sox >/dev/null 2>&1; then
    echo "sox missing: skipped"
    exit 77
fi
dir=$(cd "$(mktemp -d)" && pwd -P)
trap 'rm -rf "$dir"' EXIT
cd "$dir"

fail() {
    echo "FAIL: $*"
    echo "--- $out:"
    cat "$out"
    exit 1
}
has() { grep -qxF -- "$1" "$out" || fail "no line: $1"; }

sox -n -r 44100 -c 1 -b 16 tone.wav synth 0.2 sine 440
sox -n -r 44100 -c 1 -b 16 other.wav synth 0.3 sine 660
"$tool" codec encode --format 1 tone.wav tone.raw >/dev/null
"$tool" codec encode --format 1 other.wav other.raw >/dev/null
mkdir -p bank
for name in Bells Chimes Gong; do
    "$tool" file wrap --tag vsmp --version 8 --name $name tone.raw bank/$name.vsmp >/dev/null
done
"$tool" file wrap --tag vsmp --version 8 --name Organ other.raw Organ.vsmp >/dev/null
# The same sample with one byte of its content changed: its checksum no longer holds.
cp Organ.vsmp Broken.vsmp
size=$(wc -c <Broken.vsmp)
printf 'Z' | dd of=Broken.vsmp bs=1 seek=$((size - 10)) conv=notrunc 2>/dev/null

cat >one.txt <<S
download 2:0:3 bank/Bells.vsmp
substitute 2:0:3 Broken.vsmp
substitute 2:0:3 Organ.vsmp
S
out=one.out
# The refused substitute fails the run (exit 1), which goes on to its end.
status=0
"$tool" feature run --sim="$dir/store" --mask 72 one.txt >"$out" 2>one.err || status=$?
[ $status = 1 ] && grep -qx "feature run: failed lines: 2" one.err || fail "one.txt exited $status: $(cat one.err)"
grep -q '^box: Substitute Failed: Substitute failed: ' "$out" || fail "the corrupt replacement was not refused"
has "status: Substitute completed successfully."
grep -q '^  2:0:3 "Organ" [0-9]* bytes$' "$out" || fail "Organ is not at 2:0:3"
grep -q '"Bells"' "$out" && fail "Bells is still there"

cat >two.txt <<S
bankdl 2 bank --replace --confirm no
S
out=two.out
"$tool" feature run --sim="$dir/store" --mask 72 two.txt >"$out" 2>two.err || fail "two.txt exited $?: $(cat two.err)"
has 'box: Bank Download: This will replace all samples in the destination bank.\n\nDo you wish to continue?'
has "bank download -> Cancel"
grep -q '^partition 2 "Samp Lib": 1 files$' "$out" || fail "the bank changed after No"

cat >three.txt <<S
bankdl 2 bank --replace --confirm yes
S
out=three.out
"$tool" feature run --sim="$dir/store" --mask 72 three.txt >"$out" 2>three.err || fail "three.txt exited $?"
has "bank download: 3 samples; bank 0; replace; ok"
has "bank download -> Download 3 files"
grep -q '^partition 2 "Samp Lib": 3 files$' "$out" || fail "the bank does not hold the folder's three files"
grep -q '"Organ"' "$out" && fail "Organ was not replaced"

printf 'substitute 2:0:0 Organ.vsmp\nrelink 2:0:0\n' >zero.txt
out=zero.out
status=0
"$tool" feature run --sim="$dir/store" --mask 0 zero.txt >"$out" 2>zero.err || status=$?
[ $status = 1 ] && grep -qx "feature run: failed lines: 1, 2" zero.err || fail "zero.txt exited $status"
[ "$(grep -c '^answer 18$' "$out")" = 2 ] || fail "entry points without the feature"
has "substitute: needs bit 8 of the mask (--mask 8)"
has "relink: needs bit 8 of the mask (--mask 8)"
echo "feature replace: ok"
