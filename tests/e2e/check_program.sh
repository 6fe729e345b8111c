#!/usr/bin/env bash
# The built program from outside, as a user starts it: under the test command's X server,
# with a private HOME and XDG folders, the null audio backend and a closed library address.
# Its window appears, a screenshot is taken, the window is closed, and the program exits 0
# with no sanitizer report. Then vask-harness runs the same program with the simulated
# instrument, connects and writes its screenshot; and it shows the file lists of a store that
# vask-tool filled, where a row is clicked and the selection moved with the arrow key.
#   check_program.sh PROGRAM HARNESS BUILD_DIR [VASK_TOOL]
set -uo pipefail
program=$1
harness=$2
shots=$3/screenshots
tool=${4:-}
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run under xvfb-run" >&2; exit 1; }
mkdir -p "$shots"
work=$(mktemp -d /tmp/vask-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime GDK_BACKEND=x11 NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
export VASK_AUDIO_BACKEND=null VASK_SOUND_LIBRARY_URL=http://127.0.0.1:1/
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp ${LSAN_OPTIONS:-}"
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# Fails when the log holds a sanitizer report.
check_log() {
  if grep -q -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$1"; then
    fail "$2: sanitizer report"; cat "$1" >&2
  fi
}

# The window of process $1, once it shows.
window_of() {
  timeout 60 xdotool search --sync --all --onlyvisible --pid "$1" --name "Vask Sample Editor" | head -n 1
}
# Waits (at most 60 s, then kills) for process $1 to end; answers its exit status.
finish() {
  timeout 60 tail --pid="$1" -f /dev/null || kill -9 "$1" 2>/dev/null
  wait "$1"
}

rm -f "$shots/program-start.png"
# 1. The program. Windows close as a user closes them (close_window.py): xdotool's
# windowclose destroys the window under the toolkit instead, and the program never ends.
"$program" >"$work/program.log" 2>&1 &
pid=$!
id=$(window_of "$pid")
if [ -z "$id" ]; then
  fail "the program's window did not appear"
  kill "$pid" 2>/dev/null
else
  import -window "$id" "$shots/program-start.png" || fail "no screenshot of the program"
  python3 "$here/close_window.py" "$id"
fi
finish "$pid"
status=$?
[ "$status" -eq 0 ] || fail "the program exited with $status"
check_log "$work/program.log" program
[ -s "$shots/program-start.png" ] || fail "program-start.png missing"

# 2. The harness: the same program with the simulated instrument.
mkdir -p "$work/sim"
rm -f "$shots/harness-connected.png"
# Its lines are read as they come: the screenshot is written once it has connected.
coproc HARNESS { exec "$harness" app --sim="$work/sim" --shot "$shots/harness-connected.png" 2>"$work/harness.err"; }
pid=$HARNESS_PID
exec {out}<&"${HARNESS[0]}"  # kept open after the harness ends
id=$(window_of "$pid")
while IFS= read -r -t 60 line <&"$out"; do
  echo "$line" >>"$work/harness.log"
  [[ $line == "shot: "* ]] && break
done
grep -q "^connected: " "$work/harness.log" || fail "the harness did not connect"
[ -s "$shots/harness-connected.png" ] || fail "harness-connected.png missing"
if [ -n "$id" ]; then
  python3 "$here/close_window.py" "$id"
else
  fail "the harness's window did not appear"
  kill "$pid" 2>/dev/null
fi
finish "$pid"
status=$?
cat <&"$out" >>"$work/harness.log"
[ "$status" -eq 0 ] || fail "the harness exited with $status"
check_log "$work/harness.err" harness
[ -e "$work/sim/storage.txt" ] || fail "the harness did not save the simulated store"
[ "$failed" -eq 0 ] || { cat "$work/harness.log" "$work/harness.err" >&2; exit 1; }

# 3. The file lists: a dozen samples sent to the simulated store by vask-tool, then
# "vask-harness lists" on that store. A row of the instrument file list is clicked and the
# selection moved down; the harness then writes its screenshot and ends by itself.
if [ -n "$tool" ]; then
  lists=$work/lists
  mkdir -p "$lists"
  : >"$lists/script.txt"
  for i in $(seq 1 12); do
    printf 'sample %02d payload bytes' "$i" >"$lists/s$i.raw"
    "$tool" file wrap --tag vsmp --version 300 --name "Sample $i" "$lists/s$i.raw" "$lists/Sample$i.vsmp3" >/dev/null ||
      fail "vask-tool file wrap"
    echo "download 4:0:$((i - 1)) $lists/Sample$i.vsmp3" >>"$lists/script.txt"
  done
  # The harness's model: its "Samp Lib" is partition 4.
  timeout 120 "$tool" fm run --sim="$lists/store" --sim-model 38 "$lists/script.txt" >"$lists/fm.log" 2>&1 || fail "vask-tool fm run"
  [ "$(grep -c 'Download completed successfully' "$lists/fm.log")" -eq 12 ] || { fail "the store did not take the samples"; cat "$lists/fm.log" >&2; }
  rm -f "$shots/harness-lists.png"
  "$harness" lists --sim="$lists/store" --shot harness-lists >"$lists/out.log" 2>"$lists/err.log" &
  pid=$!
  id=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$pid" --name "Vask File Lists" | head -n 1)
  if [ -n "$id" ]; then
    # The instrument file list fills the lower half; its third row sits near y 400.
    timeout 10 xdotool mousemove --window "$id" 240 400 click 1 || fail "xdotool click"
    timeout 10 xdotool key Down || fail "xdotool key"
  else
    fail "the lists frame did not appear"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "vask-harness lists exited with $status"
  grep -q "^lists: ready" "$lists/out.log" || fail "the lists were not filled"
  grep -q "^shot: " "$lists/out.log" || fail "no lists screenshot"
  [ -s "$shots/harness-lists.png" ] || fail "harness-lists.png missing"
  check_log "$lists/err.log" "vask-harness lists"
  # Nothing on standard error but the sanitizer's summary of its suppressions.
  if grep -v -E '^(-+|Suppressions used:|  count +bytes template| +[0-9]+ +[0-9]+ .*|)$' "$lists/err.log" | grep -q .; then
    fail "vask-harness lists wrote to standard error"; cat "$lists/err.log" >&2
  fi
  [ "$failed" -eq 0 ] || { cat "$lists/out.log" >&2; exit 1; }
fi
echo "program and harness: window, screenshot, clean exit"
