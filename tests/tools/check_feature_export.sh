#!/bin/sh
# The sound-list export and the program conversion step from outside, through a protocol
# manager with feature mask 2|16|32 over a stored simulated Tovin 2: one HTML list per
# visible partition that xmllint reads, an existing list kept when the answer is No, and
# older programs with a missing sound converted after the question.
set -eu
tool=$(cd "$(dirname "$1")" && pwd -P)/$(basename "$1")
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

# An empty store of the model, then two older programs that name a missing sample.
echo '# nothing' >empty.txt
out=empty.out
"$tool" feature run --sim="$dir/store" --sim-model 33 --mask 50 empty.txt >"$out" 2>&1 || fail "empty store"
awk '
    /^partition .* Program$/ { $8 = substr($8, 1, 10) "11" substr($8, 13); print; program = 1; next }
    program && /^bank / {
        print
        print "file 0 0 1987326576 0 0 5 1 0 Old One"
        print "dep 0 0 3 0 0 -1 -1 Nowhere"
        print "file 0 1 1987326576 0 0 5 1 0 Old Two"
        print "dep 0 0 3 0 0 -1 -1 Nowhere"
        program = 0
        next
    }
    { print }
' store/storage.txt >storage.new
mv storage.new store/storage.txt
printf 'program' >store/p0_b0_l0.bin
printf 'program' >store/p0_b0_l1.bin

mkdir lists
cat >run.txt <<S
export $dir/lists
export $dir/lists --overwrite no
pconvert 0 --proceed yes
pconvert
S
out=run.out
# The last line converts nothing: the run goes to its end and fails (exit 1) for that line.
status=0
"$tool" feature run --sim="$dir/store" --sim-model 33 --mask 50 run.txt >"$out" 2>run.err || status=$?
[ $status = 1 ] && grep -qx "feature run: failed lines: 4" run.err || fail "run.txt exited $status: $(cat run.err)"
has "> final"
grep -q "^folder chooser wxDirCtrl: Please select the folder where the exported sound lists will be placed. \[" "$out" || fail "no folder chooser"
has "status: Sound lists exported successfully"
has "status: Converting..."
has "status: Conversion completed sucessfully."
has "reported 2"
has "answer 3"
grep -q '^box: Export Sound Lists: File .* does already exist. Do you wish to overwrite it?$' "$out" ||
    fail "no overwrite question"
grep -q '^box: : 2 of the programs to be converted cannot find their used pianos / samples.' "$out" ||
    fail "no missing-sounds question"
count=$(ls lists | grep -c '\.html$')
[ "$count" -ge 2 ] || fail "only $count lists"
program=$(ls lists/*" Program "*.html)
grep -q '<td>Old One</td>' "$program" || fail "Old One is not listed"
grep -q '<td>5</td>' "$program" || fail "the older version is not listed"
if command -v xmllint >/dev/null 2>&1; then
    for list in lists/*.html; do
        xmllint --html --noout "$list" || fail "xmllint rejects $list"
    done
fi
# The saved store holds the programs at the next format version.
out=store/storage.txt
has "file 0 0 1987326576 0 0 6 1 0 Old One"
has "file 0 1 1987326576 0 0 6 1 0 Old Two"
echo "feature export and conversion: ok"
