#!/bin/sh
# Backup and restore from outside: two sample files sent to a stored simulated instrument
# are backed up into an archive of stored entries with its meta document; a restore
# declined in the contents dialog leaves the instrument and the archive as they were; with
# feature mask 0 the entry points answer 18 and nothing is written.
set -eu
tool=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
for need in sox unzip; do
    if ! command -v $need >/dev/null 2>&1; then
        echo "$need missing: skipped"
        exit 77
    fi
done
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
# Format 1 content is version 8, what the default model's "Samp Lib" takes.
"$tool" codec encode --format 1 tone.wav tone.raw >/dev/null
"$tool" file wrap --tag vsmp --version 8 --name Bells tone.raw Bells.vsmp >/dev/null
"$tool" file wrap --tag vsmp --version 8 --name Chimes tone.raw Chimes.vsmp >/dev/null
"$tool" file wrap --tag vsmp --version 8 --name Gong tone.raw Gong.vsmp >/dev/null

# The model's backup extension, from the chooser's default name.
printf 'backup %s/none\n' "$dir" >probe.txt
out=probe.out
# A backup of an empty instrument fails the run (exit 1), which still goes to its end.
status=0
"$tool" feature run --sim --mask 2 probe.txt >"$out" 2>probe.err || status=$?
[ $status = 1 ] && grep -qx "feature run: failed lines: 1" probe.err || fail "probe exited $status"
has "> final"
ext=$(sed -n 's/^chooser: Backup \[Backup [0-9-]*\.\(.*\)\]$/\1/p' "$out")
[ -n "$ext" ] || fail "no default archive name"
has "status: Unable to start backup: Internal Error: Nothing to upload."

cat >one.txt <<S
download 2:0:3 Bells.vsmp
download 2:0:5 Chimes.vsmp
backup $dir/Mine.$ext
restore $dir/Mine.$ext --confirm no
S
out=one.out
"$tool" feature run --sim="$dir/store" --mask 2 one.txt >"$out" 2>one.err || fail "one.txt exited $?: $(cat one.err)"
has "status: Backing up Samp Lib partition..."
has "status: Backup completed successfully."
has "progress 100"
has "contents: $dir/Mine.$ext -> Cancel"
has "status: Restore not completed: Cancelled"
grep -q '^  2:0:3 "Bells" [0-9]* bytes$' "$out" || fail "Bells is not at 2:0:3"
grep -q '^  2:0:5 "Chimes" [0-9]* bytes$' "$out" || fail "Chimes is not at 2:0:5"
unzip -Z -v "Mine.$ext" >zip.out
out=zip.out
grep -q "Samp Lib/Library/Bells.vsmp" zip.out || fail "no Bells entry"
grep -q "Samp Lib/Library/Chimes.vsmp" zip.out || fail "no Chimes entry"
[ "$(grep -c 'compression method:.*none (stored)' zip.out)" = 3 ] || fail "entries not stored"
unzip -t "Mine.$ext" >test.out 2>&1 || { out=test.out; fail "unzip -t rejects the archive"; }
# Every entry time is a real DOS time: the simulated files' 1970 times are written as
# 1980-01-01, never wrapped round to 2098.
unzip -Z -T "Mine.$ext" >times.out
out=times.out
grep -q ' 2098' times.out && fail "an entry is dated 2098"
awk '$7 ~ /^[0-9][0-9]*\.[0-9][0-9]*$/ { n++; if ($7 < "19800101" || $7 > "21071231.235958") bad++ }
     END { exit (n == 3 && !bad) ? 0 : 1 }' times.out || fail "entry times outside 1980 to 2107"
# Each entry is byte for byte the file the instrument gives when fetched into bank folders.
mkdir fetched
printf 'upload 2:0:3 2:0:5 %s/fetched --mode 1\n' "$dir" >fetch.txt
out=fetch.out
"$tool" feature run --sim="$dir/store" --mask 0 fetch.txt >"$out" 2>fetch.err || fail "fetch.txt exited $?"
for n in Bells Chimes; do
    unzip -p "Mine.$ext" "Samp Lib/Library/$n.vsmp" >entry.bin
    cmp -s entry.bin "fetched/Samp Lib/Library/$n.vsmp" || { out=zip.out; fail "$n differs from the fetched file"; }
done
unzip -p "Mine.$ext" meta.xml >meta.xml
if command -v xmllint >/dev/null 2>&1; then
    xmllint --noout meta.xml || { out=meta.xml; fail "xmllint rejects the meta document"; }
fi
grep -q '<backup file_version="1" backup_format_version="1" product_id="[0-9]*" product_version="[0-9]*" product_build="[0-9]*" product_content_version="0" manager_version="[0-9]*" manager_build="[0-9]*"' meta.xml ||
    { out=meta.xml; fail "meta document"; }

# A real restore after changes on the instrument: a deleted file comes back, a moved one
# goes back to its place, a file the archive lacks goes, and the archive is only read.
cp "Mine.$ext" copy.bin
cat >two.txt <<S
delete 2:0:3
move 2:0:5 2:0:7
download 2:0:9 Gong.vsmp
restore $dir/Mine.$ext --confirm yes
S
out=two.out
"$tool" feature run --sim="$dir/store" --mask 2 two.txt >"$out" 2>two.err || fail "two.txt exited $?: $(cat two.err)"
has "status: Restoring Samp Lib partition..."
has "status: Restore completed successfully."
grep -q '^  2:0:3 "Bells" [0-9]* bytes$' "$out" || fail "Bells is not back at 2:0:3"
grep -q '^  2:0:5 "Chimes" [0-9]* bytes$' "$out" || fail "Chimes is not back at 2:0:5"
grep -q '"Gong"' "$out" && fail "Gong is still on the instrument"
grep -q '^partition 2 "Samp Lib": 2 files$' "$out" || fail "Samp Lib does not hold the archive's two files"
cmp -s "Mine.$ext" copy.bin || fail "the restore changed the archive"

# Restoring again finds nothing to do.
printf 'restore %s/Mine.%s --confirm yes\n' "$dir" "$ext" >three.txt
out=three.out
"$tool" feature run --sim="$dir/store" --mask 2 three.txt >"$out" 2>three.err || fail "three.txt exited $?"
has "status: Restore completed: Instrument is up to date."

# Without --sim the run goes to the instrument on USB; with none attached it says so and
# fails within the scan time (the --sim runs above take the same port manager over the
# simulated USB bus).
out=nousb.err
start=$(date +%s)
if "$tool" feature run --mask 2 probe.txt >nousb.out 2>nousb.err; then
    fail "a run without an instrument succeeded"
fi
grep -qx "No instrument connected" nousb.err || fail "no \"No instrument connected\""
[ $(($(date +%s) - start)) -le 30 ] || fail "the run without an instrument took too long"

# Feature mask 0: nothing is made.
printf 'backup %s/Other.%s\nrestore %s/Mine.%s\n' "$dir" "$ext" "$dir" "$ext" >zero.txt
out=zero.out
status=0
"$tool" feature run --sim="$dir/store" --mask 0 zero.txt >"$out" 2>zero.err || status=$?
[ $status = 1 ] && grep -qx "feature run: failed lines: 1, 2" zero.err || fail "zero.txt exited $status"
[ "$(grep -c '^answer 18$' "$out")" = 2 ] || fail "entry points without the feature"
[ "$(grep -c '^\(backup\|restore\): needs bit 2 of the mask (--mask 2)$' "$out")" = 2 ] || fail "the bit is not named"
[ ! -e "Other.$ext" ] || fail "an archive was written"
# Nothing is left in the temporary folder, however a backup ends: done (with a declined
# restore after it), refused for want of files (exit 1), or cancelled at the update question
# (the script's own answer: no failure).
cat >done.txt <<S
backup $dir/Again.$ext
restore $dir/Mine.$ext --confirm no
S
cat >cancelled.txt <<S
backup $dir/Again.$ext --update no
S
for run in done:--sim=$dir/store probe:--sim cancelled:--sim=$dir/store; do
    name=${run%%:*}
    mkdir "tmp-$name"
    out=tmp-$name.out
    script=$name.txt
    [ "$name" = probe ] && script=probe.txt
    expected=0
    [ "$name" = probe ] && expected=1
    status=0
    TMPDIR="$dir/tmp-$name" "$tool" feature run "${run#*:}" --mask 2 "$script" >"$out" 2>&1 || status=$?
    [ $status = $expected ] || fail "$name exited $status"
    [ -z "$(ls -A "tmp-$name")" ] || fail "left in the temporary folder by $name: $(ls -A "tmp-$name")"
done
echo "feature run: ok"
