#!/bin/sh
# vask-harness pictures: a shot into a folder that does not exist yet makes the folder; a
# shot that cannot be written fails the run with a message; a run that edits nothing ends by
# itself, with no question about saving, also when the open repairs a marker.
# Run as: check_harness_shot.sh VASK_HARNESS VASK_TOOL
set -u
harness=$1
tool=$2
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
export HOME="$dir/home"
mkdir -p "$HOME"
fail() {
    echo "FAIL: $*"
    exit 1
}

# A project of one tone, as the import page shows it.
sox -n -r 44100 -c 1 -b 16 "$dir/tone.wav" synth 0.2 sine 440 2>/dev/null ||
    { echo "sox missing: skipped"; exit 77; }
"$tool" import "$dir/p.vsmpproj" --mode single --start-key 60 "$dir/tone.wav" >/dev/null 2>&1 ||
    fail "the project was not made"

timeout 120 "$harness" import-page "$dir/p.vsmpproj" --shot "$dir/new/deeper/page.png" >"$dir/made.out" 2>"$dir/made.err"
status=$?
[ $status -eq 0 ] || fail "a shot into a new folder exited $status: $(cat "$dir/made.err")"
[ -s "$dir/new/deeper/page.png" ] || fail "no picture in the new folder"
grep -q "^shot: $dir/new/deeper/page.png\$" "$dir/made.out" || fail "the picture was not told: $(cat "$dir/made.out")"

# Two notes found in one recording: the first one's loop ends past its stop, which the open
# repairs. The runs edit nothing, so they end without asking to save the project.
sox -n -r 44100 -c 1 -b 16 "$dir/two.wav" synth 0.5 sine 300 : synth 0.5 sine 0 : synth 0.5 sine 400 2>/dev/null &&
    "$tool" import "$dir/two.vsmpproj" --mode multi --start-key 60 "$dir/two.wav" >/dev/null 2>&1 ||
    fail "the two-note project was not made"
mkdir -p "$dir/sim"
for run in "import-page $dir/two.vsmpproj --shot $dir/two-page.png" \
    "shot loop --sim=$dir/sim $dir/two.vsmpproj $dir/two-loop.png"; do
    # shellcheck disable=SC2086  # the run's words
    timeout -k 5 60 "$harness" $run >"$dir/two.out" 2>"$dir/two.err"
    status=$?
    [ $status -eq 0 ] || fail "'$run' exited $status (124 or 137: it waited for an answer)"
done

# A regular file where the folder would be: nobody can write there, not even root.
echo x >"$dir/blocker"
timeout 120 "$harness" import-page "$dir/p.vsmpproj" --shot "$dir/blocker/page.png" >"$dir/refused.out" 2>"$dir/refused.err"
status=$?
[ $status -ne 0 ] && [ $status -ne 124 ] || fail "an unwritable shot exited $status"
grep -q "^vask-harness: .*blocker.*: ." "$dir/refused.err" ||
    fail "no reason for the unwritable shot: $(cat "$dir/refused.err")"
echo "harness shot: ok"
