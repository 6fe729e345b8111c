#!/bin/sh
# File-manager runs from outside: a sample file made by the codec is downloaded to a stored
# simulated instrument, listed, renamed, moved, its user's dependencies read, deleted and
# fetched back; fault switches fail a step with the instrument's text and lose nothing; a
# bad line stops the run with its number.
set -eu
tool=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
here=$(cd "$(dirname "$0")" && pwd -P)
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
# The run's output holds (or lacks) this exact line.
has() { grep -qxF -- "$1" "$out" || fail "no line: $1"; }
lacks() { if grep -qxF -- "$1" "$out"; then fail "unexpected line: $1"; fi; }
# The last run's status was $1; with 1 its error stream $3 names the failed lines $2 (a
# refusal fails its line, and the run goes on to its end).
exited() {
    [ "$status" = "$1" ] || fail "exited $status, not $1: $(cat "$3")"
    [ "$1" = 0 ] || grep -qxF "fm run: failed lines: $2" "$3" || fail "failed lines other than $2: $(cat "$3")"
    [ "$1" = 2 ] || has '> final'
}
# Runs script $1 on the store; it exits with status $2 (0 unless given), failing lines $3.
run() {
    out="$1.out"
    status=0
    "$tool" fm run --sim="$dir/store" "$1" >"$out" 2>"$1.err" || status=$?
    exited "${2:-0}" "${3:-}" "$1.err"
}

sox -R -n -r 44100 -c 1 -b 16 tone.wav synth 0.2 sine 440
"$tool" codec encode --format 4 tone.wav tone.raw >/dev/null
"$tool" file wrap --tag vsmp --version 100 --name Bells tone.raw Bells.vsmp >/dev/null
"$tool" file wrap --tag vs4p --name Song tone.raw Song.vs4p >/dev/null
size=$(wc -c <tone.raw | tr -d ' ')

# Downloads into a fresh store, at the locations asked for.
cat >one.txt <<EOF
info
download 2:0:3 Bells.vsmp
download 0:0:0 Song.vs4p
list 2
EOF
run one.txt
has 'state -2 3 Instrument connected.'
has 'partition 2 "Samp Lib" block 8192 banks 1 files 0 free 16384 used 0 deleted 0'
has 'bank 1:3 "Clav/Harpsi" locations 16'
has 'started 2 2 Downloading Bells...'
has "completed 2 0 2:0:3 Download completed successfully. [$dir/Bells.vsmp]"
has 'files 2 "Samp Lib" 1'
has "file 2:0:3 \"Bells\" size $size type vsmp category -1 flag 0"
has "file 0:0:0 \"Song\" size $size type vs4p category -1 flag 0"
[ "$(tail -n 1 "$out")" = 'files 6 "Samp Lib (Native)" 0' ] || fail "the final lists close the run"

# A file the partition does not take is refused before anything reaches the instrument.
printf 'download 2 tone.wav\ndownload 0 Bells.vsmp\n' >types.txt
out=types.out
status=0
"$tool" fm run --sim="$dir/tstore" types.txt >types.out 2>types.err || status=$?
exited 1 "1, 2" types.err
grep -q '^download: answer 11 (File is not of the required type): File extension for "tone" (wav) is not supported in this partition. Samp Lib partition supports files of type vsmp\.' types.out ||
    fail "a WAV sent to the sample partition"
grep -q '^download: answer 11 (File is not of the required type): File extension for "Bells" (vsmp) is not supported in this partition. Program partition' types.out ||
    fail "a sample file sent to the program partition"
if grep -q '^started ' types.out; then fail "a refused file was sent"; fi
has 'files 0 "Program" 0'
has 'files 2 "Samp Lib" 0'

# The program names the sample, a sound the instrument lacks and an empty piano slot.
awk '{ print }
     /^file 0 0 / { print "dep 0 0 2 0 0 0 0 Bells"; print "dep 0 0 2 0 0 0 0 Ghost"; print "dep 0 3 1 0 0 0 0 " }' \
    store/storage.txt >storage.new
mv storage.new store/storage.txt

cat >two.txt <<EOF
deps 0:0:0
rename 2:0:3 Chimes
deps 0:0:0
move 2:0:3 2:0:5
category 2:0:5 7
delete 0:0:0
EOF
run two.txt
has 'completed 13 0 0:0:0 Get dependency completed successfully.'
[ "$(grep -E '^(found|missing) ' "$out" | tr '\n' '|')" = \
    'found 2 "Bells"|found 1 "(No piano)"|missing 2 "Ghost"|found 1 "(No piano)"|missing 2 "Bells"|missing 2 "Ghost"|' ] ||
    fail "dependencies before and after the rename"
has 'completed 8 0 2:0:3 Rename completed successfully.'
has 'completed 7 0 2:0:5 Move completed successfully.'
has 'started 0 5 Deleting...'
has 'completed 5 0 0:-1:-1 Delete completed successfully.'
has 'files 0 "Program" 0'
has "file 2:0:5 \"Chimes\" size $size type vsmp category 7 flag 0"
lacks "file 2:0:3 \"Bells\" size $size type vsmp category -1 flag 0"

# Fetched back into a folder: the same payload under the instrument's name.
mkdir up
printf 'upload 2:0:5 %s\n' "$dir/up" >three.txt
run three.txt
has 'started 2 3 Uploading Chimes...'
fetched=$(sed -n 's/^completed 3 0 2:0:5 Upload completed successfully\. \[\(.*\)\]$/\1/p' "$out")
[ -n "$fetched" ] && [ -f "$fetched" ] || fail "no upload completion naming a file"
case "$fetched" in "$dir/up/Chimes."*) ;; *) fail "uploaded as $fetched" ;; esac
"$tool" fm folder "$dir/Bells.vsmp" "$fetched" >folder.out
payload() { sed -n "s|^$1\t.*\tsize=\([0-9]*\)\t.*\tcrc=\([0-9a-f]*\)\$|\1 \2|p" folder.out; }
[ -n "$(payload "$dir/Bells.vsmp")" ] && [ "$(payload "$dir/Bells.vsmp")" = "$(payload "$fetched")" ] ||
    { out=folder.out; fail "the fetched payload differs"; }
# The instrument reports the version in the payload's own header, and the copy keeps it.
grep -q "^$fetched	.*	version=400	" folder.out || { out=folder.out; fail "the fetched copy lost its version"; }
# Both containers keep their header in front and nothing after the payload.
tail -c "$size" Bells.vsmp >sent.payload
tail -c "$size" "$fetched" >fetched.payload
cmp sent.payload fetched.payload || fail "the fetched payload differs from the sent one"

# A full instrument refuses the file; a dropped reply times out. Nothing is lost.
cat >four.txt <<EOF
fault full
download 2 Bells.vsmp
fault drop
delete 2:0:5
EOF
run four.txt
has 'state -2 5 Download failed: CReqCreateFile failed: FFSNotEnoughSpace (25)'
has 'state -2 5 Timeout: No reply from synth'
has 'files 2 "Samp Lib" 1'
has "file 2:0:5 \"Chimes\" size $size type vsmp category 7 flag 0"

# A bank replaced by the file (a whole partition needs a bank in the file's header); the file
# sent again replaces itself, or is refused without --replace; then the partition is cleaned.
cat >five.txt <<EOF
bank 2 all Bells.vsmp
bank 2 0 Bells.vsmp
download 2 --replace Bells.vsmp
download 2 Bells.vsmp
erase 2
EOF
run five.txt 1 "1, 4"
[ "$(grep -E '^(> |started |completed 2 |[a-z]+: answer )' "$out" | sed -n '/^> bank/,$p' | tr '\n' '|')" = \
"> bank 2 all Bells.vsmp|bank: answer 5 (Input argument error): The file \"Bells.vsmp\" names no bank of the \
Samp Lib partition.|> bank 2 0 Bells.vsmp|started 2 5 Deleting...|started 2 2 Downloading Bells...|\
completed 2 0 2:0:0 Download completed successfully. [$dir/Bells.vsmp]|> download 2 --replace Bells.vsmp|\
started 2 5 Deleting...|started 2 2 Downloading Bells...|\
completed 2 0 2:0:0 Download completed successfully. [$dir/Bells.vsmp]|> download 2 Bells.vsmp|\
download: answer 6 (File already exists): File \"Bells.vsmp\" does already exist.|> erase 2|\
started 2 9 Cleaning...|> final|" ] || fail "bank, replace and clean steps"
has 'files 2 "Samp Lib" 1'
has "file 2:0:0 \"Bells\" size $size type vsmp category -1 flag 0"

# The instrument goes away once the delete has reached it: the run waits for nothing more and
# later commands are refused; the store keeps what the instrument did.
printf 'fault disconnect\ndelete 2:0:0\nlist 2\n' >seven.txt
run seven.txt 1 "3"
has 'state -2 4 Instrument disconnected.'
has 'waiting in request state 2'
has 'list: answer 1 (Instrument is not ready): Instrument is not ready'
printf 'list 2\n' >eight.txt
run eight.txt
has 'files 2 "Samp Lib" 0'

# An older protocol and a model the catalogue lacks, on a fresh store.
printf 'info\n' >six.txt
out=six.out
"$tool" fm run --sim --sim-model 9999 --sim-protocols 12:4 six.txt >six.out
has 'model 9999 v4.40 is not in the catalogue: the generic model is used'
has 'instrument "Simulated Instrument" model 9999 v4.40 file transfer v4'
has 'partitions 3'

# A model that keeps its samples in a bank per sound category, on a store of its own: a sample
# without a category lands in the last bank, is renamed there, and a bank download fills the
# bank of its category (category 11, any subcategory: bank 4); a bank download of a file whose
# category belongs to another bank is refused, whatever bank its header names.
"$tool" file wrap --tag vsmp --version 400 --name Bells tone.raw Bells.vsmp4 >/dev/null
"$tool" file wrap --tag vsmp --version 400 --category 720896 --bank 4 --name Voices tone.raw Voices.vsmp4 >/dev/null
"$tool" file wrap --tag vsmp --version 400 --category 4 --bank 4 --name Stray tone.raw Stray.vsmp4 >/dev/null
printf 'info\ndownload 2 Bells.vsmp4\nrename 2:25:0 Chimes\nbank 2 4 Stray.vsmp4\nbank 2 4 Voices.vsmp4\n' >ulvar.txt
out=ulvar.out
status=0
"$tool" fm run --sim="$dir/ulvar" --sim-model 56 ulvar.txt >ulvar.out 2>ulvar.err || status=$?
exited 1 "4" ulvar.err
has 'model "Vask Ulvar 2"'
has 'partition 2 "Samp Lib" block 8192 banks 26 files 0 free 16384 used 0 deleted 0'
has 'bank 2:25 "Undefined" locations 64'
has "completed 2 0 2:25:0 Download completed successfully. [$dir/Bells.vsmp4]"
has 'completed 8 0 2:25:0 Rename completed successfully.'
has "completed 2 0 2:4:0 Download completed successfully. [$dir/Voices.vsmp4]"
has "file 2:25:0 \"Chimes\" size $size type vsmp category -1 flag 0"
has "file 2:4:0 \"Voices\" size $size type vsmp category 720896 flag 0"
grep -q '^bank: answer 18 (.*): The file "Stray" can only be downloaded to bank "Undefined"\.' ulvar.out ||
    fail "the stray file was not refused"
if grep -q '^file .*"Stray"' ulvar.out; then fail "the stray file reached the instrument"; fi
grep -q '^partition .* Samp Lib$' ulvar/storage.txt || fail "the model's store was not saved"

# A bad line stops the run with its number; the lines after it do not run.
for case in 'delete 2:x:1|line 2: bad location '"'"'2:x:1'"'"' (P:B:L)' \
    'frobnicate 1|line 2: unknown verb '"'"'frobnicate'"'"'' \
    'fault nothing|line 2: unknown fault '"'"'nothing'"'"' ('; do
    printf 'info\n%s\ndelete 2:0:5\n' "${case%%|*}" >bad.txt
    out=bad.out
    if "$tool" fm run --sim="$dir/store" bad.txt >bad.out 2>bad.err; then
        fail "a bad line passed: ${case%%|*}"
    fi
    grep -qF -- "${case#*|}" bad.err || { out=bad.err; fail "no '${case#*|}'"; }
    lacks '> delete 2:0:5'
done
out=bad.out
has 'partitions 7'
# Missing sounds restored from a library served over HTTP: an unknown name gets the box, a
# served one arrives; on a full partition the auto-delete step offers the suggested sample,
# --no keeps it, --yes deletes it and the new sound arrives.
if command -v python3 >/dev/null 2>&1; then
    mkdir www
    "$tool" file wrap --tag vsmp --version 100 --name Strings tone.raw www/Strings.vsmp >/dev/null
    "$tool" file wrap --tag vsmp --version 100 --name Choir tone.raw www/Choir.vsmp >/dev/null
    python3 -c '
import functools, http.server, sys
class Q(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Q, directory=sys.argv[1]))
print(s.server_address[1], flush=True)
s.serve_forever()' www >port.txt &
    server=$!
    trap 'kill $server 2>/dev/null; rm -rf "$dir"' EXIT
    while [ ! -s port.txt ]; do sleep 0.1; done
    lib="http://127.0.0.1:$(cat port.txt)"
    cat >www/index.xml <<EOF
<?xml version="1.0" encoding="UTF-8"?>
<ostrel datetime="2024-05-17 12:00"><sound_libraries><lib name="Samples" type="sample"><bank name="All" category="3,0">
<instrument name="Strings"><item version="5.0"><file url="$lib/Strings.vsmp" size_kb="1"/></item></instrument>
<instrument name="Choir"><item version="5.0"><file url="$lib/Choir.vsmp" size_kb="1"/></item></instrument>
</bank></lib></sound_libraries></ostrel>
EOF
    printf 'list 2\nrestore --library %s/index.xml Strings:2 Ghost:2\n' "$lib" >restore1.txt
    out=restore1.out
    "$tool" fm run --sim="$dir/rstore" restore1.txt >restore1.out 2>restore1.err || fail "restore1 exited $?"
    has 'box "" The following missing dependencies could not be found in the Sound Library \n\nGhost\n'
    has 'restore answer 0'
    has 'started 2 2 Downloading Strings...'
    has 'files 2 "Samp Lib" 1'
    # The sample partition is full now.
    awk '$1 == "partition" && / Samp Lib$/ { $6 = 1 } { print }' rstore/storage.txt >storage.new
    mv storage.new rstore/storage.txt
    printf 'list 2\nrestore --library %s/index.xml --no Choir:2\n' "$lib" >restore2.txt
    out=restore2.out
    "$tool" fm run --sim="$dir/rstore" restore2.txt >restore2.out 2>restore2.err || fail "restore2 exited $?"
    has 'auto-delete "sample" "": "Strings"'
    has 'box "Delete" Are you sure you want to delete Strings? -> no'
    has 'restore-text Delete cancelled'
    has 'restore answer 3'
    lacks 'started 2 2 Downloading Choir...'
    printf 'list 2\nrestore --library %s/index.xml --yes Choir:2\n' "$lib" >restore3.txt
    out=restore3.out
    "$tool" fm run --sim="$dir/rstore" restore3.txt >restore3.out 2>restore3.err || fail "restore3 exited $?"
    has 'box "Delete" Are you sure you want to delete Strings? -> yes'
    has 'restore answer 0'
    has 'files 2 "Samp Lib" 1'
    [ "$(sed -n '/^> final$/,$ s/^file 2:[0-9]*:[0-9]* "\([^"]*\)" .*/\1/p' "$out" | tr '\n' ' ')" = "Choir " ] ||
        fail "Choir replaces Strings"
    # A served body of the announced length that is no sample file is refused as a local
    # file is, and never reaches the instrument.
    head -c 20480 /dev/zero | tr '\0' z >www/Junk.vsmp
    sed "s|</bank>|<instrument name=\"Junk\"><item version=\"5.0\"><file url=\"$lib/Junk.vsmp\" size_kb=\"20\"/></item></instrument></bank>|" \
        www/index.xml >www/junk.xml
    printf 'restore --library %s/junk.xml Junk:2\n' "$lib" >restore4.txt
    out=restore4.out
    status=0
    "$tool" fm run --sim="$dir/jstore" restore4.txt >restore4.out 2>restore4.err || status=$?
    exited 1 "1" restore4.err
    grep -q '^restore: answer 7 (.*): Unknown file stream type: 0$' "$out" || fail "the body was not refused"
    grep -q '^box "Restore error" Unable to restore Junk.vsmp: Unknown file stream type: 0$' "$out" ||
      fail "no box naming the refused body and why"
    if grep -q '^file 2:.* "Junk"' "$out"; then fail "the body reached the instrument"; fi
fi
# The suggested file list over a filled "Samp Lib" (two banks, room for two more units)
# picks what the reference of its rules picks for the same files; the report is written.
if command -v python3 >/dev/null 2>&1; then
    printf 'info\n' >sinfo.txt
    "$tool" fm run --sim="$dir/sstore" sinfo.txt >/dev/null 2>&1 || fail "sinfo exited $?"
    awk '$1 == "partition" && / Samp Lib$/ { $6 = 5; print; print "bank 128 Library"; print "bank 128 Extra"; skip = 1; next }
         skip && $1 == "bank" { skip = 0; next } { skip = 0; print }' sstore/storage.txt >storage.new
    mv storage.new sstore/storage.txt
    sox -R -n -r 44100 -c 1 -b 16 long.wav synth 0.3 sine 440
    "$tool" codec encode --format 4 long.wav long.raw >/dev/null
    "$tool" file wrap --tag vsmp --version 100 --name Pad tone.raw Pad.vsmp >/dev/null
    "$tool" file wrap --tag vsmp --version 100 --name Strings long.raw Strings.vsmp >/dev/null
    "$tool" file wrap --tag vsmp --version 100 --name Choir tone.raw Choir.vsmp >/dev/null
    for bytes in 30000 40000 100000; do
        printf 'download 2:0:0 Pad.vsmp\ndownload 2:0:1 Strings.vsmp\ndownload 2:1:0 Choir.vsmp\nlist 2\nsuggest 2 %s\nautodelete 2 %s report.html\n' \
            "$bytes" "$bytes" >suggest.txt
        rm -rf sstore2 && cp -r sstore sstore2
        out=suggest.out
        "$tool" fm run --sim="$dir/sstore2" suggest.txt >suggest.out 2>suggest.err || fail "suggest exited $?"
        python3 - "$bytes" suggest.out >scenario.json <<'PY'
import json, re, sys
required, lines = int(sys.argv[1]), open(sys.argv[2]).read().splitlines()
head = next(l for l in lines if l.startswith("suggest partition "))
_, _, p, _, unit, _, overhead, _, available = head.split()
cands = []
for l in lines:
    m = re.match(r'candidate (\d+):(\d+):(\d+) "(.*)" size (\d+) allocated \d+ key \S+ users (\d+)$', l)
    if m:
        assert m.group(6) == "0"
        cands.append({"name": m.group(4), "bank": int(m.group(2)), "location": int(m.group(3)),
                      "size": int(m.group(5)), "library": False, "users": []})
json.dump({"partition": int(p), "unit": int(unit), "overhead": int(overhead), "available": int(available),
           "required": required, "candidates": cands}, sys.stdout)
PY
        want=$(python3 "$here/../data/autodelete/suggest_reference.py" scenario.json |
            python3 -c 'import json,sys; r=json.load(sys.stdin); print("suggest answer %d shortfall %d freed %d:%s" % (r["answer"], r["shortfall"], r["freed"], "".join(" \"%s\"" % n for n in r["picks"])))')
        has "$want"
        has "autodelete report $dir/report.html"
        grep -q '<th>Sound Type</th>' report.html || fail "no report header"
    done
    has 'suggest answer 1 shortfall 91808 freed 32768: "Strings" "Choir" "Pad"'
    has 'autodelete uncovered 1'
    has 'Samp lib: 0.1 MB'
fi
echo "fm run: all checks passed"
