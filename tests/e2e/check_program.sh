#!/usr/bin/env bash
# The built program from outside, as a user starts it: under the test command's X server,
# with a private HOME and XDG folders, the null audio backend and a closed library address.
# Its window appears with its title and sizes, a screenshot is taken, Ctrl+Q ends it with
# status 0 and no sanitizer report, and the configuration file holds the settings and the
# geometry, which come back at the next start; a second start only shows its box; edited
# settings are loaded; Ctrl+, shows the configuration dialog, whose format is kept; Ctrl+G in
# a project over note-named recordings writes the sample file that "vask-tool codec generate"
# writes for it; Ctrl+D in an empty project imports a folder of note-named recordings by name
# (the folder chooser answered by typing its path), saved as import-run saves the same files,
# and vask-harness shows the import page over it. In a fresh HOME the one-page editor's open
# drop-down lists no recent project, and its Tools, Level, Normalize levels a loud and a quiet
# note; Space plays a note with the graph's play cursor moving, and Ctrl+Q after it ends the
# program cleanly. Then vask-harness runs the same program with the simulated
# instrument, connects and writes its screenshot; Ctrl+T there sends the note-named project's
# generated file to the simulated sample library, where the hidden manager page's panel (shown
# by "vask-harness shot manager") lists it, and a store without a sample library connects too;
# and it shows the file lists of a store that
# vask-tool filled, where a row is clicked and the selection moved with the arrow key; the
# librarian searches, takes dropped files (converted or transcoded on a simulated model 57
# where needed, or ended early: declined, unreadable, two archives, a second drop, a sample
# conversion that cannot start or fails in the background; a Tovin 3 bundle converted for a simulated Tovin 4, its sounds
# restored from a local library after the converter's summary) and
# restores a missing sample through the auto delete dialog, and its sound-library panel sends
# a sample from a local library to the instrument; and
# "vask-harness features" makes the backup feature with the mask 2 and none with the mask 0;
# "vask-harness transfer" shows the sample-memory delete dialog for a full simulated store;
# through its menu and the real choosers a backup is made and restored, sound lists are
# exported and older programs converted; with the mask 4 a bundle is uploaded and downloaded
# into a second store with the wizard; with the mask 72 a dropped folder goes through the bank
# download dialog and a used sample is substituted through its dialog; "vask-harness
# instrument" shows the instrument page, where ">" and "Normalize All" are clicked and the
# saved project holds both.
#   check_program.sh PROGRAM HARNESS BUILD_DIR [VASK_TOOL [GROUP]]
# With GROUP only that group's sections run ("sections" at the end; tests/e2e/CMakeLists.txt
# runs each group as a test of its own); each section prints its time.
set -uo pipefail
program=$1
harness=$2
# Absolute: the program and the harness change their working folder.
mkdir -p "$3/screenshots" && shots=$(cd "$3/screenshots" && pwd) || exit 1
tool=${4:-}
group=${5:-}
[ -n "${DISPLAY:-}" ] || { echo "no DISPLAY: run under xvfb-run" >&2; exit 1; }
work=$(mktemp -d /tmp/vask-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime GDK_BACKEND=x11 NO_AT_BRIDGE=1
mkdir -p "$HOME" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No animated state changes: a picture taken while a radio button or a re-enabled control
# still fades in shows its old state.
mkdir -p "$XDG_CONFIG_HOME/gtk-3.0"
printf '[Settings]\ngtk-enable-animations=0\n' >"$XDG_CONFIG_HOME/gtk-3.0/settings.ini"
export VASK_AUDIO_BACKEND=null VASK_SOUND_LIBRARY_URL=http://127.0.0.1:1/
here=$(cd "$(dirname "$0")" && pwd)
export LSAN_OPTIONS="suppressions=$here/lsan.supp ${LSAN_OPTIONS:-}"
# The polls below wait a moment between looks with a read that times out on a FIFO nobody
# writes: no process started for each wait (a run makes over a thousand of them).
mkfifo "$work/nap"
exec {nap_fd}<>"$work/nap"
nap() { read -r -t "$1" -u "$nap_fd" _ || :; }
# The X server resets whenever its last client leaves, and a program starting during the
# reset cannot open the display ("Unable to initialize GTK+"): one client stays connected
# for the whole run.
python3 "$here/hold_display.py" >"$work/held" &
holder_pid=$!
for _ in $(seq 1 300); do [ -s "$work/held" ] || ! kill -0 "$holder_pid" 2>/dev/null && break; nap 0.1; done
grep -qx held "$work/held" || echo "the X server $DISPLAY could not be held: programs may meet its resets" >&2
trap 'kill "$holder_pid" 2>/dev/null; rm -rf "$work"' EXIT
failed=0
# A failure also says when the X server no longer answers (a harness then ends with 255,
# "Unable to initialize GTK+"): xdpyinfo's first line tells a gone server from a refused one.
fail() {
  echo "FAIL: $*" >&2; failed=1
  if command -v xdpyinfo >/dev/null && ! xdpyinfo >/dev/null 2>&1; then
    echo "  the X server $DISPLAY does not answer: $(xdpyinfo 2>&1 | head -n 1)" >&2
  fi
}

# Fails when the log holds a sanitizer report.
check_log() {
  if grep -q -E "ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:" "$1"; then
    fail "$2: sanitizer report"; cat "$1" >&2
  fi
}

# The first shown window of process $1 whose name matches $2, once it shows (empty when none
# came within $3 s). xdotool's own --sync wait ends with an X error when a window closes while
# it walks the tree, so the search is repeated instead.
find_window() {
  local end=$((SECONDS + ${3:-60})) found
  while :; do
    found=$(xdotool search --all --onlyvisible --pid "$1" --name "$2" 2>/dev/null)
    found=${found%%$'\n'*}
    if [ -n "$found" ] || [ "$SECONDS" -ge "$end" ] || ! kill -0 "$1" 2>/dev/null; then
      echo "$found"
      return 0
    fi
    nap 0.1
  done
}
# Closes window $1 of process $2 as a user does after a transfer: when the instrument is still
# busy the program refuses with its "Operation In Progress" box, which is answered and the
# close asked again, until the process ends (at most 60 s; finish then waits as usual). A
# window that still shows with no box 5 s after the last request had it dropped, and is asked
# again, as a user clicks again.
close_when_idle() {
  local end=$((SECONDS + 60)) asked=$SECONDS box
  close_window "$1"
  while kill -0 "$2" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    box=$(xdotool search --all --onlyvisible --pid "$2" --name "^Operation In Progress$" 2>/dev/null)
    box=${box%%$'\n'*}
    if [ -n "$box" ]; then
      timeout 10 xdotool windowfocus --sync "$box" key Return 2>/dev/null
      timeout 2 tail --pid="$2" -s 0.1 -f /dev/null
      kill -0 "$2" 2>/dev/null && python3 "$here/close_window.py" "$1"
      asked=$SECONDS
    elif [ $((SECONDS - asked)) -ge 5 ] && window_shows "$2" "$1"; then
      echo "note: process $2 still shows its window 5 s after the close request; asked again" >&2
      python3 "$here/close_window.py" "$1"
      asked=$SECONDS
    fi
    timeout 0.2 tail --pid="$2" -s 0.1 -f /dev/null
  done
}
# The main window of process $1, once it shows.
window_of() {
  find_window "$1" "Vask Sample Editor" 60
}
# Asks window $1 to close as a window manager does (WM_DELETE_WINDOW). finish asks once more
# when the process still runs 20 s later, as a user clicks again: the toolkit drops a close
# that comes while the window is disabled.
close_window() {
  closed_window=$1
  python3 "$here/close_window.py" "$1"
}
# Prints process $1's toolkit grab, event queues, shown windows and threads, when gdb is there.
dump_toolkit() {
  command -v gdb >/dev/null || return 0
  timeout 60 gdb -p "$1" -batch -x "$here/toplevels.gdb" -ex "thread apply all bt 30" 2>/dev/null |
    grep -E "^(Thread|#|toolkit (grab|queue)|xlib queued|shown window)" >&2
}
# Whether window $2 of process $1 still shows.
window_shows() {
  xdotool search --all --onlyvisible --pid "$1" --name "" 2>/dev/null | grep -qx "$2"
}
# Waits (at most 60 s, then kills) for process $1 to end; answers its exit status. tail looks
# at the process every tenth of a second (its default is a whole second). A window that took
# its close is gone within moments, though the process may take longer to end: one that still
# shows 5 s after the request had it dropped and is asked again at once; otherwise the close
# is asked again when the process still runs 20 s after it. A process that has to be killed
# first prints where its threads stood, when gdb is there.
finish() {
  if [ -n "${closed_window:-}" ] && ! timeout 5 tail --pid="$1" -s 0.1 -f /dev/null &&
    { window_shows "$1" "$closed_window" || ! timeout 15 tail --pid="$1" -s 0.1 -f /dev/null; }; then
    echo "note: process $1 still runs after its window was asked to close; asked again" >&2
    python3 "$here/close_window.py" "$closed_window" 2>/dev/null
    # Under load the toolkit has been seen to drop both requests with nothing waiting in its
    # queues. The harness then closes its frames itself on SIGTERM; the program has no such
    # handler and ends with 143, which its checks report.
    if ! timeout 20 tail --pid="$1" -s 0.1 -f /dev/null; then
      echo "note: process $1 ignored the second close request too; its state, then SIGTERM:" >&2
      dump_toolkit "$1"
      kill -TERM "$1" 2>/dev/null
    fi
  fi
  closed_window=
  if ! timeout 60 tail --pid="$1" -s 0.1 -f /dev/null; then
    echo "process $1 did not end within 60 s; its toolkit state and threads:" >&2
    dump_toolkit "$1"
    # The windows it still holds keep a toolkit program running (* marks a shown one).
    echo "its windows:" >&2
    local shown w
    shown=" $(xdotool search --all --onlyvisible --pid "$1" --name "" 2>/dev/null | tr '\n' ' ') "
    for w in $(xdotool search --all --pid "$1" --name "" 2>/dev/null); do
      [[ $shown == *" $w "* ]] && echo "  * $w $(xdotool getwindowname "$w" 2>/dev/null)" >&2 ||
        echo "    $w $(xdotool getwindowname "$w" 2>/dev/null)" >&2
    done
    kill -9 "$1" 2>/dev/null
  fi
  wait "$1"
}

vask_tool=${tool:-$3/tools/vask-tool/vask-tool}
conf="$XDG_CONFIG_HOME/Ostrel/Vask Sample Editor.conf"
# The program's temporary folder lives here; it must be gone after each exit.
export TMPDIR=$work/tmp
mkdir -p "$TMPDIR"
read -r screen_w screen_h < <(xdotool getdisplaygeometry)

# Geometry of window $1 as "X Y W H".
geometry_of() {
  xdotool getwindowgeometry --shell "$1" | awk -F= '/^X=/{x=$2}/^Y=/{y=$2}/^WIDTH=/{w=$2}/^HEIGHT=/{h=$2}END{print x, y, w, h}'
}
# Waits (at most 20 s) until window $1's geometry is "$2".
wait_geometry() {
  local i
  for i in $(seq 200); do
    [ "$(geometry_of "$1")" = "$2" ] && return 0
    nap 0.1
  done
  return 1
}
# The value of key $2 in group $1 of the configuration file.
conf_value() {
  awk -v g="[$1]" -v k="$2" '$0 == g {on=1; next} /^\[/ {on=0} on && index($0, k "=") == 1 {print substr($0, length(k) + 2)}' "$conf"
}
# Ends the program with Ctrl+Q, as a user does.
quit_with_keys() {
  xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
  xdotool key ctrl+q
}
# The checks after every exit: status 0, no sanitizer report, no temporary folder left.
check_exit() {
  [ "$1" -eq 0 ] || fail "$2: the program exited with $1"
  check_log "$work/program.log" "$2"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$2: the temporary folder was left: $(ls -A "$TMPDIR")"
}
# The features harness (vask-harness features): its log and standard error, and the helpers
# of the sections that drive it ($fpid, $fid and $fout the running one, $bk its store folder).
feat=$work/features
mkdir -p "$feat"
# Reads the harness's lines until one matches $1 (a grep pattern); 1 when it never came.
wait_line() {
  local line
  while IFS= read -r -t 120 line <&"$fout"; do
    echo "$line" >>"$feat/harness.log"
    grep -q -e "$1" <<<"$line" && return 0
  done
  return 1
}
# Reads the lines of descriptor $1, each appended to file $2, until one matches $3 (at most $4
# seconds apart, 60 unless given); the line is left in last_line.
read_until() {
  local line
  while IFS= read -r -t "${4:-60}" line <&"$1"; do
    echo "$line" >>"$2"
    if grep -q -e "$3" <<<"$line"; then last_line=$line; return 0; fi
  done
  return 1
}
# In folder $1, two.vsmpproj: two one-second sines, C4 on key 48 and G4 on key 60 (sox and
# vask-tool import).
two_zone_project() {
  sox -n -r 44100 -c 1 -b 16 "$1/C4.wav" synth 1.0 sine 262 && sox -n -r 44100 -c 1 -b 16 "$1/G4.wav" synth 1.0 sine 392 ||
    fail "sox"
  "$tool" import "$1/two.vsmpproj" --mode single --start-key 48 "$1/C4.wav" >/dev/null &&
    "$tool" import "$1/two.vsmpproj" --mode single --start-key 60 "$1/G4.wav" >/dev/null || fail "vask-tool import"
}
# Ctrl+Q in window $1 of process $2, answering No when it asks to save the changes.
quit_without_saving() {
  local box
  quit_with_keys "$1"
  box=$(box_of "Save Changes" "$2" 20)
  if [ -n "$box" ]; then
    timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key alt+n
  fi
}
# Waits for the harness process $1 to end; the lines it still wrote to descriptor $2 go to
# file $3 (read for at most 10 s); an exit status other than 0 fails as "$4 exited with STATUS".
finish_harness() {
  local status
  finish "$1"
  status=$?
  timeout 10 cat <&"$2" >>"$3"
  [ "$status" -eq 0 ] || fail "$4 exited with $status"
}
# Ends the section of harness process $1 (its lines on descriptor $2) that writes them to
# $3/out.log and its standard error to $3/err.log: finish_harness as "$4", then each picture
# given after $4 must be in $shots and the error log must hold no sanitizer report; on a
# failure both logs are shown and the run ends.
end_harness_section() {
  local dir=$3 name=$4 shot
  finish_harness "$1" "$2" "$dir/out.log" "$name"
  shift 4
  for shot; do [ -s "$shots/$shot" ] || fail "$shot missing"; done
  check_log "$dir/err.log" "$name"
  [ "$failed" -eq 0 ] || { cat "$dir/out.log" "$dir/err.log" >&2; exit 1; }
}
# The visible window of the harness named exactly $1 other than $2.
other_window() {
  local w i
  for i in $(seq 600); do
    for w in $(xdotool search --all --onlyvisible --pid "$fpid" --name "^$1\$" 2>/dev/null); do
      [ "$w" != "${2:-}" ] && { echo "$w"; return 0; }
    done
    nap 0.1
  done
  return 1
}
# Answers chooser $1 with path $2 until the harness prints a line matching $3. The path goes
# into the chooser's location entry (ctrl+l opens it where it has one), and Return only once
# the harness says the entry holds it: keys sent before the chooser takes them are lost, and
# the entry's completion can change what was typed.
answer_chooser() {
  local try line
  for try in $(seq 10); do
    # Gone: it took the path, and the line is still to come.
    xdotool search --all --onlyvisible --pid "$fpid" --name "" 2>/dev/null | grep -qx "$1" || break
    # Keys go only to the chooser: typed into the dialog behind it they would answer that.
    if timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null; then
      xdotool key ctrl+l ctrl+a
      xdotool type --delay 20 "$2"
    fi
    while IFS= read -r -t 3 line <&"$fout"; do
      echo "$line" >>"$feat/harness.log"
      grep -q -e "$3" <<<"$line" && return 0
      [ "$line" != "chooser-entry: $2" ] || xdotool key Return
    done
  done
  wait_line "$3"
}
# Starts the features harness on the store with the arguments given.
start_features() {
  coproc FEATURES { exec "$harness" features --sim="$bk/store" "$@" 2>>"$feat/harness.err"; }
  fpid=$FEATURES_PID
  exec {fout}<&"${FEATURES[0]}"
  wait_line "^features: ready" || fail "the features harness did not connect ($*)"
  fid=$(window_of "$fpid")
  [ -n "$fid" ] || { fail "the features harness's window did not appear ($*)"; kill "$fpid" 2>/dev/null; }
}
# Quits the features harness and checks its exit.
stop_features() {
  local status killed=0
  # After a failed step a dialog may still hold the window: Ctrl+Q would wait for it.
  if [ "$failed" -ne 0 ]; then kill "$fpid" 2>/dev/null; killed=1; elif [ -n "$fid" ]; then quit_with_keys "$fid"; fi
  finish "$fpid"
  status=$?
  timeout 10 cat <&"$fout" >>"$feat/harness.log"
  [ "$status" -eq 0 ] || [ "$killed" = 1 ] || fail "vask-harness features exited with $status ($1)"
}
# The box titled $1 of process $2, once it shows (empty when none came within $3 s).
box_of() {
  find_window "$2" "^$1\$" "${3:-60}"
}
# Starts the program with the arguments given; $pid is the process.
start_with() {
  "$program" "$@" >"$work/program.log" 2>&1 &
  pid=$!
}
# Takes a picture of window $1 into $2 once the window is drawn: two pictures in a row with
# the same pixels and more than 100 colours (a window not drawn yet is one flat colour).
drawn_picture() {
  local info last=""
  for _ in $(seq 1 100); do
    if import -window "$1" "$2" 2>/dev/null; then
      info=$(identify -format "%# %k" "$2" 2>/dev/null)
      [ "${info##* }" -gt 100 ] 2>/dev/null && [ "$info" = "$last" ] && return 0
      last=$info
    fi
    nap 0.1
  done
  return 1
}
# Quits the program once its window shows and checks the window's title is "$1".
title_then_quit() {
  local id name
  id=$(window_of "$pid")
  if [ -z "$id" ]; then fail "$2: no window"; kill "$pid" 2>/dev/null; return; fi
  name=$(xdotool getwindowname "$id")
  [ "$name" = "$1" ] || fail "$2: window title '$name', wanted '$1'"
  [ -z "${3:-}" ] || drawn_picture "$id" "$shots/$3" || fail "$2: no screenshot of the drawn window"
  quit_with_keys "$id"
}

# 1. The program's first start: its window, titled after the new project, 1024 x 720 and
# centred, showing the one-page editor with no audio device error; it cannot be made smaller. Ctrl+Q ends it with status 0, and the configuration
# file then holds the defaults and the window's geometry.
section_first_start() {
rm -f "$shots/program-start.png"
"$program" >"$work/program.log" 2>&1 &
pid=$!
id=$(window_of "$pid")
if [ -z "$id" ]; then
  fail "the program's window did not appear"
  kill "$pid" 2>/dev/null
else
  name=$(xdotool getwindowname "$id")
  [ "$name" = "Instrument - Vask Sample Editor" ] || fail "window title '$name'"
  want="$(( (screen_w - 1024) / 2 )) $(( (screen_h - 720) / 2 )) 1024 720"
  wait_geometry "$id" "$want" || fail "first start: geometry $(geometry_of "$id"), wanted $want"
  drawn_picture "$id" "$shots/program-start.png" || fail "no screenshot of the drawn program"
  # The null audio backend opened without complaint: no device error box came up.
  [ -z "$(xdotool search --all --onlyvisible --name "Audio Device Error" 2>/dev/null)" ] ||
    fail "an \"Audio Device Error\" box appeared at start-up"
  # No window manager runs to enforce it: the size hints the window gives one are checked.
  xprop -id "$id" WM_NORMAL_HINTS | grep -q "minimum size: 1024 by 720" ||
    fail "minimum size hint: $(xprop -id "$id" WM_NORMAL_HINTS | tr '\n' ' ')"
  quit_with_keys "$id"
fi
finish "$pid"
check_exit $? "first start"
[ -s "$shots/program-start.png" ] || fail "program-start.png missing"
docs=$(conf_value Global WorkingDir)
[ -n "$docs" ] && [ -d "$docs" ] || fail "WorkingDir '$docs' is not a folder"
# The audio level is the default level (0.8 as a float) that opening the devices at start-up
# sets again.
for kv in "DefaultProjectDir=$docs/VaskSampleEditor3Projects" AudioLevel=0.800000011920929 ToolTipEnable=1 PlayKbdEnable=1 \
  OutputCodec=0 ConsolidateAtSave=1 RecordTrig=0 RecordCountIn=4 RecordThreshold=-40 InputMono=0 \
  CreateProjectFolder=0 MediaFilesDir= ProjectFileDir=; do
  value=$(conf_value Global "${kv%%=*}")
  [ "$value" = "${kv#*=}" ] || fail "first exit: ${kv%%=*}='$value', wanted '${kv#*=}'"
done
[ "$(awk '/^\[Global\]/{on=1;next} /^\[/{on=0} on && /=/' "$conf" | wc -l)" -eq 14 ] || fail "the file does not hold 14 /Global keys"
[ -d "$docs/VaskSampleEditor3Projects" ] || fail "the default project folder was not made"
for key in PosX PosY SizeX SizeY IsMaximized; do
  [ -n "$(conf_value Window "$key")" ] || fail "/Window/$key missing"
done
}

# 2. A moved and resized window comes back where it was left. A second start meanwhile
# shows the "already running" box and ends without a window; the first stays.
section_moved_window() {
"$program" >"$work/program.log" 2>&1 &
pid=$!
id=$(window_of "$pid")
if [ -z "$id" ]; then
  fail "second start: no window"
  kill "$pid" 2>/dev/null
else
  xdotool windowmove "$id" 40 30 windowsize "$id" 1100 760
  wait_geometry "$id" "40 30 1100 760" || fail "the window did not move: $(geometry_of "$id")"
  "$program" >"$work/second.log" 2>&1 &
  second=$!
  box=$(find_window "$second" "^Vask Sample Editor$" 60)
  if [ -z "$box" ]; then
    fail "the second instance showed no box"
    kill "$second" 2>/dev/null
  else
    import -window "$box" "$shots/program-already-running.png" || true
    xdotool windowfocus --sync "$box" 2>/dev/null || xdotool windowfocus "$box"
    xdotool key Return
  fi
  # Start-up refused: the toolkit ends the process with its failed-start status.
  finish "$second"
  status=$?
  [ "$status" -eq 255 ] || fail "the second instance ended with $status"
  check_log "$work/second.log" "second instance"
  [ -z "$(xdotool search --all --onlyvisible --pid "$second" 2>/dev/null)" ] || fail "the second instance left a window"
  [ "$(geometry_of "$id")" = "40 30 1100 760" ] || fail "the first instance changed: $(geometry_of "$id")"
  # Closed as a window manager closes it this time.
  close_window "$id"
fi
finish "$pid"
check_exit $? "moved window"
"$program" >"$work/program.log" 2>&1 &
pid=$!
id=$(window_of "$pid")
if [ -n "$id" ]; then
  wait_geometry "$id" "40 30 1100 760" || fail "geometry not restored: $(geometry_of "$id")"
  quit_with_keys "$id"
else
  fail "third start: no window"
  kill "$pid" 2>/dev/null
fi
finish "$pid"
check_exit $? "restored window"
}

# 3. Persistence of edited values: the file edited by hand is what the next start loads,
# with a vanished working folder replaced by the documents folder.
section_edited_settings() {
mkdir -p "$work/gone" && rm -rf "$work/gone"
sed -i -e 's/^OutputCodec=.*/OutputCodec=2/' -e 's/^RecordThreshold=.*/RecordThreshold=-37.5/' \
  -e "s|^WorkingDir=.*|WorkingDir=$work/gone|" "$conf"
shown=$("$vask_tool" settings show)
for kv in OutputCodec=2 RecordThreshold=-37.5 "WorkingDir=$docs" "DefaultProjectDir=$docs/VaskSampleEditor3Projects"; do
  grep -qxF "$kv" <<<"$shown" || fail "settings show lacks $kv"
done
"$program" >"$work/program.log" 2>&1 &
pid=$!
id=$(window_of "$pid")
if [ -n "$id" ]; then quit_with_keys "$id"; else fail "fourth start: no window"; kill "$pid" 2>/dev/null; fi
finish "$pid"
check_exit $? "edited settings"
for kv in OutputCodec=2 RecordThreshold=-37.5 "WorkingDir=$docs"; do
  [ "$(conf_value Global "${kv%%=*}")" = "${kv#*=}" ] || fail "after the edit: ${kv%%=*}='$(conf_value Global "${kv%%=*}")'"
done
sed -i 's/^OutputCodec=.*/OutputCodec=abc/' "$conf"
"$vask_tool" settings show | grep -qxF OutputCodec=0 || fail "an unreadable OutputCodec does not give the default"
}

# 4. Opening from the command line, as a file manager does: a fixture project with two zones
# of sox-made WAV files opens by its name, typed in its own folder; Ctrl+Q then leaves it
# first in the recent list (by its whole path) and
# its folder as the project folder; a program killed with another project open keeps the list
# as it was. Two arguments open nothing; a missing project shows the
# project manager's "Open failed" box; an audio file opens nothing and asks nothing; a
# sample file offers the project beside it (answered No, then Yes), or says that none was found.
section_open_by_argument() {
if command -v sox >/dev/null && [ -x "$vask_tool" ]; then
  dir=$work/projects
  mkdir -p "$dir/samples"
  sox -n -r 44100 -b 16 -c 1 "$dir/a.wav" synth 0.4 sine 440 &&
    sox -n -r 44100 -b 16 -c 1 "$dir/b.wav" synth 0.4 sine 660 || fail "sox made no WAV files"
  "$vask_tool" import "$dir/p.vsmpproj" --mode add "$dir/a.wav" "$dir/b.wav" >/dev/null 2>&1 ||
    fail "vask-tool import made no project"
  rm -f "$shots/program-project.png"
  # Named from the folder it is started in, as typed in a terminal; the history keeps the
  # whole path.
  pushd "$dir" >/dev/null || fail "no folder $dir"
  start_with p.vsmpproj
  popd >/dev/null || fail "no folder to return to"
  title_then_quit "p - Vask Sample Editor" "open by argument" program-project.png
  finish "$pid"
  check_exit $? "open by argument"
  [ -s "$shots/program-project.png" ] || fail "program-project.png missing"
  [ "$(conf_value FileHistory file1)" = "$dir/p.vsmpproj" ] ||
    fail "/FileHistory/file1 is '$(conf_value FileHistory file1)'"
  [ "$(conf_value Global ProjectFileDir)" = "$dir" ] || fail "ProjectFileDir is '$(conf_value Global ProjectFileDir)'"

  # Killed instead of closed, the program keeps no new recent entry: the list is written
  # only by a normal close.
  cp "$dir/p.vsmpproj" "$dir/k.vsmpproj"
  start_with "$dir/k.vsmpproj"
  id=$(window_of "$pid")
  if [ -n "$id" ]; then
    [ "$(xdotool getwindowname "$id")" = "k - Vask Sample Editor" ] || fail "killed: k.vsmpproj did not open"
  else
    fail "killed: no window"
  fi
  kill -9 "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -rf "${TMPDIR:?}"/*  # what the killed program could not remove
  [ "$(conf_value FileHistory file1)" = "$dir/p.vsmpproj" ] ||
    fail "after a kill /FileHistory/file1 is '$(conf_value FileHistory file1)'"
  grep -qF "k.vsmpproj" "$conf" && fail "after a kill the configuration file names k.vsmpproj"

  start_with "$dir/p.vsmpproj" "$dir/p.vsmpproj"
  title_then_quit "Instrument - Vask Sample Editor" "two arguments"
  finish "$pid"
  check_exit $? "two arguments"

  start_with "$dir/missing.vsmpproj"
  box=$(box_of "Open failed" "$pid")
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key --window "$box" Return
  else
    fail "a missing project showed no \"Open failed\" box"
  fi
  title_then_quit "Instrument - Vask Sample Editor" "missing project"
  finish "$pid"
  check_exit $? "missing project"

  start_with "$dir/a.wav"
  title_then_quit "Instrument - Vask Sample Editor" "audio file"
  finish "$pid"
  check_exit $? "audio file"
  grep -q . <(xdotool search --all --onlyvisible --pid "$pid" --name "." 2>/dev/null) && fail "audio file: a box stayed"

  # The matching project: "a.vriproj" beside "a.vsmp3", answered No (the default button).
  cp "$dir/p.vsmpproj" "$dir/samples/a.vriproj"
  cp "$dir/a.wav" "$dir/b.wav" "$dir/samples/"  # its media, where the project looks for them
  : >"$dir/samples/a.vsmp3"
  start_with "$dir/samples/a.vsmp3"
  box=$(box_of "Open Matching Project File" "$pid")
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key --window "$box" Return
  else
    fail "no \"Open Matching Project File\" question"
  fi
  title_then_quit "Instrument - Vask Sample Editor" "matching project, No"
  finish "$pid"
  check_exit $? "matching project, No"

  # The same question answered Yes (its mnemonic) opens the project beside the sample file.
  start_with "$dir/samples/a.vsmp3"
  box=$(box_of "Open Matching Project File" "$pid")
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key alt+y
  else
    fail "no \"Open Matching Project File\" question to answer Yes"
  fi
  title_then_quit "a - Vask Sample Editor" "matching project, Yes"
  finish "$pid"
  check_exit $? "matching project, Yes"

  : >"$dir/lone.vsmp4"
  start_with "$dir/lone.vsmp4"
  box=$(box_of "Cannot Open File" "$pid")
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key --window "$box" Return
  else
    fail "a sample file alone showed no \"Cannot Open File\" box"
  fi
  title_then_quit "Instrument - Vask Sample Editor" "sample file alone"
  finish "$pid"
  check_exit $? "sample file alone"
else
  echo "opening by argument: skipped (no sox or vask-tool)"
fi
}

# Generate (Ctrl+G) in a project over note-named recordings: the sample file appears
# beside the project, byte for byte what "vask-tool codec generate" writes for it.
section_generate() {
if command -v sox >/dev/null && [ -x "$vask_tool" ]; then
  gen=$work/generate
  mkdir -p "$gen/ref"
  for note in C4 "F#4" A4; do
    sox -n -r 44100 -b 16 -c 2 "$gen/Piano $note.wav" synth 0.4 sine 440 vol 0.5 || fail "sox: Piano $note"
  done
  "$vask_tool" import "$gen/piano.vsmpproj" --mode auto --root-from-name "$gen/Piano C4.wav" "$gen/Piano F#4.wav" \
    "$gen/Piano A4.wav" >/dev/null 2>&1 || fail "vask-tool import made no note-named project"
  "$vask_tool" codec generate "$gen/piano.vsmpproj" --version-index 3 --out "$gen/ref" >/dev/null ||
    fail "vask-tool codec generate"
  rm -f "$shots/program-generate.png"
  start_with "$gen/piano.vsmpproj"
  id=$(window_of "$pid")
  if [ -z "$id" ]; then
    fail "generate: no window"; kill "$pid" 2>/dev/null
  else
    xdotool windowfocus --sync "$id" 2>/dev/null; xdotool key ctrl+g
    for _ in $(seq 1 600); do [ -s "$gen/piano.vsmp3" ] && break; nap 0.1; done
    [ -s "$gen/piano.vsmp3" ] || fail "generate: no sample file beside the project"
    # In the one-page editor the progress panel is hidden and "Generate complete." reaches the
    # page's status line only as a state: its final record is "Saved" with the green done mark.
    # Wait for two equal pictures in a row that show the mark in the page's top rows.
    done_mark() {
      convert "$1" -alpha off -crop 100%x150+0+0 +repage -fuzz 8% -fill black +opaque "#109310" \
        -fill white -opaque "#109310" -format "%[fx:round(mean*w*h)]" info: 2>/dev/null
    }
    shot=$work/generate-shot.png
    rm -f "$shot.prev"
    green=0
    for _ in $(seq 1 100); do
      nap 0.2
      import -window "$id" "$shot" 2>/dev/null || continue
      if [ -f "$shot.prev" ] && cmp -s "$shot" "$shot.prev"; then
        green=$(done_mark "$shot")
        [ "${green:-0}" -gt 200 ] && break
      fi
      cp "$shot" "$shot.prev"
    done
    cp "$shot" "$shots/program-generate.png" || fail "generate: no screenshot"
    [ "${green:-0}" -gt 200 ] || fail "generate: the status line shows no done mark ($green pixels)"
    quit_with_keys "$id"
  fi
  finish "$pid"
  check_exit $? "generate"
  cmp -s "$gen/piano.vsmp3" "$gen/ref/piano.vsmp3" || fail "generate: the file differs from codec generate's"
fi
}

# Escape during Ctrl+G presses the one-page editor's CANCEL: "vask-harness app" (the program,
# no instrument) opens a project of 24 two-minute notes (one recording under 24 note names),
# which takes seconds to generate; once the sample file's temporary file appears, Escape. The
# harness prints the status line after the generation's end: "Generate cancelled.", pictured
# in program-generate-cancelled.png, and no sample file is left beside the project.
section_generate_escape() {
if command -v sox >/dev/null && [ -x "$vask_tool" ]; then
  local esc=$work/generate-escape status="" tmp_seen=0
  mkdir -p "$esc"
  # Long enough that a generation takes seconds; the open's cost grows with it too.
  sox -n -r 44100 -b 16 -c 2 "$esc/noise.wav" synth 60 pinknoise vol 0.5 || fail "sox: noise"
  for octave in 2 3 4 5; do
    for note in C D E F G A; do ln -s noise.wav "$esc/Long $note$octave.wav"; done
  done
  "$vask_tool" import "$esc/long.vsmpproj" --mode auto --root-from-name "$esc"/Long*.wav >/dev/null 2>&1 ||
    fail "vask-tool import made no project of long notes"
  rm -f "$shots/program-generate-cancelled.png"
  coproc ESCAPE { exec "$harness" app "$esc/long.vsmpproj" 2>"$esc/err"; }
  pid=$ESCAPE_PID
  exec {eout}<&"${ESCAPE[0]}"
  # The open reads every long note first: on a busy machine that takes more than a minute.
  id=$(find_window "$pid" "Vask Sample Editor" 180)
  if [ -z "$id" ]; then
    fail "generate and Escape: no window"; kill "$pid" 2>/dev/null
  else
    # Keys go to a window drawn and waiting: two equal pictures in a row.
    drawn_picture "$id" "$esc/ready.png" || fail "generate and Escape: the window was never drawn"
    xdotool windowfocus --sync "$id" 2>/dev/null; xdotool key ctrl+g
    for _ in $(seq 1 1200); do [ -e "$esc/long.vsmp3.tmp" ] && { tmp_seen=1; break; }; nap 0.05; done
    [ "$tmp_seen" = 1 ] || fail "generate and Escape: the generation never started writing"
    xdotool key Escape
    read_until "$eout" "$esc/log" "^status-line: " 120 && status=${last_line#status-line: }
    [ "$status" = "Generate cancelled." ] || fail "generate and Escape: the status line reads '$status'"
    drawn_picture "$id" "$shots/program-generate-cancelled.png" || fail "generate and Escape: no picture"
    quit_with_keys "$id"
  fi
  finish_harness "$pid" "$eout" "$esc/log" "generate and Escape: the harness"
  check_log "$esc/err" "generate and Escape"
  for left in long.vsmp3 long.vsmp3.tmp; do
    [ ! -e "$esc/$left" ] || fail "generate and Escape: $left was left beside the project"
  done
  [ "$failed" -eq 0 ] || { cat "$esc/log" "$esc/err" >&2; }
fi
}

# A folder of note-named WAV files imported by name (Ctrl+D) into an empty project, as a new
# user does: the folder chooser is answered by typing the folder's path, Ctrl+S saves. The
# saved zones, samples and media ids are those of the import page's run in vask-tool.
section_folder_import() {
if command -v sox >/dev/null && [ -x "$vask_tool" ]; then
  notes=$work/import
  mkdir -p "$notes/folder"
  while read -r note hz; do
    sox -n -r 44100 -b 16 -c 1 "$notes/folder/Piano $note.wav" synth 0.5 sine "$hz" fade 0 0.5 0.1 ||
      fail "sox: Piano $note"
  done <<<$'C4 261.63\nF#4 369.99\nA4 440'

  "$vask_tool" import-run "$notes/empty.vsmpproj" --add >/dev/null || fail "import-run made no empty project"
  "$vask_tool" import-run "$notes/ref.vsmpproj" --by-name "$notes/folder/Piano A4.wav" "$notes/folder/Piano C4.wav" \
    "$notes/folder/Piano F#4.wav" >/dev/null || fail "import-run --by-name"
  rm -f "$shots/program-import-folder.png"
  start_with "$notes/empty.vsmpproj"
  id=$(window_of "$pid")
  if [ -z "$id" ]; then
    fail "folder import: no window"; kill "$pid" 2>/dev/null
  else
    xdotool windowfocus --sync "$id" 2>/dev/null; xdotool key ctrl+d
    chooser=$(find_window "$pid" "^Adding folder" 30)
    if [ -z "$chooser" ]; then
      fail "folder import: Ctrl+D showed no folder chooser"
    else
      # A new user's chooser opens on the recent files, where a typed path is not taken:
      # Alt+Home goes to the home folder first, Ctrl+L opens the location field.
      # On a busy machine a typed path can be lost: typed again while the chooser stays open.
      xdotool windowfocus --sync "$chooser" 2>/dev/null
      xdotool key alt+Home; nap 0.5
      for _ in 1 2 3; do
        # Typed only into the chooser: in the window behind it the keys would edit the project.
        if timeout 10 xdotool windowfocus --sync "$chooser" 2>/dev/null; then
          xdotool key ctrl+l; nap 0.5
          xdotool key ctrl+a
          xdotool type --delay 30 "$notes/folder/"; nap 0.5
          xdotool key Return
        fi
        for _ in $(seq 1 50); do
          [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "^Adding folder" 2>/dev/null)" ] && break 2
          nap 0.2
        done
      done
      [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "^Adding folder" 2>/dev/null)" ] ||
        fail "folder import: the chooser stayed open"
    fi
    # Ctrl+S saves the project beside the opened one, under the instrument's name.
    saved=$notes/Instrument.vsmpproj
    # On a loaded machine the import may still be adding files when the first Ctrl+S arrives,
    # which then saves nothing: ask again every two seconds until the three zones are saved.
    for i in $(seq 0 149); do
      if [ $((i % 10)) = 0 ]; then xdotool windowfocus --sync "$id" 2>/dev/null; xdotool key ctrl+s; fi
      grep -q "m_zones.size = 3" "$saved" 2>/dev/null && break
      nap 0.2
    done
    import -window "$id" "$shots/program-import-folder.png" || fail "folder import: no screenshot"
    quit_with_keys "$id"
  fi
  finish "$pid"
  check_exit $? "folder import"
  if ! grep -q "m_zones.size = 3" "$saved" 2>/dev/null; then
    fail "folder import: the saved project holds no three zones"
  else
    differences=$("$vask_tool" project diff "$notes/ref.vsmpproj" "$saved" | grep -E "zone|stroke|media")
    [ -z "$differences" ] || fail "folder import: zones, samples or media files differ from import-run's: $differences"
  fi
  # The import page itself, never shown in the simple mode: vask-harness shows it over the
  # saved project with the first file focused (its list holds the three files).
  if [ -s "$saved" ]; then
    rm -f "$shots/import-page.png"
    page_out=$(timeout 120 "$harness" import-page "$saved" --shot "$shots/import-page.png" 2>"$work/harness.log")
    check_log "$work/harness.log" "import page"
    echo "$page_out" | grep -q "^import-page: 3 " || fail "import page: '$page_out'"
    [ -s "$shots/import-page.png" ] || fail "import page: no screenshot"
  fi
fi
}

# 5. The audio settings: Ctrl+, closes the devices and shows "Configuration" over the main
# window with the null backend's lists (screenshot). A format picked there with the pointer
# and the keys is written at once; Escape cancels, the devices reopen without an error box,
# and after Ctrl+Q the file holds the picked format.
section_configuration() {
rm -f "$shots/program-configuration.png"
start_with
id=$(window_of "$pid")
if [ -z "$id" ]; then
  fail "configuration: no window"; kill "$pid" 2>/dev/null
else
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
  xdotool key ctrl+comma
  dlg=$(box_of "Configuration" "$pid")
  if [ -z "$dlg" ]; then
    fail "Ctrl+, showed no \"Configuration\" dialog"
  else
    read -r fx fy fw fh < <(geometry_of "$id")
    read -r dx dy dw dh < <(geometry_of "$dlg")
    # Centred over the main window.
    [ $(( (dx + dw / 2) - (fx + fw / 2) )) -le 2 ] && [ $(( (fx + fw / 2) - (dx + dw / 2) )) -le 2 ] ||
      fail "the dialog is not centred over the main window: $dx $dy $dw $dh over $fx $fy $fw $fh"
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
    import -window "$dlg" "$shots/program-configuration.png" || fail "no screenshot of the configuration dialog"
    # The format list: a click opens its menu (one more shown window of the program) at the
    # entry shown, "VSMP 3" (code 0); the one below it is "VSMP 2" (code 1); the menu goes once
    # it is chosen.
    shown_count() { xdotool search --all --onlyvisible --pid "$pid" 2>/dev/null | wc -l; }
    before=$(shown_count)
    xdotool mousemove --window "$dlg" 100 56 click 1
    for i in $(seq 100); do [ "$(shown_count)" -gt "$before" ] && break; nap 0.1; done
    [ "$(shown_count)" -gt "$before" ] || fail "a click on the format list opened no menu"
    xdotool key Down Return
    for i in $(seq 100); do [ "$(shown_count)" -le "$before" ] && break; nap 0.1; done
    xdotool windowfocus --sync "$dlg" 2>/dev/null || xdotool windowfocus "$dlg"
    xdotool key Escape
    for i in $(seq 100); do
      [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "^Configuration\$" 2>/dev/null)" ] && break
      nap 0.1
    done
    [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "^Configuration\$" 2>/dev/null)" ] ||
      fail "Escape did not close the configuration dialog"
    [ -z "$(box_of "Audio Device Error" "$pid" 2)" ] || fail "reopening the devices showed an \"Audio Device Error\" box"
  fi
  quit_with_keys "$id"
fi
finish "$pid"
check_exit $? "configuration dialog"
[ -s "$shots/program-configuration.png" ] || fail "program-configuration.png missing"
[ "$(conf_value Global OutputCodec)" = 1 ] || fail "the format picked in the dialog: OutputCodec='$(conf_value Global OutputCodec)', wanted 1"
}

# 5b. The one-page editor in the program: started with the two-zone project as its argument,
# the main window (titled after the project) shows the simple page with the keyboard and the
# graph of the focused sample, drawn in the sample colour above the keyboard; enlarged as a
# user does, it is photographed (program-simple-page.png); resized to 1200 and 1400 pixels wide
# it shows the narrow and the wide layouts (program-simple-narrow.png, program-simple-wide.png),
# and Ctrl+Q ends it cleanly.
section_simple_page() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  sp=$work/simple
  mkdir -p "$sp"
  sox -n -r 44100 -c 1 -b 16 "$sp/C4.wav" synth 0.5 sine 262 && sox -n -r 44100 -c 1 -b 16 "$sp/G4.wav" synth 0.5 sine 392 ||
    fail "sox"
  "$tool" import "$sp/two.vsmpproj" --mode single --start-key 48 "$sp/C4.wav" >/dev/null &&
    "$tool" import "$sp/two.vsmpproj" --mode single --start-key 60 "$sp/G4.wav" >/dev/null || fail "vask-tool import"
  rm -f "$shots/program-simple-page.png"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "before the simple page: the temporary folder holds $(ls -A "$TMPDIR")"
  "$program" "$sp/two.vsmpproj" >"$work/program.log" 2>&1 &
  pid=$!
  id=$(find_window "$pid" "^two - Vask Sample Editor\$" 60)
  if [ -n "$id" ]; then
    xdotool windowsize --sync "$id" 1600 1000 2>/dev/null || xdotool windowsize "$id" 1600 1000
    # The sample colour in the upper part (graph and its range bar), once drawn.
    shot=$sp/page.png
    orange=0
    for _ in $(seq 1 100); do
      import -window "$id" "$shot" 2>/dev/null &&
        orange=$(convert "$shot" -alpha off -gravity north -crop 100%x70%+0+0 +repage -fuzz 10% \
          -fill black +opaque "#E08836" -fill white -opaque "#E08836" -format "%[fx:round(mean*w*h)]" info: 2>/dev/null)
      [ "${orange:-0}" -gt 5000 ] && break
      nap 0.1
    done
    [ "${orange:-0}" -gt 5000 ] || fail "simple page: no sample drawn in the graph ($orange pixels)"
    cp "$shot" "$shots/program-simple-page.png" || fail "simple page: no screenshot"
    # Narrowed to 1200 pixels the page takes its small sizes without the logo; widened to
    # 1400 again the logo comes back at the toolbar's right end (light pixels on its red).
    logo_pixels() {
      convert "$1" -alpha off -gravity northeast -crop 260x44+0+0 +repage -colorspace gray -threshold 80% \
        -format "%[fx:round(mean*w*h)]" info: 2>/dev/null
    }
    for width in 1200 1400; do
      xdotool windowsize --sync "$id" "$width" 1000 2>/dev/null || xdotool windowsize "$id" "$width" 1000
      light=-1
      # The page lays itself out after the resize: wait for two equal pictures in a row.
      rm -f "$shot.prev"
      for _ in $(seq 1 100); do
        nap 0.2
        # The program may still size itself after its first layout: ask again until it holds.
        have=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        if [ -n "$have" ] && [ "$have" != "$width" ]; then
          xdotool windowsize "$id" "$width" 1000 2>/dev/null
          rm -f "$shot.prev"
          continue
        fi
        import -window "$id" "$shot" 2>/dev/null || continue
        if [ -f "$shot.prev" ] && cmp -s "$shot" "$shot.prev"; then
          light=$(logo_pixels "$shot")
          if [ "$width" = 1200 ]; then [ "${light:-1}" -lt 50 ] && break; else [ "${light:-0}" -gt 300 ] && break; fi
        fi
        cp "$shot" "$shot.prev"
      done
      if [ "$width" = 1200 ]; then
        [ "${light:-1}" -lt 50 ] || fail "simple page at 1200 pixels: the logo still shows ($light light pixels)"
        cp "$shot" "$shots/program-simple-narrow.png" || fail "simple page: no narrow screenshot"
      else
        [ "${light:-0}" -gt 300 ] || fail "simple page at 1400 pixels: no logo ($light light pixels)"
        cp "$shot" "$shots/program-simple-wide.png" || fail "simple page: no wide screenshot"
      fi
    done
    quit_with_keys "$id"
  else
    fail "simple page: no window titled after the project"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  check_exit $? "simple page"
  [ -s "$shots/program-simple-page.png" ] || fail "program-simple-page.png missing"
  [ "$failed" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
fi
}

# 5d. Playback and recording with the null backend, which runs like a sound card. Started with
# a project of two long notes, Space plays the focused one: the graph's play cursor (its colour
# #A4AFB7, in a column the picture before playing did not have) is taken in two pictures at two
# different columns, the later one to the right (program-playing-1.png, program-playing-2.png);
# Space stops the looping note and the cursor goes. With the level trigger on, Ctrl+R arms, Space
# starts the take and Space stops it, and the take is kept (program-recorded.png); Ctrl+Q then
# ends the program with status 0 after the question answered No.
# The column with the most new cursor-coloured pixels of picture $1 against picture $2, when
# that line is at least 60 pixels long; else -1.
cursor_column() {
  local w h
  w=$(identify -format "%w" "$1" 2>/dev/null) && h=$(identify -format "%h" "$1" 2>/dev/null) || { echo -1; return; }
  convert \( "$1" -alpha off -fill black +opaque "#A4AFB7" -fill white -opaque "#A4AFB7" -colorspace gray \) \
    \( "$1" "$2" -alpha off -compose difference -composite -colorspace gray -threshold 0 \) \
    -compose multiply -composite -scale "${w}x1!" -depth 16 txt:- 2>/dev/null |
    awk -F'[,:() ]+' -v h="$h" 'NR > 1 && $3 + 0 > best { best = $3 + 0; x = $1 }
      END { print (best / 65535 * h >= 60 ? x : -1) }'
}
# Waits (at most 100 pictures) until two pictures of window $1 in a row are equal; the last is
# left in $2 and in $3.
still_picture() {
  rm -f "$3"
  for _ in $(seq 1 100); do
    import -window "$1" "$2" 2>/dev/null || continue
    [ -f "$3" ] && cmp -s "$2" "$3" && break
    cp "$2" "$3"
    nap 0.1
  done
}
section_playback() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  pb=$work/playback
  mkdir -p "$pb"
  sox -n -r 48000 -c 1 -b 16 "$pb/C4.wav" synth 6 sine 262 && sox -n -r 48000 -c 1 -b 16 "$pb/G4.wav" synth 6 sine 392 ||
    fail "sox"
  "$tool" import "$pb/two.vsmpproj" --mode single --start-key 48 "$pb/C4.wav" >/dev/null &&
    "$tool" import "$pb/two.vsmpproj" --mode single --start-key 60 "$pb/G4.wav" >/dev/null || fail "vask-tool import"
  rm -f "$shots/program-playing-1.png" "$shots/program-playing-2.png" "$shots/program-recorded.png"
  set_conf_values Global RecordTrig=1 || fail "record: the level trigger was not set"
  "$program" "$pb/two.vsmpproj" >"$work/program.log" 2>&1 &
  pid=$!
  id=$(find_window "$pid" "^two - Vask Sample Editor\$" 60)
  if [ -n "$id" ]; then
    xdotool windowsize --sync "$id" 1600 1000 2>/dev/null || xdotool windowsize "$id" 1600 1000
    # Still: two equal pictures in a row with the sample drawn.
    still_picture "$id" "$pb/shot.png" "$pb/before.png"
    timeout 10 xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    xdotool key space
    first=-1
    second=-1
    for _ in $(seq 1 300); do
      import -window "$id" "$pb/shot.png" 2>/dev/null || continue
      x=$(cursor_column "$pb/shot.png" "$pb/before.png")
      if [ "$x" -ge 0 ] && [ "$first" -lt 0 ]; then
        first=$x
        cp "$pb/shot.png" "$shots/program-playing-1.png"
      elif [ "$x" -ge 0 ] && [ "$first" -ge 0 ] && [ "$x" -ne "$first" ]; then
        # Moved on: the looping note brings it back to the loop's start, so a first picture
        # taken late (under load) may show it right of every later one.
        second=$x
        cp "$pb/shot.png" "$shots/program-playing-2.png"
        break
      fi
      nap 0.05
    done
    echo "playback: the play cursor at columns $first and $second"
    [ "$first" -ge 0 ] || fail "playback: Space showed no play cursor in the graph"
    [ "$second" -ge 0 ] || fail "playback: the play cursor did not move on from column $first"
    # The note loops: Space stops it, and the cursor goes.
    timeout 10 xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    xdotool key space
    gone=0
    for _ in $(seq 1 300); do
      import -window "$id" "$pb/shot.png" 2>/dev/null || continue
      [ "$(cursor_column "$pb/shot.png" "$pb/before.png")" -lt 0 ] && { gone=1; break; }
      nap 0.1
    done
    [ "$gone" = 1 ] || fail "playback: the play cursor stayed after Space stopped the note"
    # Recording with the null backend's input, the level trigger on: Ctrl+R arms (the graph
    # changes to the armed display), Space starts the take (its file grows in the temporary
    # folder), Space stops it and the take becomes the focused sample.
    import -window "$id" "$pb/still.png" 2>/dev/null
    xdotool key ctrl+r
    armed=0
    for _ in $(seq 1 300); do
      import -window "$id" "$pb/shot.png" 2>/dev/null || continue
      cmp -s "$pb/shot.png" "$pb/still.png" || { armed=1; break; }
      nap 0.1
    done
    [ "$armed" = 1 ] || fail "record: Ctrl+R did not arm"
    xdotool key space
    take=""
    for _ in $(seq 1 300); do
      take=$(find "$TMPDIR" -name ".rec_*.wav.part*" -size +1k 2>/dev/null | head -n 1)
      [ -n "$take" ] && break
      nap 0.1
    done
    [ -n "$take" ] || fail "record: Space did not start the armed take"
    xdotool key space
    kept=""
    for _ in $(seq 1 300); do
      kept=$(find "$TMPDIR" -name "rec_*.wav" 2>/dev/null | head -n 1)
      [ -n "$kept" ] && [ -z "$(find "$TMPDIR" -name ".rec_*.wav.part*" 2>/dev/null)" ] && break
      kept=""
      nap 0.1
    done
    [ -n "$kept" ] || fail "record: Space did not stop the take"
    still_picture "$id" "$pb/shot.png" "$pb/before.png"
    cp "$pb/shot.png" "$shots/program-recorded.png"
    quit_without_saving "$id" "$pid"
  else
    fail "playback: no window titled after the project"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  check_exit $? "playback"
  # What later sections of a whole run find: the level trigger off, as before this one.
  set_conf_values Global RecordTrig=0 || fail "record: the level trigger was not reset"
  [ "$failed" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
fi
}

# 5c. The one-page editor's toolbar in the program. In a fresh HOME a click on the open
# drop-down (the first arrow of the toolbar) shows one disabled "No Recent Projects" entry
# (program-simple-open-menu.png) and Escape closes it; the help drop-down's "About..." shows the
# About box (program-about.png), which Escape closes. Started with a project of a loud and a
# quiet note as its argument, Tools -> "Level" -> "Normalize" (keyboard navigation of the
# pop-up) raises the quiet note's gain and lowers the loud one's (program-simple-normalize.png,
# the focused loud note's lowered gain shown); Ctrl+S writes both gains (the program saves under
# the instrument's name beside the project); the open drop-down then lists the opened and the
# saved project (program-simple-open-recent.png).
section_simple_toolbar() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  tb=$work/toolbar
  mkdir -p "$tb/home" "$tb/config" "$tb/data" "$tb/cache"
  sox -n -r 44100 -c 1 -b 16 "$tb/loud.wav" synth 0.4 sine 262 vol 0.8 &&
    sox -n -r 44100 -c 1 -b 16 "$tb/quiet.wav" synth 0.4 sine 330 vol 0.2 || fail "sox"
  "$tool" import "$tb/levels.vsmpproj" --mode single --start-key 48 "$tb/loud.wav" >/dev/null &&
    "$tool" import "$tb/levels.vsmpproj" --mode single --start-key 60 "$tb/quiet.wav" >/dev/null || fail "vask-tool import"
  rm -f "$shots/program-simple-open-menu.png" "$shots/program-about.png" "$shots/program-simple-normalize.png" \
    "$shots/program-simple-open-recent.png"
  # Starts the program in the toolbar HOME with the arguments given, 1600 x 1000, once its
  # picture has settled; $pid and $id are the process and its window.
  tb_start() {
    HOME=$tb/home XDG_CONFIG_HOME=$tb/config XDG_DATA_HOME=$tb/data XDG_CACHE_HOME=$tb/cache \
      "$program" "$@" >"$work/program.log" 2>&1 &
    pid=$!
    id=$(window_of "$pid")
    [ -n "$id" ] || return 1
    xdotool windowsize --sync "$id" 1600 1000 2>/dev/null || xdotool windowsize "$id" 1600 1000
    rm -f "$tb/page.prev" "$tb/arrows.txt"
    for _ in $(seq 1 100); do
      nap 0.2
      import -window "$id" "$tb/page.png" 2>/dev/null || continue
      [ -f "$tb/page.prev" ] && cmp -s "$tb/page.png" "$tb/page.prev" && return 0
      cp "$tb/page.png" "$tb/page.prev"
    done
    return 0
  }
  # The screen position "X Y" of the centre of the toolbar's drop-down arrow number $1 from
  # the left (1 open, 2 save, 3 import, 4 tools, 5 help), found in the window's picture by
  # the arrow's image. The five are searched once for each start (the search is slow).
  tb_arrow() {
    local bg x y wx wy
    if [ ! -s "$tb/arrows.txt" ]; then
      bg=$(convert "$tb/page.png" -format "%[pixel:p{3,3}]" info:)
      convert "$here/../../resources/images/PNG_ARROW_DOWN_OFF.png" -background "$bg" -flatten "$tb/arrow.png" &&
        convert "$tb/page.png" -crop 1200x48+0+0 +repage "$tb/strip.png" || return 1
      # One search; its similarity map (brightest where the arrow fits best) gives the five
      # best places at least an arrow apart.
      rm -f "$tb/fit-0.png" "$tb/fit-1.png"
      compare -metric RMSE -subimage-search "$tb/strip.png" "$tb/arrow.png" "$tb/fit.png" >/dev/null 2>&1
      [ -s "$tb/fit-1.png" ] || return 1
      convert "$tb/fit-1.png" -colorspace gray -depth 16 txt:- |
        awk -F'[,: ()]+' 'NR > 1 {print $3, $1, $2}' | sort -k1,1rn -k2,2n -k3,3n |
        awk 'BEGIN {n = 0} {for (i = 0; i < n; i++) if ((X[i] - $2)^2 < 169 && (Y[i] - $3)^2 < 169) next
              X[n] = $2; Y[n] = $3; n++; print $2, $3; if (n == 5) exit}' | sort -n >"$tb/arrows.txt"
      [ "$(wc -l <"$tb/arrows.txt")" -eq 5 ] || return 1
    fi
    read -r x y < <(sed -n "${1}p" "$tb/arrows.txt")
    read -r wx wy _ < <(geometry_of "$id")
    echo "$((wx + x + 6)) $((wy + y + 6))"
  }
  # The program's shown pop-up windows (override-redirect, on the screen), one per line.
  tb_popups() {
    local w x y width
    for w in $(xdotool search --onlyvisible --pid "$pid" "" 2>/dev/null); do
      [ "$w" != "$id" ] || continue
      xwininfo -id "$w" 2>/dev/null | grep -q "Override Redirect State: yes" || continue
      read -r x y width _ < <(geometry_of "$w")
      [ "${x:--1}" -ge 0 ] && [ "${y:--1}" -ge 0 ] && [ "${width:-0}" -gt 20 ] && echo "$w"
    done
  }
  # The pop-up menu window, once shown (empty after $1 tenths of a second).
  tb_menu() {
    local w
    for _ in $(seq 1 "$1"); do
      w=$(tb_popups | head -n 1)
      [ -n "$w" ] && { echo "$w"; return 0; }
      nap 0.1
    done
  }
  # Waits until no pop-up menu of the program shows; false when one still does after 10 s.
  tb_no_menu() {
    for _ in $(seq 1 100); do
      [ -z "$(tb_popups)" ] && return 0
      nap 0.1
    done
    return 1
  }
  # Clicks drop-down arrow $1 and answers its menu window.
  tb_open() {
    local at try
    at=$(tb_arrow "$1") || { fail "toolbar: drop-down arrow $1 not found"; return 1; }
    # A click a loaded X server hands on before the toolbar takes it opens nothing; with no
    # menu and no other pop-up after 10 s the arrow is clicked again, three times at most.
    menu=
    for try in 1 2 3; do
      # shellcheck disable=SC2086
      timeout 10 xdotool mousemove $at click 1 || fail "toolbar: click on drop-down arrow $1"
      menu=$(tb_menu 100)
      [ -z "$menu" ] && [ "$try" -lt 3 ] || break
      echo "note: toolbar drop-down $1 showed no menu after 10 s; clicking it again" >&2
    done
    [ -n "$menu" ] || { fail "toolbar: drop-down $1 shows no menu"; return 1; }
  }
  if tb_start; then
    if tb_open 1; then
      read -r _ _ mw mh < <(geometry_of "$menu")
      # One entry; Escape closes the menu.
      [ "${mh:-999}" -lt 60 ] || fail "open drop-down: a menu ${mw}x${mh}, not one entry"
      import -window root -crop "$((mw + 40))x$((mh + 80))+$(($(geometry_of "$menu" | cut -d' ' -f1) - 20))+$(($(geometry_of "$menu" | cut -d' ' -f2) - 60))" \
        +repage "$shots/program-simple-open-menu.png" || fail "open drop-down: no screenshot"
      xdotool key Escape
      tb_no_menu || fail "open drop-down: Escape did not close the menu"
    fi
    # Help, "About..." (the second entry) shows the About box; Escape closes it.
    if tb_open 5; then
      xdotool key Down Down Return
      about=$(box_of "About Vask Sample Editor" "$pid" 20)
      if [ -n "$about" ]; then
        still_picture "$about" "$tb/about.png" "$tb/about.prev"
        cp "$tb/about.png" "$shots/program-about.png" || fail "About: no screenshot"
        timeout 10 xdotool windowfocus --sync "$about" 2>/dev/null || xdotool windowfocus "$about"
        xdotool key Escape
        gone=0
        for _ in $(seq 1 100); do
          [ -z "$(xdotool search --all --onlyvisible --pid "$pid" --name "^About " 2>/dev/null)" ] && { gone=1; break; }
          nap 0.1
        done
        [ "$gone" = 1 ] || fail "About: Escape did not close the box"
      else
        fail "Help, About...: no About box"
      fi
    fi
    quit_with_keys "$id"
  else
    fail "toolbar: no window"
  fi
  finish "$pid"
  check_exit $? "toolbar, fresh HOME"
  # The samples' gains (the deepest m_gain lines) of the newest project file: the program saves
  # under the instrument's name beside the project it opened.
  gains() { awk '/^          m_gain = / {print $3}' "$(ls -t "$tb"/*.vsmpproj | head -n 1)" | sort -g | tr '\n' ' '; }
  before=$(gains)
  if tb_start "$tb/levels.vsmpproj"; then
    if tb_open 4; then
      # "Level" is the only entry; Right opens its sub-menu on "Normalize".
      xdotool key Down Right
      nap 0.3
      xdotool key Return
      tb_no_menu || fail "tools drop-down: the menu stayed open"
      xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
      nap 0.5
      import -window "$id" "$shots/program-simple-normalize.png" || fail "normalize: no screenshot"
      timeout 10 xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
      xdotool key ctrl+s
      for _ in $(seq 1 100); do [ "$(gains)" != "$before" ] && break; nap 0.2; done
      read -r low high < <(gains)
      awk -v l="${low:-1}" -v h="${high:-1}" 'BEGIN { exit !(l < 0.7 && h > 2.0) }' ||
        fail "Tools, Level, Normalize: the saved gains are '${low:-} ${high:-}' (before: $before)"
      # The project opened by argument is now the recent project.
      if tb_open 1; then
        read -r _ _ rw rh < <(geometry_of "$menu")
        # Both projects (the opened one and the one just saved) are listed: taller and wider.
        [ "${rh:-0}" -gt "${mh:-0}" ] && [ "${rw:-0}" -gt "${mw:-0}" ] ||
          fail "open drop-down: a ${rw}x${rh} menu after the save, ${mw}x${mh} with no recent project"
        import -window root -crop "$((rw + 40))x$((rh + 80))+$(($(geometry_of "$menu" | cut -d' ' -f1) - 20))+$(($(geometry_of "$menu" | cut -d' ' -f2) - 60))" \
          +repage "$shots/program-simple-open-recent.png" || fail "open drop-down: no screenshot of the recent project"
        xdotool key Escape
        tb_no_menu || fail "open drop-down: Escape did not close the recent menu"
      fi
    fi
    quit_with_keys "$id"
  else
    fail "toolbar: no window for levels.vsmpproj"
  fi
  finish "$pid"
  check_exit $? "toolbar, levels project"
  for f in program-simple-open-menu.png program-about.png program-simple-normalize.png program-simple-open-recent.png; do
    [ -s "$shots/$f" ] || fail "$f missing"
  done
fi
}

# 5d. The magnifier key of the one-page editor: the same two-zone project; with the page
# focused (a click on the toolbar's free part) and the pointer over the graph, holding 'M' shows
# about 200 ms around the pointer (program-simple-magnified.png), and releasing it brings the
# whole view back.
section_simple_magnifier() {
if [ -n "$tool" ] && command -v sox >/dev/null && [ ! -s "${sp:-}/two.vsmpproj" ]; then
  fail "magnifier: no two-zone project (the simple page's section makes it, earlier in the same group)"
fi
if [ -n "$tool" ] && [ -s "${sp:-}/two.vsmpproj" ]; then
  rm -f "$shots/program-simple-magnified.png"
  "$program" "$sp/two.vsmpproj" >"$work/program.log" 2>&1 &
  pid=$!
  id=$(find_window "$pid" "^two - Vask Sample Editor\$" 60)
  if [ -n "$id" ]; then
    mag=$work/magnify
    mkdir -p "$mag"
    # Sized as a user does (the frame may keep a smaller size on a small screen).
    xdotool windowsize --sync "$id" 1600 1000 2>/dev/null || xdotool windowsize "$id" 1600 1000
    # The middle of the plot, whatever the window's size: 30 to 90 % across, 25 to 60 % down.
    plot_of() {
      local w h
      read -r w h < <(identify -format '%w %h\n' "$1" 2>/dev/null)
      convert "$1" -alpha off -crop "$((w * 60 / 100))x$((h * 35 / 100))+$((w * 30 / 100))+$((h * 25 / 100))" \
        +repage "$2" 2>/dev/null
    }
    # A settled picture: the window at the asked size (the program may still size itself after
    # its first layout) and three equal pictures in a row.
    settled() {
      local same=0 have
      rm -f "$mag/prev.png"
      for _ in $(seq 1 150); do
        nap 0.2
        have=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*x[0-9]*\).*/\1/p')
        if [ -n "$have" ] && [ "$have" != 1600x1000 ]; then
          xdotool windowsize "$id" 1600 1000 2>/dev/null
          rm -f "$mag/prev.png"
          same=0
          continue
        fi
        import -window "$id" "$1" 2>/dev/null || continue
        if [ -f "$mag/prev.png" ] && cmp -s "$1" "$mag/prev.png"; then
          same=$((same + 1))
          [ "$same" -ge 2 ] && return 0
        else
          same=0
        fi
        cp "$1" "$mag/prev.png"
      done
      return 1
    }
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    timeout 10 xdotool mousemove --window "$id" 1100 25 click 1 || fail "magnifier: xdotool click on the toolbar"
    timeout 10 xdotool mousemove --window "$id" 900 430 || fail "magnifier: xdotool move over the graph"
    settled "$mag/before.png" || fail "magnifier: the page does not settle"
    plot_of "$mag/before.png" "$mag/before-plot.png"
    xdotool keydown m
    changed=0
    for _ in $(seq 1 50); do
      nap 0.2
      import -window "$id" "$mag/during.png" 2>/dev/null || continue
      plot_of "$mag/during.png" "$mag/during-plot.png"
      changed=$(compare -metric AE -fuzz 10% "$mag/before-plot.png" "$mag/during-plot.png" null: 2>&1 | cut -d' ' -f1)
      [ "${changed%.*}" -gt 20000 ] 2>/dev/null && break
    done
    cp "$mag/during.png" "$shots/program-simple-magnified.png" || fail "magnifier: no screenshot"
    xdotool keyup m
    [ "${changed%.*}" -gt 20000 ] 2>/dev/null || fail "magnifier: holding M changed only ${changed:-no} pixels of the graph"
    # Released, the graph shows the whole view again.
    back=-1
    for _ in $(seq 1 50); do
      nap 0.2
      import -window "$id" "$mag/after.png" 2>/dev/null || continue
      plot_of "$mag/after.png" "$mag/after-plot.png"
      back=$(compare -metric AE -fuzz 10% "$mag/before-plot.png" "$mag/after-plot.png" null: 2>&1 | cut -d' ' -f1)
      [ "${back%.*}" -lt 2000 ] 2>/dev/null && break
    done
    if ! [ "${back%.*}" -lt 2000 ] 2>/dev/null; then
      cp "$mag/before.png" "$shots/failed-magnifier-before.png" 2>/dev/null
      cp "$mag/after.png" "$shots/failed-magnifier-after.png" 2>/dev/null
      xdotool getwindowgeometry "$id" 2>&1 | sed 's/^/magnifier: /'
      fail "magnifier: after the release ${back} pixels of the graph still differ"
    fi
    quit_with_keys "$id"
  else
    fail "magnifier: no window titled after the project"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  check_exit $? "magnifier"
  [ -s "$shots/program-simple-magnified.png" ] || fail "program-simple-magnified.png missing"
  [ "$failed" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
fi
}

# 5e. The one-page editor's fields from the keyboard: "vask-harness simple" on a two-zone
# project (sox and vask-tool), which reports where the focus goes and what X-FADE shows. A click
# in the instrument-name field and Tab give the focus to the category, whose ring shows
# (program-simple-tab-focus.png); Space there opens the category's list, where Down and Return
# choose the next category, the focus staying on it (program-simple-category-keys.png);
# "-99999" typed into X-FADE and Return give its minimum, "0 %", not its maximum; "0.5" typed
# into TUNE keeps its point and rounds to the field's step, "1 cent"
# (program-simple-tune-decimal.png); Shift+Tab twice from the name field reaches the help button, where Space and then Return switch the
# tooltips (program-simple-space-button.png after Space). After the keys Tab goes on from the
# same control: the focus stayed.
section_simple_keys() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  sk=$work/simple-keys
  mkdir -p "$sk"
  two_zone_project "$sk"
  rm -f "$shots/program-simple-tab-focus.png" "$shots/program-simple-tune-decimal.png" \
    "$shots/program-simple-category-keys.png" "$shots/program-simple-space-button.png"
  coproc SKEYS { exec "$harness" simple "$sk/two.vsmpproj" 2>"$sk/err.log"; }
  kpid=$SKEYS_PID
  exec {kout}<&"${SKEYS[0]}"
  # Reads the harness's lines until one matches $1; the line is left in sk_last.
  sk_line() { read_until "$kout" "$sk/out.log" "$1" && sk_last=$last_line; }
  if sk_line "^simple: ready" && sk_line "^simple: fields "; then
    read -r _ _ _ nx ny _ xx xy _ tx ty <<<"$sk_last"
    sk_line "^simple: category " && read -r _ _ row _ <<<"$sk_last"
    kid=$(find_window "$kpid" "Vask Sample Editor" 60)
    timeout 10 xdotool windowfocus --sync "$kid" 2>/dev/null || xdotool windowfocus "$kid"
    timeout 10 xdotool mousemove "$nx" "$ny" click 1 || fail "simple keys: xdotool click in the name field"
    xdotool key Tab
    # The click's focus may be reported first.
    while sk_line "^focus: " && [ "$sk_last" = "focus: name" ]; do :; done
    [ "$sk_last" = "focus: category" ] || fail "simple keys: Tab from the name field gave '$sk_last', not the category"
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
    still_picture "$kid" "$sk/focus.png" "$sk/focus.prev"
    cp "$sk/focus.png" "$shots/program-simple-tab-focus.png" || fail "simple keys: no screenshot of the focus"
    # Keys sent before the list shows would go to the page.
    xdotool key space
    sk_line "^category: open" || fail "simple keys: Space on the category opened no list"
    xdotool key Down Return
    sk_line "^category: [0-9]" && [ "${sk_last#"category: $((row + 1)) "}" != "$sk_last" ] ||
      fail "simple keys: Down and Return in the category's list from row $row gave '$sk_last'"
    still_picture "$kid" "$sk/category.png" "$sk/category.prev"
    cp "$sk/category.png" "$shots/program-simple-category-keys.png" || fail "simple keys: no screenshot of the category"
    # The focus stayed: Tab goes on to DYNAMICS, the control after the category.
    xdotool key Tab
    while sk_line "^focus: " && [ "$sk_last" != "focus: CCheckBox" ]; do :; done
    [ "$sk_last" = "focus: CCheckBox" ] || fail "simple keys: Tab after the category's list gave '$sk_last'"
    timeout 10 xdotool mousemove "$xx" "$xy" click 1 || fail "simple keys: xdotool click on X-FADE"
    while sk_line "^focus: " && [ "$sk_last" != "focus: x-fade" ]; do :; done
    [ "$sk_last" = "focus: x-fade" ] || fail "simple keys: the click on X-FADE gave '$sk_last'"
    xdotool type -- -99999
    xdotool key Return
    sk_line "^xfade: " && [ "$sk_last" = "xfade: 0 %" ] ||
      fail "simple keys: X-FADE after -99999 and Return shows '${sk_last#xfade: }', not its minimum 0 %"
    # TUNE keeps the typed point: 0.5 rounds to its step of one cent.
    timeout 10 xdotool mousemove "$tx" "$ty" click 1 || fail "simple keys: xdotool click on TUNE"
    while sk_line "^focus: " && [ "$sk_last" != "focus: tune" ]; do :; done
    [ "$sk_last" = "focus: tune" ] || fail "simple keys: the click on TUNE gave '$sk_last'"
    xdotool type -- 0.5
    xdotool key Return
    sk_line "^tune: " && [ "$sk_last" = "tune: 1 cent" ] ||
      fail "simple keys: TUNE after 0.5 and Return shows '${sk_last#tune: }', not 1 cent"
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
    still_picture "$kid" "$sk/tune.png" "$sk/tune.prev"
    cp "$sk/tune.png" "$shots/program-simple-tune-decimal.png" || fail "simple keys: no screenshot of TUNE"
    timeout 10 xdotool mousemove "$nx" "$ny" click 1 || fail "simple keys: xdotool click in the name field"
    xdotool key shift+Tab shift+Tab
    while sk_line "^focus: " && [ "$sk_last" != "focus: help" ]; do :; done
    [ "$sk_last" = "focus: help" ] || fail "simple keys: Shift+Tab twice from the name field gave '$sk_last'"
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))" key space
    sk_line "^tooltips: " && tips=$sk_last || fail "simple keys: Space on the help button switched no tooltips"
    still_picture "$kid" "$sk/button.png" "$sk/button.prev"
    cp "$sk/button.png" "$shots/program-simple-space-button.png" || fail "simple keys: no screenshot of the button"
    xdotool key Return
    sk_line "^tooltips: " && [ "$sk_last" != "$tips" ] || fail "simple keys: Return on the help button gave '$sk_last'"
    # The focus stayed: Tab goes on to the help menu's arrow.
    xdotool key Tab
    while sk_line "^focus: " && [ "$sk_last" != "focus: help-menu" ]; do :; done
    [ "$sk_last" = "focus: help-menu" ] || fail "simple keys: Tab after the help button gave '$sk_last'"
    quit_without_saving "$kid" "$kpid"
  else
    fail "simple keys: the simple page harness did not get ready"
    kill "$kpid" 2>/dev/null
  fi
  end_harness_section "$kpid" "$kout" "$sk" "vask-harness simple" program-simple-tab-focus.png \
    program-simple-tune-decimal.png program-simple-category-keys.png program-simple-space-button.png
fi
}

# 2. The harness: the same program with the simulated instrument.
section_harness_connect() {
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
  close_window "$id"
else
  fail "the harness's window did not appear"
  kill "$pid" 2>/dev/null
fi
finish_harness "$pid" "$out" "$work/harness.log" "the harness"
check_log "$work/harness.err" harness
[ -e "$work/sim/storage.txt" ] || fail "the harness did not save the simulated store"
[ "$failed" -eq 0 ] || { cat "$work/harness.log" "$work/harness.err" >&2; exit 1; }
}

# After Ctrl+T's transfer: the harness prints the one-page editor's status line once the
# program has handled the transfer's end. The file went under the project file's name
# ("piano"), the instrument's name is "Instrument": the line must still read "Vask
# Synchronized". Window $1 is pictured as harness-send-status.png.
send_status_after() {
  local status=""
  read_until "$xout" "$xfer/log" "^status-line: " && status=${last_line#status-line: }
  [ "$status" = "Vask Synchronized" ] || fail "Ctrl+T: the status line reads '$status' after the transfer"
  rm -f "$shots/harness-send-status.png"
  drawn_picture "$1" "$shots/harness-send-status.png" || fail "Ctrl+T: no picture of the status after the transfer"
}

# Ctrl+T in the harness with a project over note-named recordings: the program generates
# and sends the file to the simulated instrument, whose sample library (partition 4) then
# holds it once the store is saved at the end; the status line then reads "Vask Synchronized".
section_harness_send() {
if command -v sox >/dev/null && [ -x "$vask_tool" ]; then
  xfer=$work/xfer
  mkdir -p "$xfer/sim"
  for note in C4 "F#4" A4; do
    sox -n -r 44100 -b 16 -c 2 "$xfer/Piano $note.wav" synth 0.4 sine 440 vol 0.5 || fail "sox: Piano $note"
  done
  "$vask_tool" import "$xfer/piano.vsmpproj" --mode auto --root-from-name "$xfer/Piano C4.wav" "$xfer/Piano F#4.wav" \
    "$xfer/Piano A4.wav" >/dev/null 2>&1 || fail "vask-tool import made no note-named project"
  coproc XFER { exec "$harness" app --sim="$xfer/sim" --shot "$xfer/connected.png" "$xfer/piano.vsmpproj" 2>"$xfer/err"; }
  pid=$XFER_PID
  exec {xout}<&"${XFER[0]}"
  id=$(window_of "$pid")
  while IFS= read -r -t 60 line <&"$xout"; do
    echo "$line" >>"$xfer/log"
    [[ $line == "shot: "* ]] && break
  done
  if [ -n "$id" ] && grep -q "^connected: " "$xfer/log"; then
    xdotool windowfocus --sync "$id" 2>/dev/null; xdotool key ctrl+t
    # The harness prints the transfer's end as the program shows it.
    while IFS= read -r -t 120 line <&"$xout"; do
      echo "$line" >>"$xfer/log"
      [[ $line == "download: "* ]] && break
    done
    grep -qx "download: 5 Download completed successfully." "$xfer/log" || fail "Ctrl+T: the transfer did not complete"
    send_status_after "$id"
    close_when_idle "$id" "$pid"
  else
    fail "Ctrl+T: the harness did not connect or show its window"
    kill "$pid" 2>/dev/null
  fi
  finish_harness "$pid" "$xout" "$xfer/log" "Ctrl+T: the harness"
  check_log "$xfer/err" "Ctrl+T harness"
  "$vask_tool" device ls --sim="$xfer/sim" | grep -q "^4	Samp Lib	.*	1	" ||
    fail "Ctrl+T: the generated file is not in the simulated sample library"
  [ "$failed" -eq 0 ] || { cat "$xfer/log" "$xfer/err" >&2; exit 1; }

  # The manager page: the program never shows it, yet builds its hidden panel on every
  # connection. "vask-harness shot manager" prints the panels, shows the page for the picture
  # and ends; the sample sent by Ctrl+T is in the panel's list. A store without a sample
  # library connects as well, with no panel.
  man=$work/manager
  mkdir -p "$man"
  cp -r "$xfer/sim" "$man/no-samp-lib"
  sed -i 's/^\(partition .*\) Samp Lib$/\1 Samples/' "$man/no-samp-lib/storage.txt"
  for run in samp-lib no-samp-lib; do
    store=$xfer/sim
    [ "$run" = samp-lib ] || store=$man/$run
    rm -f "$shots/harness-manager-$run.png"
    timeout 120 "$harness" shot manager --sim="$store" "$xfer/piano.vsmpproj" "$shots/harness-manager-$run.png" \
      >"$man/$run.log" 2>"$man/$run.err"
    status=$?
    [ "$status" -eq 0 ] || fail "shot manager ($run): the harness exited with $status"
    grep -qx "connected: Vask Tovin 3" "$man/$run.log" || fail "shot manager ($run): no connection"
    grep -q "^shot: " "$man/$run.log" && [ -s "$shots/harness-manager-$run.png" ] ||
      fail "shot manager ($run): harness-manager-$run.png missing"
    check_log "$man/$run.err" "shot manager ($run)"
  done
  grep -qx "manager: 1 panels" "$man/samp-lib.log" || fail "shot manager: not one panel for the sample library"
  # The hidden panel's window is made after the ready notification, not while the user waits.
  grep -qx "manager-windows-at-synchronised: 0" "$man/samp-lib.log" ||
    fail "shot manager: the hidden panel's window was made during the synchronisation"
  grep -qx "manager-panel: 4 Samp Lib 1" "$man/samp-lib.log" ||
    fail "shot manager: the hidden panel does not list the sent sample"
  grep -qx "manager-tools: ID_BUTTON_ORGANIZE=1 ID_BUTTON_UPLOAD=0 ID_BUTTON_DOWNLOAD=1 ID_BUTTON_DELETE=0" \
    "$man/samp-lib.log" || fail "shot manager: the tools do not follow the ready instrument"
  grep -qx "manager: 0 panels" "$man/no-samp-lib.log" || fail "shot manager: a panel without a sample library"
  [ "$failed" -eq 0 ] || { cat "$man"/*.log "$man"/*.err >&2; exit 1; }

  # The loop, start, second start and sample preset pages: built by the program but shown only
  # in advanced mode; "vask-harness shot PAGE" shows each with the lowest zone focused. The loop
  # page shows a note whose level falls through a long cross-fade, so that the cross-faded loop
  # drawn over the raw one and the sample past the loop differ from it.
  pages=$work/pages
  mkdir -p "$pages"
  sox -n -r 44100 -b 16 -c 1 "$xfer/Fading.wav" synth 1 sine 220 fade t 0 1 1 2>/dev/null || fail "sox: Fading"
  "$vask_tool" import "$xfer/fading.vsmpproj" --mode single --start-key 60 "$xfer/Fading.wav" >/dev/null ||
    fail "vask-tool import made no fading project"
  # The import loops the note's middle with a short cross-fade: a longer one shows.
  sed -i 's/^\( *m_loopXFadeLengthLong = \).*/\15000.000000/' "$xfer/fading.vsmpproj"
  grep -q "^ *m_loopEnabled = 1" "$xfer/fading.vsmpproj" || fail "the fading project has no loop"
  for page in loop start start2nd preset; do
    rm -f "$shots/harness-page-$page.png"
    page_project=$xfer/piano.vsmpproj
    [ "$page" != loop ] || page_project=$xfer/fading.vsmpproj
    timeout 120 "$harness" shot "$page" --sim="$xfer/sim" "$page_project" "$shots/harness-page-$page.png" \
      >"$pages/$page.log" 2>"$pages/$page.err"
    status=$?
    [ "$status" -eq 0 ] || fail "shot $page: the harness exited with $status"
    grep -q "^shot: " "$pages/$page.log" && [ -s "$shots/harness-page-$page.png" ] ||
      fail "shot $page: harness-page-$page.png missing"
    check_log "$pages/$page.err" "shot $page"
  done
  [ "$failed" -eq 0 ] || { cat "$pages"/*.log "$pages"/*.err >&2; exit 1; }

  # The simple page's three size classes: "vask-harness shot simple --width W" makes the main
  # window W pixels wide and writes it once the page has taken the class of its width.
  sizes=$work/simple-sizes
  mkdir -p "$sizes"
  for wc in 1200:0 1300:1 1400:2; do
    width=${wc%%:*}
    class=${wc##*:}
    rm -f "$shots/harness-simple-$width.png"
    timeout 120 "$harness" shot simple --width "$width" --sim="$xfer/sim" "$xfer/piano.vsmpproj" \
      "$shots/harness-simple-$width.png" >"$sizes/$width.log" 2>"$sizes/$width.err"
    status=$?
    [ "$status" -eq 0 ] || fail "shot simple --width $width: the harness exited with $status"
    grep -q "^class: $class " "$sizes/$width.log" ||
      fail "shot simple --width $width: not size class $class ($(grep '^class:' "$sizes/$width.log"))"
    grep -q "^shot: " "$sizes/$width.log" && [ -s "$shots/harness-simple-$width.png" ] ||
      fail "shot simple --width $width: harness-simple-$width.png missing"
    check_log "$sizes/$width.err" "shot simple --width $width"
  done
  [ "$failed" -eq 0 ] || { cat "$sizes"/*.log "$sizes"/*.err >&2; exit 1; }
fi
}

# 3. The file lists: a dozen samples sent to the simulated store by vask-tool, then
# "vask-harness lists" on that store. A row of the instrument file list is clicked and the
# selection moved down; the harness then writes its screenshot and ends by itself.
section_librarian() {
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
  id=$(find_window "$pid" "Vask File Lists" 60)
  if [ -n "$id" ]; then
    # The main frame is shown too: the lists frame goes on top and takes the keys. The
    # instrument file list fills the lower half; its third row sits near y 400.
    timeout 10 xdotool windowraise "$id" windowfocus --sync "$id" || fail "xdotool raise"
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
  [ "$failed" -eq 0 ] || cat "$lists/out.log" >&2

  # 4. The librarian: "vask-harness librarian" on the same store with the "Samp Lib" panel
  # in dual view. Three characters typed into its search box find one sample, whose row is
  # clicked; the status line shows the count, and the window is closed.
  lib=$work/librarian
  mkdir -p "$lib"
  rm -f "$shots/harness-librarian.png" "$shots/harness-librarian-search.png"
  "$harness" librarian --sim="$lists/store" --dual --only "Samp Lib" --shot harness-librarian \
    >"$lib/out.log" 2>"$lib/err.log" &
  pid=$!
  id=$(find_window "$pid" "Vask Librarian" 60)
  if [ -n "$id" ]; then
    for _ in $(seq 1 300); do grep -q "^shot: " "$lib/out.log" && break; nap 0.2; done
    read -r sx sy < <(sed -n 's/^search-box: //p' "$lib/out.log")
    read -r rx ry < <(sed -n 's/^first-row: //p' "$lib/out.log")
    if [ -n "${sx:-}" ] && [ -n "${rx:-}" ]; then
      timeout 10 xdotool mousemove "$sx" "$sy" click 1 || fail "xdotool click into the search box"
      timeout 10 xdotool type --delay 40 "le5" || fail "xdotool type"
      for _ in $(seq 1 100); do grep -q "^status: Found 1 matches" "$lib/out.log" && break; nap 0.1; done
      timeout 10 xdotool mousemove "$rx" "$ry" click 1 || fail "xdotool click on the row"
      for _ in $(seq 1 100); do grep -q "^selection: 1$" "$lib/out.log" && break; nap 0.1; done
      import -window "$id" "$shots/harness-librarian-search.png" || fail "import of the librarian window"
    else
      fail "the librarian did not tell where its search box is"
    fi
    close_window "$id"
  else
    fail "the librarian frame did not appear"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  status=$?
  [ "$status" -eq 0 ] || fail "vask-harness librarian exited with $status"
  grep -q "^librarian: ready" "$lib/out.log" || fail "the librarian did not reach the ready state"
  grep -q "^status: Found 1 matches$" "$lib/out.log" || fail "the search did not report one match"
  grep -q "^selection: 1$" "$lib/out.log" || fail "the clicked row was not selected"
  [ -s "$shots/harness-librarian.png" ] || fail "harness-librarian.png missing"
  [ -s "$shots/harness-librarian-search.png" ] || fail "harness-librarian-search.png missing"
  check_log "$lib/err.log" "vask-harness librarian"
  [ "$failed" -eq 0 ] || { cat "$lib/out.log" "$lib/err.log" >&2; exit 1; }

  # 5. Desktop drops on the librarian: a store of the same model whose "Samp Lib" takes
  # downloads and has two banks with free slots. "vask-harness librarian --drop" drops one
  # generated sample file on the list, then a zip of two named in capitals ("TWO.ZIP");
  # each run's screenshot waits for the downloads, and the files are in the saved store
  # afterwards.
  if command -v sox >/dev/null && command -v zip >/dev/null; then
    drops=$work/drops
    mkdir -p "$drops"
    cp -r "$lists/store" "$drops/store"
    sed -i -e 's/^\(partition .* [01]\)0\([01]\{11\}\) Samp Lib$/\11\2 Samp Lib/' \
      -e 's/^bank 128 Library$/bank 128 Library\nbank 16 Extra/' "$drops/store/storage.txt"
    grep -q "^partition .* [01]1[01]\{11\} Samp Lib$" "$drops/store/storage.txt" || fail "the drop store was not written"
    # Each sample is generated from a small project over a sox tone, in the version the
    # model's "Samp Lib" takes (index 3: ".vsmp3").
    freq=300
    for name in Dropped Zipped1 Zipped2; do
      freq=$((freq + 110))
      mkdir -p "$drops/$name"
      sox -n -r 44100 -b 16 -c 1 "$drops/$name/tone.wav" synth 0.3 sine "$freq" || fail "sox"
      "$tool" import "$drops/$name/$name.vsmpproj" --mode add "$drops/$name/tone.wav" >/dev/null 2>&1 ||
        fail "vask-tool import for $name"
      "$tool" codec generate "$drops/$name/$name.vsmpproj" --version-index 3 --out "$drops/$name" >/dev/null 2>&1 ||
        fail "vask-tool codec generate for $name"
      cp "$drops/$name/$name.vsmp3" "$drops/$name.vsmp3" || fail "no generated sample $name.vsmp3"
    done
    (cd "$drops" && zip -q TWO.ZIP Zipped1.vsmp3 Zipped2.vsmp3) || fail "zip"
    run=0
    for dropped in "$drops/Dropped.vsmp3" "$drops/TWO.ZIP"; do
      run=$((run + 1))
      rm -f "$shots/harness-librarian-drop$run.png"
      "$harness" librarian --sim="$drops/store" --only "Samp Lib" --shot "harness-librarian-drop$run" \
        --drop "$dropped" --drop-again >"$drops/out$run.log" 2>"$drops/err$run.log" &
      pid=$!
      id=$(find_window "$pid" "Vask Librarian" 60)
      if [ -n "$id" ]; then
        for _ in $(seq 1 300); do grep -q "^shot: " "$drops/out$run.log" && break; nap 0.2; done
        close_window "$id"
      else
        fail "the librarian frame of drop run $run did not appear"
        kill "$pid" 2>/dev/null
      fi
      finish "$pid"
      status=$?
      [ "$status" -eq 0 ] || fail "vask-harness librarian --drop exited with $status"
      grep -q "^drop: 2$" "$drops/out$run.log" || fail "drop run $run: the drop was not taken"
      grep -q "^drop: done$" "$drops/out$run.log" || fail "drop run $run: the downloads did not end"
      # A second drop while the first waits is refused; the first is handled from its timer,
      # once the drop has returned.
      grep -q "^drop again: 1$" "$drops/out$run.log" || fail "drop run $run: a second drop was not refused"
      after=$(sed -n 's/^drop: ended 2 after \([0-9]*\) ms$/\1/p' "$drops/out$run.log")
      [ -n "$after" ] && [ "$after" -ge 100 ] || fail "drop run $run: handled after '${after:-}' ms, not deferred"
      [ "$(grep -m 1 -n "^drop: " "$drops/out$run.log" | cut -d: -f1)" -lt \
        "$(grep -m 1 -n "^status: " "$drops/out$run.log" | cut -d: -f1)" ] ||
        fail "drop run $run: the drop was handled before it returned"
      [ -s "$shots/harness-librarian-drop$run.png" ] || fail "harness-librarian-drop$run.png missing"
      check_log "$drops/err$run.log" "vask-harness librarian --drop"
    done
    grep -q "^status: Unzipping...$" "$drops/out2.log" || fail "the zip was not unpacked"
    (cd "$drops" && zip -q ONE.zip Dropped.vsmp3) || fail "zip"
    "$tool" device ls --partition 4 --sim="$drops/store" >"$drops/ls.txt" || fail "vask-tool device ls"
    for name in Dropped Zipped1 Zipped2; do
      grep -q "	$name	" "$drops/ls.txt" || fail "$name is not in the saved store"
    done
    [ "$failed" -eq 0 ] || { cat "$drops/ls.txt" "$drops"/out*.log "$drops"/err*.log >&2; exit 1; }
  else
    echo "sox or zip missing: the librarian drops are skipped"
  fi

  # 6. Drops that need converting, on a simulated Vask Merko 6 (model 57) whose "Program"
  # and "Samp Lib" take downloads: an older model's program (made with "vask-tool program
  # new merko5") is converted on the way and arrives as the model's own program, after
  # the converter's summary box; a sample in the older version that the model's "Samp Lib"
  # cannot take gets the question "Sample Conversion Required", is converted after Yes
  # and arrives in the newer version. Each box is answered with Return (its default) as a
  # user would; the boxes and each run's frame go to the screenshots.
  if command -v sox >/dev/null; then
    conv=$work/convert
    mkdir -p "$conv"
    echo "# the model's empty store" >"$conv/empty.txt"
    timeout 120 "$tool" fm run --sim="$conv/store" --sim-model 57 "$conv/empty.txt" >"$conv/fm.log" 2>&1 ||
      fail "vask-tool fm run for the model 57 store"
    sed -i -e 's/^\(partition .* [01]\)0\([01]\{11\}\) \(Program\|Samp Lib\)$/\11\2 \3/' "$conv/store/storage.txt"
    [ "$(grep -c "^partition .* [01]1[01]\{11\} \(Program\|Samp Lib\)$" "$conv/store/storage.txt")" -eq 2 ] ||
      fail "the model 57 store was not written"
    cp -r "$conv/store" "$conv/fresh"
    "$tool" program new merko5 "$conv/Lead.vm5p" >/dev/null 2>&1 || fail "vask-tool program new merko5"
    mkdir -p "$conv/Older"
    sox -n -r 44100 -b 16 -c 1 "$conv/Older/tone.wav" synth 0.3 sine 550 || fail "sox"
    "$tool" import "$conv/Older/Older.vsmpproj" --mode add "$conv/Older/tone.wav" >/dev/null 2>&1 ||
      fail "vask-tool import for Older"
    "$tool" codec generate "$conv/Older/Older.vsmpproj" --version-index 3 --out "$conv/Older" >/dev/null 2>&1 ||
      fail "vask-tool codec generate for Older"
    cp "$conv/Older/Older.vsmp3" "$conv/Older.vsmp3" || fail "no generated sample Older.vsmp3"
    # run: NAME PANEL BOX_TITLE FILE
    convert_run() {
      local name=$1 panel=$2 title=$3 file=$4 box="" b
      rm -f "$shots/harness-librarian-$name.png" "$shots/harness-librarian-$name-box.png"
      "$harness" librarian --sim="$conv/store" --sim-model 57 --only "$panel" --shot "harness-librarian-$name" \
        --drop "$file" >"$conv/$name.out" 2>"$conv/$name.err" &
      pid=$!
      id=$(find_window "$pid" "Vask Librarian" 60)
      if [ -n "$id" ]; then
        for _ in $(seq 1 300); do
          grep -q "^shot: " "$conv/$name.out" && break
          if [ -z "$box" ]; then
            b=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1)
            if [ -n "$b" ]; then
              box=$b
              import -window "$box" "$shots/harness-librarian-$name-box.png" || fail "import of the box \"$title\""
              timeout 10 xdotool windowfocus --sync "$box" key Return || fail "xdotool Return on \"$title\""
            fi
          fi
          # The converter's summary takes Return as "View Log": without a desktop opener the
          # report's path is named in a box, answered with Return too.
          if [ -n "$box" ]; then
            b=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Open\$" 2>/dev/null | head -n 1)
            [ -n "$b" ] && timeout 10 xdotool windowfocus --sync "$b" key Return
          fi
          nap 0.2
        done
        close_window "$id"
      else
        fail "the librarian frame of the $name run did not appear"
        kill "$pid" 2>/dev/null
      fi
      finish "$pid"
      status=$?
      [ "$status" -eq 0 ] || fail "vask-harness librarian ($name) exited with $status"
      [ -n "$box" ] || fail "$name run: the box \"$title\" never showed"
      grep -q "^drop: 2$" "$conv/$name.out" || fail "$name run: the drop was not taken"
      grep -q "^drop: done$" "$conv/$name.out" || fail "$name run: the downloads did not end"
      grep -q "^status: Download completed successfully.$" "$conv/$name.out" || fail "$name run: no completed download"
      [ -s "$shots/harness-librarian-$name.png" ] || fail "harness-librarian-$name.png missing"
      check_log "$conv/$name.err" "vask-harness librarian ($name)"
    }
    convert_run convert Program "Program Converter" "$conv/Lead.vm5p"
    convert_run transcode "Samp Lib" "Sample Conversion Required" "$conv/Older.vsmp3"
    grep -q "^status: Converting sample...$" "$conv/transcode.out" || fail "the sample was not converted"
    # "Program" is partition 0 and "Samp Lib" partition 2 of the model.
    "$tool" device ls --partition 0 --sim="$conv/store" >"$conv/programs.txt" || fail "vask-tool device ls"
    "$tool" device ls --partition 2 --sim="$conv/store" >"$conv/samples.txt" || fail "vask-tool device ls"
    grep -q "	Lead	[0-9]*	vm6p	" "$conv/programs.txt" || fail "the converted program is not in the saved store"
    grep -q "	Older	[0-9]*	vsmp	[0-9-]*	400	" "$conv/samples.txt" || fail "the converted sample is not in the saved store"
    [ "$failed" -eq 0 ] || { cat "$conv"/*.txt "$conv"/*.out "$conv"/*.err >&2; exit 1; }

    # Drops that end without the conversion or the unzip, each on a copy of the fresh store:
    # the transcoding question answered No (Alt+N) ends the drop cancelled; a program the
    # converter cannot read shows its error box and "Conversion cancelled."; a sample in the
    # version the model takes is not listed by the converter and goes as it is; two archives
    # are not unpacked but downloaded as files, which the instrument refuses. The harness
    # prints the end of each drop ("drop: ended RESULT"), and its picture follows.
    ends=$work/ends
    mkdir -p "$ends"
    "$tool" codec generate "$conv/Older/Older.vsmpproj" --version-index 4 --out "$conv/Older" >/dev/null 2>&1 ||
      fail "vask-tool codec generate for Newer"
    cp "$conv/Older/Older.vsmp4" "$ends/Newer.vsmp4" || fail "no generated sample Older.vsmp4"
    echo "not a program" >"$ends/Broken.vm5p"
    # run: NAME PANEL BOX_TITLE KEY FILE...
    end_run() {
      local name=$1 panel=$2 title=$3 key=$4 box="" b
      shift 4
      rm -rf "$ends/$name"
      cp -r "$conv/fresh" "$ends/$name"
      rm -f "$shots/harness-drop-$name.png" "$shots/harness-drop-$name-box.png"
      "$harness" librarian --sim="$ends/$name" --sim-model 57 --only "$panel" --shot "harness-drop-$name" \
        --drop "$@" >"$ends/$name.out" 2>"$ends/$name.err" &
      pid=$!
      id=$(find_window "$pid" "Vask Librarian" 60)
      if [ -n "$id" ]; then
        for _ in $(seq 1 300); do
          grep -q "^shot: " "$ends/$name.out" && break
          if [ -n "$title" ] && [ -z "$box" ]; then
            b=$(xdotool search --all --onlyvisible --pid "$pid" --name "^$title\$" 2>/dev/null | head -n 1)
            if [ -n "$b" ]; then
              box=$b
              import -window "$box" "$shots/harness-drop-$name-box.png" || fail "import of the box \"$title\""
              timeout 10 xdotool windowfocus --sync "$box" key "$key" || fail "xdotool $key on \"$title\""
            fi
          fi
          nap 0.2
        done
        close_window "$id"
      else
        fail "the librarian frame of the $name run did not appear"
        kill "$pid" 2>/dev/null
      fi
      finish "$pid"
      status=$?
      [ "$status" -eq 0 ] || fail "vask-harness librarian ($name) exited with $status"
      [ -z "$title" ] || [ -n "$box" ] || fail "$name run: the box \"$title\" never showed"
      grep -q "^drop: 2$" "$ends/$name.out" || fail "$name run: the drop was not taken"
      [ -s "$shots/harness-drop-$name.png" ] || fail "harness-drop-$name.png missing"
      check_log "$ends/$name.err" "vask-harness librarian ($name)"
      "$tool" device ls --partition "$([ "$panel" = Program ] && echo 0 || echo 2)" --sim="$ends/$name" \
        >"$ends/$name.ls" || fail "vask-tool device ls ($name)"
    }
    # wxDragCancel is 5, wxDragNone 1, wxDragCopy 2.
    end_run declined "Samp Lib" "Sample Conversion Required" alt+n "$conv/Older.vsmp3"
    grep -q "^drop: ended 5 " "$ends/declined.out" || fail "declined run: the drop did not end cancelled"
    grep -q "^status: \(Converting\|Downloading\)" "$ends/declined.out" && fail "declined run: converted or downloaded"
    grep -q "	Older	" "$ends/declined.ls" && fail "declined run: the sample is in the saved store"
    end_run unreadable Program "Conversion Error" Return "$ends/Broken.vm5p"
    grep -q "^status: Conversion cancelled.$" "$ends/unreadable.out" || fail "unreadable run: no \"Conversion cancelled.\""
    grep -q "^drop: ended 5 " "$ends/unreadable.out" || fail "unreadable run: the drop did not end cancelled"
    grep -q "^status: Downloading" "$ends/unreadable.out" && fail "unreadable run: something was downloaded"
    grep -q "	Broken	" "$ends/unreadable.ls" && fail "unreadable run: the program is in the saved store"
    end_run unlisted "Samp Lib" "" "" "$ends/Newer.vsmp4"
    grep -q "^drop: ended 2 " "$ends/unlisted.out" || fail "unlisted run: the drop was not downloaded"
    grep -q "^status: Converting" "$ends/unlisted.out" && fail "unlisted run: the sample was converted"
    grep -q "^drop: done$" "$ends/unlisted.out" || fail "unlisted run: the download did not end"
    grep -q "	Newer	[0-9]*	vsmp	[0-9-]*	400	" "$ends/unlisted.ls" || fail "unlisted run: the sample is not in the saved store"
    if [ -f "${drops:-}/ONE.zip" ]; then
      end_run archives "Samp Lib" "" "" "$drops/TWO.ZIP" "$drops/ONE.zip"
      grep -q "^status: Unzipping" "$ends/archives.out" && fail "archives run: an archive was unpacked"
      grep -q "^status: Download failed: " "$ends/archives.out" || fail "archives run: the archives were not downloaded"
      grep -q "^drop: ended 1 " "$ends/archives.out" || fail "archives run: the drop did not end refused"
      grep -q "	\(Zipped\|Dropped\)" "$ends/archives.ls" && fail "archives run: an archive's content arrived"
    fi
    [ "$failed" -eq 0 ] || { cat "$ends"/*.ls "$ends"/*.out "$ends"/*.err >&2; exit 1; }

    # 7. The restore's auto delete dialog as a user meets it. The converted program "Lead"
    # depends on a sample "Choir" that the instrument lacks and a sound library served by a
    # local web server offers; "Samp Lib" holds two unused samples in room for two. The
    # harness starts with --library; the row is clicked and Ctrl+Alt+R asks for "Restore";
    # in the dialog titled "Restore Programs" the automatic option and Ok are clicked, then
    # Yes in the delete question. Exactly the files the suggested file list picks for the
    # same store are gone afterwards, and Choir is there.
    if command -v python3 >/dev/null; then
      ad=$work/autodelete
      mkdir -p "$ad/www"
      cp -r "$conv/store" "$ad/store"
      for name in Choir Filler; do
        mkdir -p "$ad/$name"
        sox -n -r 44100 -b 16 -c 1 "$ad/$name/tone.wav" synth 0.3 sine 660 || fail "sox"
        "$tool" import "$ad/$name/$name.vsmpproj" --mode add "$ad/$name/tone.wav" >/dev/null 2>&1 ||
          fail "vask-tool import for $name"
        "$tool" codec generate "$ad/$name/$name.vsmpproj" --version-index 4 --out "$ad/$name" >/dev/null 2>&1 ||
          fail "vask-tool codec generate for $name"
      done
      cp "$ad/Choir/Choir.vsmp4" "$ad/www/" || fail "no generated sample Choir.vsmp4"
      printf 'download 2 %s\n' "$ad/Filler/Filler.vsmp4" >"$ad/fill.txt"
      timeout 120 "$tool" fm run --sim="$ad/store" --sim-model 57 "$ad/fill.txt" >"$ad/fill.log" 2>&1 ||
        fail "vask-tool fm run filling Samp Lib"
      sed -i -e 's/^\(file [0-9]* [0-9]* .* Lead\)$/\1\ndep 0 0 2 0 0 -1 -1 Choir/' "$ad/store/storage.txt"
      awk '$1 == "partition" && / Samp Lib$/ { $6 = 2 } { print }' "$ad/store/storage.txt" >"$ad/storage.new" &&
        mv "$ad/storage.new" "$ad/store/storage.txt"
      grep -q "^dep 0 0 2 0 0 -1 -1 Choir$" "$ad/store/storage.txt" || fail "the restore store was not written"
      # What the suggested file list picks for Choir's size on this store (the run saves the
      # store unchanged).
      printf 'suggest 2 %s\n' "$(stat -c %s "$ad/www/Choir.vsmp4")" >"$ad/suggest.txt"
      timeout 120 "$tool" fm run --sim="$ad/store" --sim-model 57 "$ad/suggest.txt" >"$ad/suggest.log" 2>&1 ||
        fail "vask-tool fm run suggest"
      mapfile -t picks < <(sed -n 's/^pick "\(.*\)" key .*/\1/p' "$ad/suggest.log")
      [ "${#picks[@]}" -gt 0 ] || fail "the suggested file list picked nothing"
      python3 -c '
import functools, http.server, sys
class Q(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Q, directory=sys.argv[1]))
print(s.server_address[1], flush=True)
s.serve_forever()' "$ad/www" >"$ad/port.txt" &
      server=$!
      for _ in $(seq 1 100); do [ -s "$ad/port.txt" ] && break; nap 0.1; done
      lib="http://127.0.0.1:$(cat "$ad/port.txt")/"
      {
        echo '<?xml version="1.0" encoding="UTF-8"?>'
        echo '<ostrel datetime="2024-05-17 12:00"><sound_libraries><lib name="Samples" type="sample"><bank name="All" category="3,0">'
        echo "<instrument name=\"Choir\"><item version=\"5.0\"><file url=\"${lib}Choir.vsmp4\" size_kb=\"2\"/></item></instrument>"
        echo '</bank></lib></sound_libraries></ostrel>'
      } >"$ad/www/ostrel_sound_libraries.xml"
      rm -f "$shots/harness-restore-autodelete.png" "$shots/harness-restore-delete-question.png"
      out=$ad/out.log
      "$harness" librarian --sim="$ad/store" --sim-model 57 --library "$lib" --shot harness-librarian-restore \
        >"$out" 2>"$ad/err.log" &
      pid=$!
      id=$(find_window "$pid" "Vask Librarian" 60)
      if [ -n "$id" ]; then
        for _ in $(seq 1 300); do grep -q "^shot: " "$out" && break; nap 0.2; done
        read -r rx ry < <(sed -n 's/^first-row: //p' "$out")
        timeout 10 xdotool mousemove "${rx:-0}" "${ry:-0}" click 1 || fail "xdotool click on the program's row"
        for _ in $(seq 1 100); do grep -q "^selection: 1$" "$out" && break; nap 0.1; done
        timeout 10 xdotool windowfocus --sync "$id" key ctrl+alt+r || fail "xdotool Ctrl+Alt+R"
        for _ in $(seq 1 150); do grep -q "^dialog: Restore Programs$" "$out" && break; nap 0.2; done
        dialog=$(find_window "$pid" "^Restore Programs$" 10)
        read -r ax ay < <(sed -n 's/^dialog-control: Automatically remove the suggested .* \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$out")
        read -r ox oy < <(sed -n 's/^dialog-control: Ok \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$out")
        if [ -n "$dialog" ] && [ -n "${ax:-}" ] && [ -n "${ox:-}" ]; then
          timeout 10 xdotool mousemove "$ax" "$ay" click 1 || fail "xdotool click on the automatic option"
          nap 0.3  # the radio button's redraw, for the picture only
          import -window "$dialog" "$shots/harness-restore-autodelete.png" || fail "import of the auto delete dialog"
          timeout 10 xdotool mousemove "$ox" "$oy" click 1 || fail "xdotool click on Ok"
          question=$(find_window "$pid" "^Delete$" 30)
          if [ -n "$question" ]; then
            import -window "$question" "$shots/harness-restore-delete-question.png" || fail "import of the question"
            # Yes is the right half of the box's button row.
            eval "$(xdotool getwindowgeometry --shell "$question")"
            timeout 10 xdotool mousemove --window "$question" $((WIDTH * 3 / 4)) $((HEIGHT - 15)) click 1 ||
              fail "xdotool click on Yes"
            for _ in $(seq 1 300); do grep -q "^completed: 2 0 " "$out" && break; nap 0.2; done
          else
            fail "the delete question did not show"
          fi
        else
          fail "the auto delete dialog did not show with its controls"
        fi
        close_window "$id"
      else
        fail "the librarian frame of the restore run did not appear"
        kill "$pid" 2>/dev/null
      fi
      finish "$pid"
      status=$?
      kill "$server" 2>/dev/null
      [ "$status" -eq 0 ] || fail "vask-harness librarian (restore) exited with $status"
      grep -q "^restore: asked$" "$out" || fail "Restore was not asked for"
      grep -q "^status: Delete completed successfully.$" "$out" || fail "the suggested files were not deleted"
      grep -q "^status: Downloading Choir...$" "$out" || fail "the missing sample was not downloaded"
      [ -s "$shots/harness-restore-autodelete.png" ] || fail "harness-restore-autodelete.png missing"
      check_log "$ad/err.log" "vask-harness librarian (restore)"
      "$tool" device ls --partition 2 --sim="$ad/store" >"$ad/samples.txt" || fail "vask-tool device ls"
      grep -q "	Choir	" "$ad/samples.txt" || fail "Choir is not in the saved store"
      for name in Older Filler; do
        picked=0
        for p in "${picks[@]}"; do [ "$p" = "$name" ] && picked=1; done
        if [ "$picked" -eq 1 ]; then
          grep -q "	$name	" "$ad/samples.txt" && fail "$name was suggested but is still there"
        else
          grep -q "	$name	" "$ad/samples.txt" || fail "$name was not suggested but is gone"
        fi
      done
      [ "$failed" -eq 0 ] || { cat "$ad/samples.txt" "$ad/suggest.log" "$out" "$ad/err.log" >&2; exit 1; }
    fi
  fi
fi
}

# 4. The features harness: the program whose protocol manager makes the features of the
# given mask, with a "Features" menu over the feature entry points. With the mask 2 the
# backup feature is made once synchronised; with the mask 0 nothing is made (neither the
# replace nor the bank feature either) and the menu's Backup, Restore, Export and Convert
# (Ctrl+Alt+B, R, E, C) answer 18.
section_features() {
if [ -n "$tool" ]; then
  for mask in 2 0; do
    coproc FEATURES { exec "$harness" features --sim="$feat/store" --mask $mask 2>"$feat/harness$mask.err"; }
    fpid=$FEATURES_PID
    exec {fout}<&"${FEATURES[0]}"
    wait_line "^features: ready" || fail "the features harness (mask $mask) did not connect"
    fid=$(window_of "$fpid")
    if [ -n "$fid" ]; then
      xdotool windowfocus --sync "$fid" 2>/dev/null || xdotool windowfocus "$fid"
      if [ "$mask" = 2 ]; then
        grep -q "^features: ready (mask 2, backup made, export absent, convert absent)$" "$feat/harness.log" || fail "mask 2 made no backup feature"
        import -window "$fid" "$shots/harness-features.png" || fail "harness-features.png"
      else
        grep -q "^features: ready (mask 0, backup absent, export absent, convert absent)$" "$feat/harness.log" || fail "mask 0 made a backup feature"
        # The line just read (the mask 2 run's own is in the log too).
        wait_line "^features: replace " && [ "$(tail -n 1 "$feat/harness.log")" = "features: replace absent, bank absent" ] ||
          fail "mask 0 made the replace or the bank feature"
        xdotool key ctrl+alt+b
        wait_line "^backup: " && grep -qx "backup: 18" "$feat/harness.log" || fail "Backup with mask 0 did not answer 18"
        xdotool key ctrl+alt+r
        wait_line "^restore: " && grep -qx "restore: 18" "$feat/harness.log" || fail "Restore with mask 0 did not answer 18"
        xdotool key ctrl+alt+e
        wait_line "^export: " && grep -qx "export: 18" "$feat/harness.log" || fail "Export with mask 0 did not answer 18"
        xdotool key ctrl+alt+c
        wait_line "^convert: " && grep -qx "convert: 18" "$feat/harness.log" || fail "Convert with mask 0 did not answer 18"
      fi
      quit_with_keys "$fid"
    else
      fail "the features harness's window did not appear (mask $mask)"
      kill "$fpid" 2>/dev/null
    fi
    finish_harness "$fpid" "$fout" "$feat/harness.log" "vask-harness features (mask $mask)"
    check_log "$feat/harness$mask.err" "vask-harness features (mask $mask)"
  done
  [ "$failed" -eq 0 ] || { cat "$feat/harness.log" >&2; exit 1; }
fi
}

# 5. Sending a generated sample file to a simulated instrument whose sample memory vask-tool
# filled: "vask-harness transfer" (the program with the simulated instrument) runs the
# instrument actions, and the program's sample-memory delete dialog appears; a click on the
# first row selects a file that frees enough ("Delete 1 Sample"), and Escape cancels: the
# transfer reports "Sample memory is full" and answers 3.
section_memory_full() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  xfer=$work/transfer
  mkdir -p "$xfer/out" "$xfer/store"
  sox -n -r 44100 -b 16 -c 1 "$xfer/a.wav" synth 0.4 sine 440 &&
    "$tool" import "$xfer/p.vsmpproj" --mode add "$xfer/a.wav" >/dev/null 2>&1 &&
    "$tool" codec generate "$xfer/p.vsmpproj" --version-index 3 --out "$xfer/out" >/dev/null 2>&1 ||
    fail "no sample file to send"
  "$tool" instrument send "$xfer/out/p.vsmp3" --sim="$xfer/store" --fill-percent 100 >"$xfer/fill.log" 2>&1
  grep -qx "result 2 Sample memory is full" "$xfer/fill.log" || fail "vask-tool did not fill the sample memory"
  "$harness" transfer --sim="$xfer/store" --sim-model 38 "$xfer/out/p.vsmp3" >"$xfer/out.log" 2>"$xfer/err.log" &
  xpid=$!
  # The dialog's own window: the search may also match the frame, so the name is checked.
  dlg=
  for _ in $(seq 1 600); do
    for w in $(xdotool search --onlyvisible --pid "$xpid" --name "Sample Memory Full" 2>/dev/null); do
      [ "$(xdotool getwindowname "$w")" = "Sample Memory Full" ] && dlg=$w
    done
    [ -n "$dlg" ] && break
    nap 0.1
  done
  if [ -z "$dlg" ]; then
    fail "the delete dialog did not appear"
    kill "$xpid" 2>/dev/null
  else
    xdotool windowfocus --sync "$dlg" 2>/dev/null || xdotool windowfocus "$dlg"
    import -window "$dlg" "$xfer/before.png"
    # The first row sits under the list's header, 20 px in from the dialog's edge.
    xdotool mousemove --window "$dlg" 80 153 click 1
    # Wait until the recomputed texts are drawn: two equal captures that differ from before.
    prev=$xfer/before.png
    for i in $(seq 1 50); do
      nap 0.2
      import -window "$dlg" "$xfer/now$i.png"
      if ! cmp -s "$xfer/now$i.png" "$xfer/before.png" && cmp -s "$xfer/now$i.png" "$prev"; then break; fi
      prev=$xfer/now$i.png
    done
    cp "$prev" "$shots/harness-delete-dialog.png" || fail "harness-delete-dialog.png"
    xdotool key Escape
  fi
  finish "$xpid"
  status=$?
  [ "$status" -eq 0 ] || fail "vask-harness transfer exited with $status"
  grep -qx "transfer: ready" "$xfer/out.log" || fail "the transfer harness did not connect"
  grep -qx "result 2 Sample memory is full" "$xfer/out.log" || fail "the cancelled dialog did not report a full memory"
  grep -qx "answer 3" "$xfer/out.log" || fail "the cancelled transfer did not answer 3"
  check_log "$xfer/err.log" "vask-harness transfer"
  [ "$failed" -eq 0 ] || { cat "$xfer/out.log" "$xfer/err.log" >&2; exit 1; }
fi
}

# 6. Backup and restore as a user runs them: two samples on a stored simulated instrument
# whose content layout the program reads (model 35, content version 0). With the mask 2 the
# menu's Backup opens the real save chooser, answered by typing the path and Return; the
# progress panel shows the statuses and the archive lands at the typed path. Two samples are
# then moved and deleted on the store, and the menu's Restore of that archive opens the real
# open chooser and the contents dialog ("Show Details >>", "Expand", "Restore"): the saved
# store equals the archive afterwards, and the archive is only read.
section_backup() {
if [ -n "$tool" ] && command -v sox >/dev/null && command -v unzip >/dev/null; then
  bk=$work/backup
  mkdir -p "$bk/out"
  sox -n -r 44100 -c 1 -b 16 "$bk/tone.wav" synth 0.2 sine 440
  # Format 1 content is version 8, what the model's "Samp Lib" (partition 2) takes.
  "$tool" codec encode --format 1 "$bk/tone.wav" "$bk/tone.raw" >/dev/null || fail "vask-tool codec encode"
  for n in Bells Chimes; do
    "$tool" file wrap --tag vsmp --version 8 --name $n "$bk/tone.raw" "$bk/$n.vsmp" >/dev/null || fail "vask-tool file wrap"
  done
  printf 'download 2:0:3 %s\ndownload 2:0:5 %s\n' "$bk/Bells.vsmp" "$bk/Chimes.vsmp" >"$bk/fill.txt"
  timeout 120 "$tool" feature run --sim="$bk/store" --sim-model 35 --mask 0 "$bk/fill.txt" >"$bk/fill.log" 2>&1 ||
    fail "vask-tool feature run (backup store)"
  # Typed without extension: the chooser adds the model's backup extension.
  typed=$bk/out/Mine
  : >"$feat/harness.err"
  start_features --sim-model 35 --content-version 0 --mask 2
  if [ -n "$fid" ]; then
    xdotool windowfocus --sync "$fid" 2>/dev/null || xdotool windowfocus "$fid"
    xdotool key ctrl+alt+b
    if chooser=$(other_window "Backup"); then
      answer_chooser "$chooser" "$typed" "^backup: " || fail "the backup chooser took no path"
    else
      fail "no backup chooser"
    fi
    wait_line "^status: Backup completed successfully.$" || fail "the backup did not complete"
    import -window "$fid" "$shots/harness-backup.png" || fail "harness-backup.png"
  fi
  stop_features backup
  archive=$(ls "$typed".* 2>/dev/null | head -n 1)
  [ -s "$archive" ] || fail "no archive at the typed path: $(ls "$bk/out")"
  for s in "Synchronizing..." "Building file list..." "Backing up..." "Backing up Samp Lib partition..." \
    "Finishing backup..." "Backup completed successfully."; do
    grep -qxF "status: $s" "$feat/harness.log" || fail "no backup status \"$s\""
  done
  unzip -Z1 "$archive" >"$bk/entries.txt" 2>/dev/null || fail "the archive is no zip"
  for e in "Samp Lib/Library/Bells.vsmp" "Samp Lib/Library/Chimes.vsmp" meta.xml; do
    grep -qxF "$e" "$bk/entries.txt" || fail "no archive entry $e: $(cat "$bk/entries.txt")"
  done
  cp "$archive" "$bk/copy.vbackup"
  cp "$bk/store/p2_b0_l3.bin" "$bk/store/p2_b0_l5.bin" "$bk/"

  # Changes on the instrument that the restore takes back.
  printf 'delete 2:0:3\nmove 2:0:5 2:0:7\n' >"$bk/change.txt"
  timeout 120 "$tool" feature run --sim="$bk/store" --sim-model 35 --mask 0 "$bk/change.txt" >"$bk/change.log" 2>&1 ||
    fail "vask-tool feature run (changes)"
  grep -q "Bells" "$bk/store/storage.txt" && fail "the change did not delete Bells"

  start_features --sim-model 35 --content-version 0 --mask 2
  if [ -n "$fid" ]; then
    xdotool windowfocus --sync "$fid" 2>/dev/null || xdotool windowfocus "$fid"
    xdotool key ctrl+alt+r
    if chooser=$(other_window "Restore"); then
      # The chooser is gone once the entry point has answered.
      answer_chooser "$chooser" "$archive" "^restore: " && grep -qx "restore: 0" "$feat/harness.log" ||
        fail "Restore did not start"
      if contents=$(other_window "Restore"); then
        xdotool windowfocus --sync "$contents" 2>/dev/null
        before=$(geometry_of "$contents")
        xdotool key space  # "Show Details >>"
        for i in $(seq 200); do
          [ "$(geometry_of "$contents")" != "$before" ] && break
          nap 0.1
        done
        xdotool key Tab Tab Tab
        import -window "$contents" "$bk/before.png"
        xdotool key space  # "Expand": the shot once the tree has opened
        for i in $(seq 100); do
          import -window "$contents" "$shots/harness-backup-contents.png" || fail "harness-backup-contents.png"
          [ "$(compare -metric AE "$bk/before.png" "$shots/harness-backup-contents.png" null: 2>&1)" != 0 ] && break
          nap 0.1
        done
        xdotool key shift+Tab shift+Tab space  # "Restore"
      else
        fail "no contents dialog"
      fi
    else
      fail "no restore chooser"
    fi
    wait_line "^status: Restore completed" || fail "the restore did not complete"
    import -window "$fid" "$shots/harness-restore.png" || fail "harness-restore.png"
  fi
  stop_features restore
  check_log "$feat/harness.err" "vask-harness features (backup and restore)"
  for s in "Verifying backup archive..." "Preparing restore..." "Restoring Samp Lib partition..." \
    "Restore completed successfully."; do
    grep -qxF "status: $s" "$feat/harness.log" || fail "no restore status \"$s\""
  done
  cmp -s "$archive" "$bk/copy.vbackup" || fail "the restore changed the archive"
  # The saved store is the backed-up one again: the archive's files at their places, with
  # the bytes the instrument held when it was backed up.
  for n in Bells:3 Chimes:5; do
    grep -q "^file 0 ${n#*:} .* ${n%:*}\$" "$bk/store/storage.txt" || fail "${n%:*} is not back at 2:0:${n#*:}"
    cmp -s "$bk/p2_b0_l${n#*:}.bin" "$bk/store/p2_b0_l${n#*:}.bin" || fail "${n%:*} on the store differs from the backed-up one"
  done
  [ "$(grep -c '^file ' "$bk/store/storage.txt")" -eq 2 ] || fail "the store holds other files: $(grep '^file ' "$bk/store/storage.txt")"
  [ "$failed" -eq 0 ] || { cat "$feat/harness.log" "$feat/harness.err" >&2; exit 1; }
fi
}

# 7. The sound-list export and the program conversion step as a user runs them, on a stored
# simulated Tovin 2 (model 33) whose program partition names a conversion version, with two
# older programs that name a missing sample. With the mask 50 the menu's "Export Sound
# Lists..." opens the real folder chooser, answered by typing the folder and Return: one
# HTML list per visible partition, each read by xmllint. "Convert Programs" shows the
# missing-sounds question (no caption), answered Yes: the saved store holds the programs at
# the next format version.
section_export() {
if [ -n "$tool" ]; then
  ex=$work/export
  mkdir -p "$ex/lists"
  echo '# nothing' >"$ex/empty.txt"
  timeout 120 "$tool" feature run --sim="$ex/store" --sim-model 33 --mask 0 "$ex/empty.txt" >"$ex/empty.log" 2>&1 ||
    fail "vask-tool feature run (export store)"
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
  ' "$ex/store/storage.txt" >"$ex/storage.new" && mv "$ex/storage.new" "$ex/store/storage.txt"
  printf 'program' >"$ex/store/p0_b0_l0.bin"
  printf 'program' >"$ex/store/p0_b0_l1.bin"
  bk=$ex  # the store start_features runs on
  start_features --sim-model 33 --content-version 0 --mask 50
  if [ -n "$fid" ]; then
    grep -q "^features: ready (mask 50, backup made, export made, convert made)$" "$feat/harness.log" ||
      fail "mask 50 did not make the three features"
    xdotool windowfocus --sync "$fid" 2>/dev/null || xdotool windowfocus "$fid"
    xdotool key ctrl+alt+e
    if chooser=$(other_window "Please select the folder where the exported sound lists will be placed."); then
      answer_chooser "$chooser" "$ex/lists/" "^export: " || fail "the folder chooser took no folder"
    else
      fail "no folder chooser"
    fi
    wait_line "^status: Sound lists exported successfully$" || fail "the export did not complete"
    import -window "$fid" "$shots/harness-export.png" || fail "harness-export.png"
    xdotool windowfocus --sync "$fid" 2>/dev/null || xdotool windowfocus "$fid"
    xdotool key ctrl+alt+c
    if question=$(other_window ""); then
      import -window "$question" "$shots/harness-convert-question.png" || fail "harness-convert-question.png"
      xdotool windowfocus --sync "$question" 2>/dev/null
      xdotool key alt+y
    else
      fail "no missing-sounds question"
    fi
    wait_line "^status: Conversion completed sucessfully.$" || fail "the conversion did not complete"
    import -window "$fid" "$shots/harness-convert.png" || fail "harness-convert.png"
  fi
  stop_features "export and conversion"
  check_log "$feat/harness.err" "vask-harness features (export and conversion)"
  grep -qxF "status: Converting..." "$feat/harness.log" || fail "no status \"Converting...\""
  count=$(ls "$ex/lists" | grep -c '\.html$')
  if [ "$count" -ne 4 ]; then
    fail "$count sound lists, wanted one per visible partition: $(ls "$ex/lists")"
    # Where the chooser's answer took them instead.
    echo "sound lists elsewhere: $(find "$work" -name '*.html' -newer "$ex/empty.txt" 2>/dev/null | head -n 8)" >&2
  fi
  for list in "$ex/lists"/*.html; do
    case $list in *"/Vask Tovin 2 "*" "[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9].html) ;; *) fail "list name $list" ;; esac
    if command -v xmllint >/dev/null; then
      xmllint --html --noout "$list" 2>>"$ex/xmllint.log" || fail "xmllint rejects $list"
    fi
  done
  grep -q '<td>Old One</td>' "$ex/lists"/*" Program "*.html || fail "Old One is not in the program list"
  for n in "0 Old One" "1 Old Two"; do
    grep -qxF "file 0 ${n%% *} 1987326576 0 0 6 1 0 ${n#* }" "$ex/store/storage.txt" ||
      fail "${n#* } is not at the new version on the saved store"
  done
  [ "$failed" -eq 0 ] || { cat "$feat/harness.log" "$feat/harness.err" >&2; exit 1; }
fi
}

# 8. The keyboard: a two-zone project made with sox and vask-tool, opened by "vask-harness
# keyboard" with the keyboard panel in a frame of its own. The lower zone is dragged by its
# header two keys to the right with the mouse, saved (Ctrl+S), undone (Ctrl+Z) and saved
# again: the first save has the zone at its new key, the second at its old key.
section_keyboard() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  kb=$work/keyboard
  mkdir -p "$kb"
  sox -n -r 44100 -c 1 -b 16 "$kb/C4.wav" synth 0.5 sine 262 && sox -n -r 44100 -c 1 -b 16 "$kb/G4.wav" synth 0.5 sine 392 ||
    fail "sox"
  "$tool" import "$kb/two.vsmpproj" --mode single --start-key 48 "$kb/C4.wav" >/dev/null &&
    "$tool" import "$kb/two.vsmpproj" --mode single --start-key 60 "$kb/G4.wav" >/dev/null || fail "vask-tool import"
  [ "$("$tool" keyboard "$kb/two.vsmpproj" | grep -c '^zone ')" -eq 2 ] || fail "the project does not hold two zones"
  rm -f "$shots/keyboard-moved.png"
  coproc KBD { exec "$harness" keyboard "$kb/two.vsmpproj" --out "$kb/saved.vsmpproj" 2>"$kb/err.log"; }
  kpid=$KBD_PID
  exec {kout}<&"${KBD[0]}"
  # Reads the harness's lines until one matches $1; the line is left in kb_last.
  kb_line() { read_until "$kout" "$kb/out.log" "$1" && kb_last=$last_line; }
  root_of_lower() { "$tool" keyboard "$kb/saved.vsmpproj" | sed -n 's/^zone [^ ]* root \([0-9]*\) .*/\1/p' | head -n 1; }
  if kb_line "^keyboard: ready"; then
    read -r _ _ _ hx hy _ tx ty <<<"$kb_last"
    kid=$(find_window "$kpid" "Vask Keyboard" 60)
    timeout 10 xdotool mousemove "$hx" "$hy" mousedown 1 || fail "xdotool mousedown"
    for i in 1 2 3 4; do
      timeout 10 xdotool mousemove $((hx + (tx - hx) * i / 4)) "$ty" || fail "xdotool mousemove"
    done
    timeout 10 xdotool mouseup 1 || fail "xdotool mouseup"
    # The panel reads the modifier keys when it handles each motion: no key is pressed
    # before it has handled the whole drag.
    kb_line "^keyboard: released" || fail "the keyboard did not report the release"
    timeout 10 xdotool windowfocus --sync "$kid" 2>/dev/null || xdotool windowfocus "$kid"
    xdotool key ctrl+s
    kb_line "^saved: " || fail "no first save"
    [ "$kb_last" = "saved: 50 60" ] || fail "the first save holds '$kb_last', not the zone at 50"
    [ "$(root_of_lower)" = 50 ] || fail "the saved file does not hold the zone at 50"
    import -window "$kid" "$shots/keyboard-moved.png" || fail "import of the keyboard window"
    xdotool key ctrl+z
    kb_line "^undone" || fail "no undo"
    xdotool key ctrl+s
    kb_line "^saved: " || fail "no second save"
    [ "$kb_last" = "saved: 48 60" ] || fail "the second save holds '$kb_last', not the zone at 48"
    [ "$(root_of_lower)" = 48 ] || fail "the saved file does not hold the zone back at 48"
    xdotool key ctrl+q
  else
    fail "the keyboard harness did not get ready"
    kill "$kpid" 2>/dev/null
  fi
  end_harness_section "$kpid" "$kout" "$kb" "vask-harness keyboard" keyboard-moved.png
fi
}

# The instrument page, which the program never shows: "vask-harness instrument" opens a project
# of a loud and a quiet note (sox) and shows the page in a frame of its own over it. ">"
# transposes both zones a semitone up and "Normalize All" raises the quiet note's gain and
# lowers the loud one's; Ctrl+S there writes the project, which holds both.
section_instrument_page() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  ip=$work/instrument
  mkdir -p "$ip"
  sox -n -r 44100 -c 1 -b 16 "$ip/loud.wav" synth 0.4 sine 262 vol 0.8 &&
    sox -n -r 44100 -c 1 -b 16 "$ip/quiet.wav" synth 0.4 sine 330 vol 0.2 || fail "sox"
  "$tool" import "$ip/levels.vsmpproj" --mode single --start-key 48 "$ip/loud.wav" >/dev/null &&
    "$tool" import "$ip/levels.vsmpproj" --mode single --start-key 60 "$ip/quiet.wav" >/dev/null || fail "vask-tool import"
  rm -f "$shots/harness-instrument.png"
  coproc INS { exec "$harness" instrument "$ip/levels.vsmpproj" --out "$ip/saved.vsmpproj" 2>"$ip/err.log"; }
  ipid=$INS_PID
  exec {iout}<&"${INS[0]}"
  # Reads the harness's lines until one matches $1; the line is left in ins_last.
  ins_line() { read_until "$iout" "$ip/out.log" "$1" && ins_last=$last_line; }
  if ins_line "^instrument: ready"; then
    read -r _ _ _ nx ny _ ux uy <<<"$ins_last"
    iid=$(find_window "$ipid" "^Vask Instrument\$" 60)
    timeout 10 xdotool mousemove "$ux" "$uy" click 1 || fail "xdotool click on >"
    ins_line "^instrument: changed" || fail "the page saw no change after >"
    timeout 10 xdotool mousemove "$nx" "$ny" click 1 || fail "xdotool click on Normalize All"
    ins_line "^instrument: changed" || fail "the page saw no change after Normalize All"
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
    import -window "$iid" "$shots/harness-instrument.png" || fail "import of the instrument window"
    timeout 10 xdotool windowfocus --sync "$iid" 2>/dev/null || xdotool windowfocus "$iid"
    xdotool key ctrl+s
    ins_line "^saved: " || fail "no save"
    [ "$ins_last" = "saved: 49 61" ] || fail "the save holds '$ins_last', not both zones a semitone up"
    # The samples' gains (the deepest m_gain lines): the quiet note raised, the loud one lowered.
    read -r low high < <(awk '/^          m_gain = / {print $3}' "$ip/saved.vsmpproj" | sort -g | tr '\n' ' ')
    awk -v l="${low:-1}" -v h="${high:-1}" 'BEGIN { exit !(l < 0.7 && h > 2.0) }' ||
      fail "the saved gains are '${low:-} ${high:-}', not the normalised ones"
    xdotool key ctrl+q
  else
    fail "the instrument harness did not get ready"
    kill "$ipid" 2>/dev/null
  fi
  end_harness_section "$ipid" "$iout" "$ip" "vask-harness instrument" harness-instrument.png
fi
}

# 8b. The one-page editor's keyboard driven with the pointer in the program: "vask-harness
# simple" opens a two-zone project (sox and vask-tool) on the page with the lower zone
# focused. Its header on the page's keyboard dragged two keys to the right moves the zone
# (program-simple-zone-drag.png) and Ctrl+Z puts it back (program-simple-zone-undo.png); the
# loop region on the graph dragged to the right moves the loop start later
# (program-simple-loop-drag.png) and one Ctrl+Z puts it back (program-simple-loop-undo.png).
# Ctrl+Q then asks to save the changes; No ends the program.
section_simple_edit() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  se=$work/simple-edit
  mkdir -p "$se"
  two_zone_project "$se"
  rm -f "$shots/program-simple-zone-drag.png" "$shots/program-simple-loop-drag.png" "$shots/program-simple-zone-undo.png" \
    "$shots/program-simple-loop-undo.png"
  coproc SED { exec "$harness" simple "$se/two.vsmpproj" 2>"$se/err.log"; }
  spid=$SED_PID
  exec {sout}<&"${SED[0]}"
  # Reads the harness's lines until one matches $1; the line is left in se_last.
  se_line() { read_until "$sout" "$se/out.log" "$1" && se_last=$last_line; }
  # A left-button drag from ($1, $2) to ($3, $4) in four steps.
  se_drag() {
    timeout 10 xdotool mousemove "$1" "$2" mousedown 1 || fail "xdotool mousedown"
    for i in 1 2 3 4; do
      timeout 10 xdotool mousemove $(($1 + ($3 - $1) * i / 4)) $(($2 + ($4 - $2) * i / 4)) || fail "xdotool mousemove"
    done
    timeout 10 xdotool mouseup 1 || fail "xdotool mouseup"
  }
  if se_line "^simple: ready"; then
    read -r _ _ _ hx hy _ tx ty _ lx ly l0 <<<"$se_last"
    sid=$(find_window "$spid" "Vask Sample Editor" 60)
    se_drag "$hx" "$hy" "$tx" "$ty"
    se_line "^roots: " && [ "$se_last" = "roots: 50 60" ] || fail "simple page: the header drag gave '$se_last', not the zone at 50"
    se_line "^keyboard: released" || fail "simple page: the keyboard did not report the release"
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
    import -window "$sid" "$shots/program-simple-zone-drag.png" || fail "import of the simple page after the header drag"
    # Ctrl+Z puts the zone back on its key.
    timeout 10 xdotool windowfocus --sync "$sid" 2>/dev/null || xdotool windowfocus "$sid"
    xdotool key ctrl+z
    se_line "^roots: " && [ "$se_last" = "roots: 48 60" ] || fail "simple page: Ctrl+Z after the header drag gave '$se_last', not the zone back at 48"
    import -window "$sid" "$shots/program-simple-zone-undo.png" || fail "import of the simple page after the header undo"
    # The loop region, 60 pixels to the right: the loop start moves later.
    timeout 10 xdotool mousemove "$lx" "$ly" || fail "xdotool mousemove"
    se_drag "$lx" "$ly" "$((lx + 60))" "$ly"
    moved=$l0
    while [ "$moved" -le "$l0" ] && se_line "^loop: "; do moved=${se_last#loop: }; done
    [ "$moved" -gt "$l0" ] || fail "simple page: the loop drag left the loop start at $moved (was $l0)"
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
    import -window "$sid" "$shots/program-simple-loop-drag.png" || fail "import of the simple page after the loop drag"
    # One Ctrl+Z puts the loop start back where it was before the drag.
    timeout 10 xdotool windowfocus --sync "$sid" 2>/dev/null || xdotool windowfocus "$sid"
    xdotool key ctrl+z
    # The drag's last steps may still be reported after the key: read on to the undo's line.
    while se_line "^loop: " && [ "$se_last" != "loop: $l0" ]; do :; done
    [ "$se_last" = "loop: $l0" ] || fail "simple page: Ctrl+Z after the loop drag gave '$se_last', not the loop start back at $l0"
    import -window "$sid" "$shots/program-simple-loop-undo.png" || fail "import of the simple page after the loop undo"
    quit_without_saving "$sid" "$spid"
  else
    fail "the simple page harness did not get ready"
    kill "$spid" 2>/dev/null
  fi
  end_harness_section "$spid" "$sout" "$se" "vask-harness simple" program-simple-zone-drag.png \
    program-simple-loop-drag.png
fi
}

# 8c. The graph's selection menu in the program: "vask-harness simple" on a two-zone project
# (sox and vask-tool). A shift-drag across the graph selects a range and pops up the selection
# menu (program-simple-selection-menu.png); "Import Selection", chosen with the keys, reaches
# the main frame's import of the selected range of the focused file once: the project Ctrl+S
# then saves holds exactly one sample more than the file opened (vask-tool project diff).
section_simple_selection() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  ss=$work/simple-selection
  mkdir -p "$ss"
  two_zone_project "$ss"
  cp "$ss/two.vsmpproj" "$ss/before.vsmpproj"
  rm -f "$shots/program-simple-selection-menu.png"
  coproc SSEL { exec "$harness" simple "$ss/two.vsmpproj" 2>"$ss/err.log"; }
  sspid=$SSEL_PID
  exec {ssout}<&"${SSEL[0]}"
  ss_line() { read_until "$ssout" "$ss/out.log" "$1" && ss_last=$last_line; }
  if ss_line "^simple: ready"; then
    read -r _ _ _ _ _ _ _ _ _ lx ly _ <<<"$ss_last"
    ssid=$(find_window "$sspid" "Vask Sample Editor" 60)
    # Shift held: a drag anywhere on the graph makes a selection, and its drop shows the menu
    # (a window without a name that was not there before).
    unnamed=$(xdotool search --onlyvisible --pid "$sspid" --name '^$' 2>/dev/null | sort)
    timeout 10 xdotool mousemove "$((lx - 120))" "$ly" keydown shift mousedown 1 || fail "xdotool mousedown"
    for i in 1 2 3 4; do timeout 10 xdotool mousemove "$((lx - 120 + 60 * i))" "$ly"; done
    timeout 10 xdotool mouseup 1 keyup shift || fail "xdotool mouseup"
    menu=""
    for _ in $(seq 100); do
      menu=$(xdotool search --onlyvisible --pid "$sspid" --name '^$' 2>/dev/null | sort | comm -13 <(echo "$unnamed") - |
        head -n 1)
      [ -n "$menu" ] && break
      nap 0.1
    done
    # The menu's first paint follows its mapping.
    nap 0.5
    import -window root "$shots/program-simple-selection-menu.png" || fail "import of the selection menu"
    [ -n "$menu" ] || fail "simple page: no selection menu after the shift-drag"
    xdotool key Down Down Return
    se_wait=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$se_wait" ] && ! ss_line "^roots: \|^loop: "; do :; done
    timeout 10 xdotool windowfocus --sync "$ssid" 2>/dev/null || xdotool windowfocus "$ssid"
    xdotool key ctrl+s
    # The project is saved beside the file it was opened from.
    saved=""
    for _ in $(seq 300); do
      saved=$(find "$ss" -name '*.vsmpproj' -newer "$ss/before.vsmpproj" | head -n 1)
      [ -n "$saved" ] && break
      nap 0.1
    done
    # Ctrl+Q, again while the program still runs: the file shows as soon as the save starts,
    # and a key that lands while the save finishes is lost.
    for _ in $(seq 8); do
      timeout 10 xdotool windowfocus --sync "$ssid" 2>/dev/null || xdotool windowfocus "$ssid"
      xdotool key ctrl+q
      box=$(box_of "Save Changes" "$sspid" 2)
      if [ -n "$box" ]; then
        timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key alt+n
      fi
      timeout 2 tail --pid="$sspid" -s 0.1 -f /dev/null && break
    done
  else
    fail "the simple page harness did not get ready for the selection"
    kill "$sspid" 2>/dev/null
  fi
  finish_harness "$sspid" "$ssout" "$ss/out.log" "vask-harness simple (selection)"
  if [ -n "$saved" ]; then
    "$tool" project diff "$ss/before.vsmpproj" "$saved" >"$ss/diff.txt" 2>&1
    [ "$(grep -c '^added stroke' "$ss/diff.txt")" -eq 1 ] ||
      fail "simple page: Import Selection did not add exactly one sample: $(tr '\n' ';' <"$ss/diff.txt")"
  else
    fail "simple page: Ctrl+S after Import Selection saved no project"
  fi
  check_log "$ss/err.log" "vask-harness simple (selection)"
  [ "$failed" -eq 0 ] || { cat "$ss/out.log" "$ss/err.log" >&2; exit 1; }
fi
}

# 9. The sound-library panel as a user meets it in the harness: a local web server offers an
# index and two generated samples; "vask-harness librarian --only "Samp Lib" --library URL"
# shows the panel under the partition, a library row is clicked and "Transfer To Instrument"
# pressed; the file is downloaded, handed over and listed in the saved store, and the
# picture shows "Download Done".
section_sound_library() {
if [ -n "$tool" ] && command -v sox >/dev/null && command -v python3 >/dev/null; then
  sl=$work/soundlibrary
  mkdir -p "$sl/www" "$sl/store"
  for name in Bells Flute; do
    mkdir -p "$sl/$name"
    sox -n -r 44100 -b 16 -c 1 "$sl/$name/tone.wav" synth 0.3 sine 550 || fail "sox"
    "$tool" import "$sl/$name/$name.vsmpproj" --mode add "$sl/$name/tone.wav" >/dev/null 2>&1 ||
      fail "vask-tool import for $name"
    "$tool" codec generate "$sl/$name/$name.vsmpproj" --version-index 4 --out "$sl/$name" >/dev/null 2>&1 ||
      fail "vask-tool codec generate for $name"
    cp "$sl/$name/$name.vsmp4" "$sl/www/" || fail "no generated sample $name.vsmp4"
  done
  python3 -c '
import functools, http.server, sys
class Q(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Q, directory=sys.argv[1]))
print(s.server_address[1], flush=True)
s.serve_forever()' "$sl/www" >"$sl/port.txt" &
  server=$!
  for _ in $(seq 1 100); do [ -s "$sl/port.txt" ] && break; nap 0.1; done
  lib="http://127.0.0.1:$(cat "$sl/port.txt")/"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<ostrel datetime="2024-05-17 12:00"><supported_devices><sample version="5" supported_devices="57"/></supported_devices>'
    echo '<sound_libraries><lib name="Samples" type="sample"><bank name="All" category="3,0">'
    for name in Bells Flute; do
      kb=$(( ($(stat -c %s "$sl/www/$name.vsmp4") + 1023) / 1024 ))
      echo "<instrument name=\"$name\"><item version=\"5.0\"><file url=\"${lib}$name.vsmp4\" size_kb=\"$kb\"/></item></instrument>"
    done
    echo '</bank></lib></sound_libraries></ostrel>'
  } >"$sl/www/ostrel_sound_libraries.xml"
  rm -f "$shots/harness-sound-library.png"
  out=$sl/out.log
  "$harness" librarian --sim="$sl/store" --sim-model 57 --only "Samp Lib" --library "$lib" \
    --shot harness-sound-library >"$out" 2>"$sl/err.log" &
  pid=$!
  id=$(find_window "$pid" "Vask Librarian" 60)
  if [ -n "$id" ]; then
    for _ in $(seq 1 300); do grep -q "^library-rows: 2$" "$out" && break; nap 0.2; done
    grep -q "^library-rows: 2$" "$out" || fail "the sound-library panel does not list the two samples"
    read -r rx ry < <(sed -n 's/^library-first-row: //p' "$out" | tail -1)
    read -r tx ty < <(sed -n 's/^library-transfer: //p' "$out" | tail -1)
    timeout 10 xdotool mousemove "${rx:-0}" "${ry:-0}" click 1 || fail "xdotool click on the library row"
    for _ in $(seq 1 100); do grep -q "^library-selection: 1$" "$out" && break; nap 0.1; done
    timeout 10 xdotool mousemove "${tx:-0}" "${ty:-0}" click 1 || fail "xdotool click on Transfer To Instrument"
    for _ in $(seq 1 300); do grep -q "^shot: " "$out" && break; nap 0.2; done
    close_window "$id"
  else
    fail "the librarian frame of the sound-library run did not appear"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  status=$?
  kill "$server" 2>/dev/null
  [ "$status" -eq 0 ] || fail "vask-harness librarian (sound library) exited with $status"
  grep -q "^drop: done$" "$out" || fail "the library file did not reach the instrument"
  [ -s "$shots/harness-sound-library.png" ] || fail "harness-sound-library.png missing"
  check_log "$sl/err.log" "vask-harness librarian (sound library)"
  "$tool" device ls --partition 2 --sim="$sl/store" >"$sl/samples.txt" || fail "vask-tool device ls"
  grep -q "	Bells	" "$sl/samples.txt" || fail "Bells is not in the saved store"
  [ "$failed" -eq 0 ] || { cat "$sl/samples.txt" "$out" "$sl/err.log" >&2; exit 1; }
fi
}

# 10. Program bundles through the features harness with the mask 4 (the bundle file given
# with --bundle instead of the choosers): "Bundle Upload" writes the first program bank of a
# store with two programs and their samples into a bundle that unzip lists; a second store,
# whose sample partition is full, takes the bundle through "Bundle Download" (handed over as
# a dropped file) and the wizard's two pages ("Next", then "Automatically remove..." and
# "Download"), and is saved with the programs and the bundle's sounds.
section_bundles() {
if [ -n "$tool" ]; then
  bun=$work/bundle
  mkdir -p "$bun"
  echo info >"$bun/info.txt"
  for s in a b; do
    "$tool" feature run --sim="$bun/store-$s" --sim-model 38 --sim-content -1 --mask 4 "$bun/info.txt" \
      >"$bun/tool-$s.log" 2>&1 ||
      fail "vask-tool could not make the bundle store $s"
  done
  # Store a: two programs using three samples by location; store b: a sample partition of
  # three units holding two old sounds.
  python3 - "$bun/store-a" "$bun/store-b" <<'PY' || fail "the bundle stores could not be written"
import sys, os
a, b = sys.argv[1], sys.argv[2]
program = int.from_bytes(b'vt3f', 'big'); sample = int.from_bytes(b'vsmp', 'big')
def fill(folder, programs, samples, samp_capacity=None):
    lines = open(os.path.join(folder, 'storage.txt')).read().splitlines()
    samp = [i for i, l in enumerate([l for l in lines if l.startswith('partition ')]) if l.endswith(' Samp Lib')][0]
    out, part = [], -1
    for line in lines:
        words = line.split(' ')
        if words[0] == 'partition':
            part += 1
            if part == samp and samp_capacity is not None:
                words[5] = str(samp_capacity)
                line = ' '.join(words)
        out.append(line)
        if words[0] == 'bank' and part == 0 and programs:
            for loc, (name, deps) in enumerate(programs):
                out.append(f'file 0 {loc} {program} 0 1000 0 1 0 {name}')
                out += [f'dep 1 0 {samp} 0 1 0 {d} ' for d in deps]
                open(os.path.join(folder, f'p0_b0_l{loc}.bin'), 'wb').write(bytes([loc + 1]) * 400)
            programs = None
        if words[0] == 'bank' and part == samp and samples:
            for loc, (name, size) in enumerate(samples):
                out.append(f'file 0 {loc} {sample} 0 1000 300 1 0 {name}')
                open(os.path.join(folder, f'p{samp}_b0_l{loc}.bin'), 'wb').write(bytes([loc + 9]) * size)
            samples = None
    open(os.path.join(folder, 'storage.txt'), 'w').write('\n'.join(out) + '\n')
fill(a, [('Drums', [0, 1]), ('Keys', [1, 2])], [('Kick', 3000), ('Snare', 4000), ('Pad', 5000)])
fill(b, None, [('OldOne', 8000), ('OldTwo', 8000)], samp_capacity=3)
PY
  # Reads the harness's lines until one matches $1, waiting at most $2 s (120) for each.
  wait_bundle_line() {
    local line
    while IFS= read -r -t "${2:-120}" line <&"$bout"; do
      echo "$line" >>"$bun/harness.log"
      grep -q -e "$1" <<<"$line" && return 0
    done
    return 1
  }
  bundle=$bun/Two.vt3fb
  for s in a b; do
    coproc BUNDLES {
      exec "$harness" features --sim="$bun/store-$s" --sim-model 38 --mask 4 --bundle="$bundle" 2>"$bun/harness-$s.err"
    }
    bpid=$BUNDLES_PID
    exec {bout}<&"${BUNDLES[0]}"
    wait_bundle_line "^features: ready" || fail "the bundle harness ($s) did not connect"
    grep -q "^features: bundle made$" "$bun/harness.log" || fail "the mask 4 made no bundle feature"
    wait_bundle_line "^features: partitions read$" || fail "the bundle harness ($s) did not read the partitions"
    bid=$(window_of "$bpid")
    if [ -z "$bid" ]; then
      fail "the bundle harness's window did not appear ($s)"
      kill "$bpid" 2>/dev/null
    elif [ "$s" = a ]; then
      xdotool windowfocus --sync "$bid" 2>/dev/null || xdotool windowfocus "$bid"
      # Until the partitions have been read the upload has nothing to take.
      for try in $(seq 20); do
        xdotool key ctrl+alt+u
        wait_bundle_line "^bundle-upload: " || break
        grep -qx "bundle-upload: 0" "$bun/harness.log" && break
        timeout 1 tail -f /dev/null
      done
      grep -qx "bundle-upload: 0" "$bun/harness.log" || fail "Bundle Upload did not start"
      wait_bundle_line "^status: Bundle uploaded successfully.$" || fail "the bundle upload did not finish"
      import -window "$bid" "$shots/harness-bundle-upload.png" || fail "harness-bundle-upload.png"
      quit_with_keys "$bid"
    else
      xdotool windowfocus --sync "$bid" 2>/dev/null || xdotool windowfocus "$bid"
      xdotool key ctrl+alt+w
      wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$bpid" --name "^Program Bundle Download\$" | head -n 1)
      if [ -n "$wid" ] && wait_bundle_line "^wizard: Next "; then
        timeout 1 tail -f /dev/null  # the first paint after the wizard's layout
        import -window root "$shots/harness-bundle-wizard-bank.png" || fail "harness-bundle-wizard-bank.png"
        read -r _ _ x y < <(grep "^wizard: Next " "$bun/harness.log" | tail -n 1)
        xdotool mousemove "$x" "$y" click 1
        wait_bundle_line "^wizard-option: remove " || fail "the wizard's second page did not show"
        # The harness reports the choice again each time the page is laid out and painted:
        # the last report before a quiet second is where it is drawn. Clicked until chosen.
        for try in $(seq 5); do
          while wait_bundle_line "^wizard-option: " 1; do :; done
          grep -q "^wizard-option: remove .* chosen$" "$bun/harness.log" && break
          read -r _ _ x y _ < <(grep "^wizard-option: remove " "$bun/harness.log" | tail -n 1)
          xdotool mousemove "$x" "$y" click 1
          wait_bundle_line "^wizard-option: remove .* chosen$" 5 && break
        done
        grep -q "^wizard-option: remove .* chosen$" "$bun/harness.log" ||
          fail "the wizard's choice to remove the suggested sounds was not taken"
        import -window root "$shots/harness-bundle-wizard-autodelete.png" || fail "harness-bundle-wizard-autodelete.png"
        grep -q "^wizard: Download " "$bun/harness.log" || wait_bundle_line "^wizard: Download " ||
          fail "the wizard's second page has no Download button"
        read -r _ _ x y < <(grep "^wizard: Download " "$bun/harness.log" | tail -n 1)
        xdotool mousemove "$x" "$y" click 1
        # The removal is confirmed in a box of the same title as the wizard: Return answers Yes.
        done_line="^status: Bundle downloaded successfully.$"
        for try in $(seq 120); do
          wait_bundle_line "$done_line" 1 && break
          for w in $(xdotool search --onlyvisible --pid "$bpid" --name "^Program Bundle Download\$" 2>/dev/null); do
            [ "$w" != "$wid" ] || continue
            xdotool windowfocus --sync "$w" 2>/dev/null || xdotool windowfocus "$w"
            xdotool key Return
          done
        done
        grep -q "$done_line" "$bun/harness.log" || fail "the bundle download did not finish"
        xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
        import -window "$bid" "$shots/harness-bundle-download.png" || fail "harness-bundle-download.png"
      else
        fail "the bundle wizard did not appear"
      fi
      quit_with_keys "$bid"
    fi
    finish_harness "$bpid" "$bout" "$bun/harness.log" "vask-harness features (bundle store $s)"
    check_log "$bun/harness-$s.err" "vask-harness features (bundle store $s)"
  done
  listing=$(unzip -Z -v "$bundle" 2>&1)
  for entry in "Program/User/Drums.vt3f" "Program/User/Keys.vt3f" "Samp Lib/Library/Kick.vsmp3" \
    "Samp Lib/Library/Snare.vsmp3" "Samp Lib/Library/Pad.vsmp3" "meta.xml"; do
    grep -q "^  $entry\$" <<<"$listing" || fail "the bundle lacks $entry"
  done
  grep -q "compression method: *none (stored)" <<<"$listing" || fail "the bundle's entries are not stored"
  # The second page's removal choice: the programs and the bundle's sounds arrive in place of
  # the suggested old sounds.
  for name in Drums Keys Kick Snare Pad; do
    grep -q " $name\$" "$bun/store-b/storage.txt" || fail "the second store lacks $name after the download"
  done
  [ "$failed" -eq 0 ] || { cat "$bun/harness.log" "$bun"/harness-*.err >&2; exit 1; }
fi
}

# 11. The bank download and the substitute as a user runs them, with the mask 72 on a stored
# simulated Vask Merko 6 (model 57) whose two programs use the sample "Pad" by name. A folder
# of three samples made with "vask-tool codec generate" is dropped on the sample partition
# once it has been read: the real "Sample Download" dialog shows, "Show Details >>" and
# "Download" are clicked, and the saved store holds the three samples. "Substitute..." on Pad
# opens the substitute dialog; "Browse" opens the real chooser, answered with a generated
# "Strings", and "Substitute" confirms: Pad is gone, Strings is in its place, and both
# programs name Strings. The harness tells each dialog's buttons ("dialog-control: LABEL X Y
# on|off"), which are clicked there.
section_bank_download() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  rs=$work/replace
  mkdir -p "$rs/bank"
  freq=300
  for name in Bells Chimes Gong Pad Strings; do
    freq=$((freq + 110))
    mkdir -p "$rs/$name"
    sox -n -r 44100 -b 16 -c 1 "$rs/$name/tone.wav" synth 0.3 sine "$freq" || fail "sox"
    "$tool" import "$rs/$name/$name.vsmpproj" --mode add "$rs/$name/tone.wav" >/dev/null 2>&1 ||
      fail "vask-tool import for $name"
    "$tool" codec generate "$rs/$name/$name.vsmpproj" --version-index 4 --out "$rs/$name" >/dev/null 2>&1 ||
      fail "vask-tool codec generate for $name"
  done
  mv "$rs"/{Bells,Chimes,Gong}/*.vsmp4 "$rs/bank/" || fail "no generated bank samples"
  printf 'download 2 %s\n' "$rs/Pad/Pad.vsmp4" >"$rs/fill.txt"
  timeout 120 "$tool" feature run --sim="$rs/store" --sim-model 57 --mask 0 "$rs/fill.txt" >"$rs/fill.log" 2>&1 ||
    fail "vask-tool feature run (substitute store)"
  # Two programs ("vm6p") that name Pad.
  awk '/^partition / { part++ } { print }
    part == 1 && /^bank / {
      print "file 0 0 1986868848 0 0 100 1 0 Song One"; print "dep 0 0 2 0 0 -1 -1 Pad"
      print "file 0 1 1986868848 0 0 100 1 0 Song Two"; print "dep 0 0 2 0 0 -1 -1 Pad"
    }' "$rs/store/storage.txt" >"$rs/storage.new" && mv "$rs/storage.new" "$rs/store/storage.txt"
  printf 'one' >"$rs/store/p0_b0_l0.bin"
  printf 'two' >"$rs/store/p0_b0_l1.bin"
  grep -q " 400 1 0 Pad$" "$rs/store/storage.txt" || fail "the substitute store was not written"
  # Passes the harness's lines until a quiet second: the last report is what is drawn.
  settle() {
    local line
    while IFS= read -r -t 1 line <&"$fout"; do echo "$line" >>"$feat/harness.log"; done
  }
  # Clicks the last reported control of the label $1 (a grep pattern).
  click_control() {
    local x y
    read -r x y < <(sed -n "s/^dialog-control: $1 \([0-9]*\) \([0-9]*\) on$/\1 \2/p" "$feat/harness.log" | tail -n 1)
    [ -n "${x:-}" ] && timeout 10 xdotool mousemove "$x" "$y" click 1
  }
  bk=$rs  # the store start_features runs on
  start_features --sim-model 57 --mask 72 --drop "$rs/bank"
  if [ -n "$fid" ]; then
    wait_line "^features: replace " && grep -q "^features: replace made, bank made$" "$feat/harness.log" ||
      fail "the mask 72 did not make both features"
    if wait_line "^dialog-control: Download .* on$" && dialog=$(other_window "Sample Download"); then
      settle
      # The samples carry the bank "User" (which holds Pad) and the sample partition is in bank
      # mode: the destination is fixed to that bank, its choice disabled.
      grep -q "^dialog-control: User (1 sample) [0-9]* [0-9]* off$" "$feat/harness.log" ||
        wait_line "^dialog-control: User (1 sample) [0-9]* [0-9]* off$" ||
        fail "the destination is not fixed to the samples' bank \"User\""
      settle
      click_control "Show Details >>" || fail "no \"Show Details >>\""
      wait_line "^dialog-control: Hide Details << " || fail "the details did not open"
      settle
      import -window "$dialog" "$shots/harness-bank-download.png" || fail "harness-bank-download.png"
      click_control "Download" || fail "no \"Download\""
      wait_line "^bankdl: " && grep -qx "bankdl: 0" "$feat/harness.log" || fail "the bank download did not start"
      got=0
      while [ "$got" -lt 3 ] && wait_line "^completed: 2 "; do got=$((got + 1)); done
      [ "$got" -eq 3 ] || fail "the bank download did not complete"
    else
      fail "no \"Sample Download\" dialog with Download enabled"
    fi
    xdotool windowfocus --sync "$fid" 2>/dev/null || xdotool windowfocus "$fid"
    grep -q "^features: partitions read$" "$feat/harness.log" || wait_line "^features: partitions read$" ||
      fail "the partitions were not read"
    xdotool key ctrl+alt+s
    if wait_line "^dialog: Substitute$" && dialog=$(other_window "Substitute"); then
      settle
      click_control "Browse" || fail "no \"Browse\""
      # A step that failed ends the dialog's steps: the ones after it would only wait.
      if ! chooser=$(other_window "Sound Download"); then
        fail "no chooser from \"Browse\""
      elif ! answer_chooser "$chooser" "$rs/Strings/Strings.vsmp4" "^dialog-control: Substitute .* on$"; then
        fail "the chooser took no file"
        tail -n 30 "$feat/harness.log" >&2
      else
        settle
        import -window "$dialog" "$shots/harness-substitute.png" || fail "harness-substitute.png"
        click_control "Substitute" || fail "no enabled \"Substitute\""
        wait_line "^status: Substitute completed successfully.$" || fail "the substitute did not complete"
      fi
    else
      fail "no substitute dialog"
    fi
    xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
    import -window "$fid" "$shots/harness-substitute-done.png" || fail "harness-substitute-done.png"
  fi
  stop_features "bank download and substitute"
  check_log "$feat/harness.err" "vask-harness features (bank download and substitute)"
  "$tool" device ls --partition 2 --sim="$rs/store" --sim-model 57 >"$rs/samples.txt" || fail "vask-tool device ls"
  "$tool" device ls --partition 0 --sim="$rs/store" --sim-model 57 >"$rs/programs.txt" || fail "vask-tool device ls"
  for name in Bells Chimes Gong Strings; do
    grep -q "	$name	" "$rs/samples.txt" || fail "$name is not in the saved store"
  done
  grep -q "	Pad	" "$rs/samples.txt" && fail "Pad is still in the saved store"
  [ "$(grep -c "	vm6p	.*	Strings$" "$rs/programs.txt")" -eq 2 ] || fail "the programs do not both name Strings"
  [ "$failed" -eq 0 ] || { cat "$rs"/*.txt "$feat/harness.log" "$feat/harness.err" >&2; exit 1; }
fi
}

# 12. A Tovin 3 program bundle dropped on a simulated Tovin 4 (model 46) whose features
# include bundles (--mask 4), with a local sound library offering the bundle's sounds:
# "vask-tool feature run" uploads two programs made with "vask-tool program new tovin3" and
# their generated samples from a simulated Tovin 3 into the bundle; the harness converts it
# on the drop into a relinking bundle (its sounds left to the library), which leaves the
# restore queue automatic; the bundle wizard's "Download" shows the converter's summary
# ("Program Converter", answered "Ok"), sends both programs, and the missing
# sounds come from the library without a question: the saved store holds the programs at the
# new format and the samples in the newer version (the wizard and the list go to the shots).
section_relinking_bundle() {
if [ -n "$tool" ] && command -v sox >/dev/null && command -v python3 >/dev/null; then
  rb=$work/relinking
  mkdir -p "$rb/www"
  for name in Kick Pad; do
    mkdir -p "$rb/$name"
    sox -n -r 44100 -b 16 -c 1 "$rb/$name/tone.wav" synth 0.3 sine 500 || fail "sox"
    "$tool" import "$rb/$name/$name.vsmpproj" --mode add "$rb/$name/tone.wav" >/dev/null 2>&1 ||
      fail "vask-tool import for $name"
    for index in 3 4; do
      "$tool" codec generate "$rb/$name/$name.vsmpproj" --version-index $index --out "$rb/$name" >/dev/null 2>&1 ||
        fail "vask-tool codec generate for $name"
    done
    cp "$rb/$name/$name.vsmp4" "$rb/www/" || fail "no generated sample $name.vsmp4"
  done
  for name in One Two; do
    "$tool" program new tovin3 "$rb/$name.vt3f" >/dev/null 2>&1 || fail "vask-tool program new tovin3"
  done
  # The Tovin 3 store: One uses Kick and Pad, Two uses Pad, by location in "Samp Lib" (4).
  printf 'download 0:0:0 %s\ndownload 0:0:1 %s\ndownload 4:0:0 %s\ndownload 4:0:1 %s\n' "$rb/One.vt3f" \
    "$rb/Two.vt3f" "$rb/Kick/Kick.vsmp3" "$rb/Pad/Pad.vsmp3" >"$rb/fill.txt"
  timeout 120 "$tool" fm run --sim="$rb/store3" --sim-model 38 "$rb/fill.txt" >"$rb/fill.log" 2>&1 || fail "vask-tool fm run (Tovin 3)"
  sed -i -e 's/^\(file 0 0 1987326822 .* One\)$/\1\ndep 1 0 4 0 1 0 0 \ndep 1 0 4 0 1 0 1 /' \
    -e 's/^\(file 0 1 1987326822 .* Two\)$/\1\ndep 1 0 4 0 1 0 1 /' "$rb/store3/storage.txt"
  bundle=$rb/Set.vt3fb
  printf 'bundle-up 0:0:0 0:0:1 %s\n' "$bundle" >"$rb/up.txt"
  timeout 120 "$tool" feature run --sim="$rb/store3" --sim-model 38 --sim-content -1 --mask 4 "$rb/up.txt" \
    >"$rb/up.log" 2>&1 || fail "vask-tool feature run (bundle upload)"
  grep -qx "status: Bundle uploaded successfully." "$rb/up.log" || fail "no Tovin 3 bundle"
  # The Tovin 4 store, whose "Program" and "Samp Lib" take downloads.
  echo "# the model's empty store" >"$rb/empty.txt"
  timeout 120 "$tool" fm run --sim="$rb/store" --sim-model 46 "$rb/empty.txt" >"$rb/empty.log" 2>&1 ||
    fail "vask-tool fm run (Tovin 4)"
  sed -i -e 's/^\(partition .* [01]\)0\([01]\{11\}\) \(Program\|Samp Lib\)$/\11\2 \3/' "$rb/store/storage.txt"
  python3 -c '
import functools, http.server, sys
class Q(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *a): pass
s = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Q, directory=sys.argv[1]))
print(s.server_address[1], flush=True)
s.serve_forever()' "$rb/www" >"$rb/port.txt" &
  server=$!
  for _ in $(seq 1 100); do [ -s "$rb/port.txt" ] && break; nap 0.1; done
  lib="http://127.0.0.1:$(cat "$rb/port.txt")/"
  {
    echo '<?xml version="1.0" encoding="UTF-8"?>'
    echo '<ostrel datetime="2024-05-17 12:00"><supported_devices><sample version="5" supported_devices="46"/></supported_devices>'
    echo '<sound_libraries><lib name="Samples" type="sample"><bank name="All" category="3,0">'
    for name in Kick Pad; do
      kb=$(( ($(stat -c %s "$rb/www/$name.vsmp4") + 1023) / 1024 ))
      echo "<instrument name=\"$name\"><item version=\"5.0\"><file url=\"${lib}$name.vsmp4\" size_kb=\"$kb\"/></item></instrument>"
    done
    echo '</bank></lib></sound_libraries></ostrel>'
  } >"$rb/www/ostrel_sound_libraries.xml"
  out=$rb/out.log
  rm -f "$shots/harness-drop-bundle.png" "$shots/harness-drop-bundle-wizard.png" "$shots/harness-drop-bundle-summary.png"
  "$harness" librarian --sim="$rb/store" --sim-model 46 --only Program --mask 4 --library "$lib" \
    --drop "$bundle" >"$out" 2>"$rb/err.log" &
  pid=$!
  id=$(find_window "$pid" "Vask Librarian" 60)
  if [ -n "$id" ] && wizard=$(find_window "$pid" "^Program Bundle Download$" 60) && [ -n "$wizard" ]; then
    for _ in $(seq 1 50); do grep -q "^dialog-control: Download " "$out" && break; nap 0.1; done
    read -r x y < <(sed -n 's/^dialog-control: Download \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$out" | tail -n 1)
    import -window "$wizard" "$shots/harness-drop-bundle-wizard.png" || fail "harness-drop-bundle-wizard.png"
    timeout 10 xdotool mousemove "${x:-0}" "${y:-0}" click 1 || fail "xdotool click on Download"
    # The converted bundle's summary (modal) follows the planning; "Ok" lets the download go on.
    # The window closes once the restore has ended: both sounds in "Samp Lib" (5) and the
    # operation's End after them (the store is saved at the exit).
    summary=""
    for _ in $(seq 1 600); do
      awk '/^partition 5: state 0, 2 files$/ { seen = 1 } seen && /^completed:/ { last = $0 }
           END { exit !(last ~ /^completed: 1 0 End/) }' "$out" && break
      if [ -z "$summary" ] && grep -q "^dialog-control: Ok " "$out"; then
        summary=$(find_window "$pid" "^Program Converter$" 20)
        read -r x y < <(sed -n 's/^dialog-control: Ok \([0-9]*\) \([0-9]*\)$/\1 \2/p' "$out" | tail -n 1)
        if [ -n "$summary" ]; then
          import -window "$summary" "$shots/harness-drop-bundle-summary.png" || fail "harness-drop-bundle-summary.png"
          timeout 10 xdotool mousemove "${x:-0}" "${y:-0}" click 1 || fail "xdotool click on Ok"
        else
          summary=none
        fi
      fi
      nap 0.2
    done
    grep -q "^dialog: Program Converter$" "$out" || fail "relinking bundle: no converter summary"
    import -window "$id" "$shots/harness-drop-bundle.png" || fail "harness-drop-bundle.png"
    close_window "$id"
  else
    fail "the relinking bundle run showed no librarian frame or no bundle wizard"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  status=$?
  kill "$server" 2>/dev/null
  [ "$status" -eq 0 ] || fail "vask-harness librarian (relinking bundle) exited with $status"
  check_log "$rb/err.log" "vask-harness librarian (relinking bundle)"
  # wxDragCopy is 2: the converted bundle went to the bundle feature.
  grep -q "^drop: ended 2 " "$out" || fail "relinking bundle: the drop did not end with the download"
  grep -qx "restore-queue: 1 automatic" "$out" || fail "relinking bundle: the restore queue is not automatic"
  "$tool" device ls --partition 0 --sim="$rb/store" --sim-model 46 >"$rb/programs.txt" || fail "vask-tool device ls"
  "$tool" device ls --partition 5 --sim="$rb/store" --sim-model 46 >"$rb/samples.txt" || fail "vask-tool device ls"
  for name in One Two; do
    grep -q "	$name	[0-9]*	vt4p	" "$rb/programs.txt" || fail "relinking bundle: $name is not in the saved store"
  done
  # The sounds come from the library, unasked.
  for name in Kick Pad; do
    grep -q "	$name	[0-9]*	vsmp	[0-9-]*	400	" "$rb/samples.txt" || fail "relinking bundle: $name was not restored"
  done
  grep -q "^dialog: Restore missing files$" "$out" && fail "relinking bundle: the restore was asked for"
  [ "$failed" -eq 0 ] || { cat "$rb/programs.txt" "$rb/samples.txt" "$out" "$rb/err.log" >&2; exit 1; }
fi
}

# 13. Sample conversions of a drop failing on the program's side, on copies of the fresh model
# 57 store of step 6: the harness runs in a mount namespace of its own whose temporary folder
# is a small tmpfs, and the conversion question is answered Yes. With no room left the
# conversion starts and fails in the background ("An error occured: File convert failed!");
# with no file slot left the transcoder cannot start and shows its error text. Both drops end
# with wxDragError (0) and nothing arrives. Mounting needs root: elsewhere the step is skipped.
section_full_disk() {
if [ -n "$tool" ] && command -v sox >/dev/null && { [ ! -d "${conv:-}/fresh" ] || [ ! -f "${conv:-}/Older.vsmp3" ]; }; then
  fail "full disk: no fresh model 57 store (the librarian's section makes it, earlier in the same group)"
fi
if [ -n "$tool" ] && [ -d "${conv:-}/fresh" ] && [ -f "${conv:-}/Older.vsmp3" ] && unshare -m true 2>/dev/null; then
  full=$work/fulldisk
  mkdir -p "$full"
  # run: NAME TMPFS_OPTIONS FILL_COMMAND (run in the namespace, $2 the folder)
  full_run() {
    local name=$1 box="" b
    rm -rf "$full/$name" "$full/tmp-$name"
    cp -r "$conv/fresh" "$full/$name"
    mkdir -p "$full/tmp-$name"
    unshare -m sh -c 'mount -t tmpfs -o "$1" tmpfs "$2" && eval "$3" && shift 3 && exec "$@"' sh "$2" \
      "$full/tmp-$name" "$3" env TMPDIR="$full/tmp-$name" "$harness" librarian --sim="$full/$name" --sim-model 57 \
      --only "Samp Lib" --shot "harness-drop-$name" --drop "$conv/Older.vsmp3" >"$full/$name.out" 2>"$full/$name.err" &
    pid=$!
    id=$(find_window "$pid" "Vask Librarian" 60)
    if [ -n "$id" ]; then
      for _ in $(seq 1 300); do
        grep -q "^shot: " "$full/$name.out" && break
        if [ -z "$box" ]; then
          b=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Sample Conversion Required\$" 2>/dev/null | head -n 1)
          [ -n "$b" ] && box=$b && { timeout 10 xdotool windowfocus --sync "$box" key Return || fail "xdotool Return ($name)"; }
        fi
        nap 0.2
      done
      # The frame is closed; the toolkit's own error box about the full folder is modal and
      # keeps it open: each box is answered and the close asked again, until the harness ends.
      # A close that comes while a box is about to show is dropped: while the frame still
      # shows and no box does, the close is asked again every 2 s, as a user clicks again. A
      # frame that took the close hides, and is not asked twice.
      close_window "$id"
      asked=$SECONDS
      for _ in $(seq 1 60); do
        b=$(xdotool search --all --onlyvisible --pid "$pid" --name "^Vask Sample Editor Error\$" 2>/dev/null | head -n 1)
        if [ -n "$b" ]; then
          timeout 10 xdotool windowfocus --sync "$b" key Return
          timeout 0.2 tail --pid="$pid" -s 0.05 -f /dev/null && break
          asked=$((SECONDS - 2))
        elif [ $((SECONDS - asked)) -ge 2 ] && window_shows "$pid" "$id"; then
          close_window "$id" 2>/dev/null
          asked=$SECONDS
        fi
        timeout 0.2 tail --pid="$pid" -s 0.05 -f /dev/null && break
      done
    else
      fail "the librarian frame of the $name run did not appear"
      kill "$pid" 2>/dev/null
    fi
    finish "$pid"
    status=$?
    [ "$status" -eq 0 ] || fail "vask-harness librarian ($name) exited with $status"
    [ -n "$box" ] || fail "$name run: the conversion question never showed"
    check_log "$full/$name.err" "vask-harness librarian ($name)"
    grep -q "^drop: ended 0 " "$full/$name.out" || fail "$name run: the drop did not end with an error"
    grep -q "^status: Downloading" "$full/$name.out" && fail "$name run: something was downloaded"
    [ -s "$shots/harness-drop-$name.png" ] || fail "harness-drop-$name.png missing"
    "$tool" device ls --partition 2 --sim="$full/$name" >"$full/$name.ls" || fail "vask-tool device ls ($name)"
    grep -q "	Older	" "$full/$name.ls" && fail "$name run: the sample is in the saved store"
  }
  full_run background-failure size=64k 'dd if=/dev/zero of="$2/fill" bs=4k 2>/dev/null; true'
  grep -q "^status: Converting sample...$" "$full/background-failure.out" || fail "background-failure run: no conversion started"
  grep -q "^status: An error occured: File convert failed!$" "$full/background-failure.out" ||
    fail "background-failure run: no \"An error occured: File convert failed!\""
  full_run cannot-start size=64k,nr_inodes=2 ': >"$2/fill"'
  grep -q "^status: An error occured" "$full/cannot-start.out" && fail "cannot-start run: the conversion ran"
  grep -q "^status: File error$" "$full/cannot-start.out" || fail "cannot-start run: no error text of the transcoder"
  [ "$failed" -eq 0 ] || { cat "$full"/*.out "$full"/*.err >&2; exit 1; }
fi
}

# A project whose recording has gone, opened by argument: after the box that lists what is
# missing, the chooser is answered with a text file named like a recording, which is refused
# in a box that gives the reason (program-relink-refused.png), and the chooser asks again; a
# stereo recording of 0.3 s at 11025 Hz then takes the place of the 2.5 s note, and one box
# names the zone that plays it and says its markers were moved inside it
# (program-relink-moved.png). Ctrl+Q asks to save the changed project; No.
section_relink_media() {
if command -v sox >/dev/null && [ -x "$vask_tool" ]; then
  rel=$work/relink
  mkdir -p "$rel/elsewhere"
  sox -n -r 44100 -b 16 -c 1 "$rel/Grand C4.wav" synth 2.5 sine 261.63 vol 0.5 || fail "sox: Grand C4"
  "$vask_tool" import "$rel/grand.vsmpproj" --mode auto --root-from-name "$rel/Grand C4.wav" >/dev/null 2>&1 ||
    fail "relink: vask-tool import made no project"
  rm -f "$rel/Grand C4.wav" "$shots/program-relink-refused.png" "$shots/program-relink-moved.png"
  printf 'Notes for the session, not a recording.\n' >"$rel/elsewhere/Text C4.wav"
  sox -n -r 11025 -b 16 -c 2 "$rel/elsewhere/Short C4.wav" synth 0.3 sine 261.63 vol 0.5 || fail "sox: Short C4"
  start_with "$rel/grand.vsmpproj"
  box=$(box_of "Missing audio files" "$pid")
  if [ -n "$box" ]; then
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key --window "$box" Return
  else
    fail "relink: no \"Missing audio files\" box"
  fi
  # Each answer is typed into the chooser's location field until the box it leads to shows.
  while IFS='|' read -r file title picture; do
    box=
    for _ in 1 2 3; do
      chooser=$(find_window "$pid" "^Cannot find file Grand C4.wav, please select it..\$" 30)
      [ -n "$chooser" ] || break
      if timeout 10 xdotool windowfocus --sync "$chooser" 2>/dev/null; then
        xdotool key ctrl+l; nap 0.5
        xdotool key ctrl+a
        xdotool type --delay 30 "$rel/elsewhere/$file"; nap 0.5
        xdotool key Return
      fi
      box=$(box_of "$title" "$pid" 10)
      [ -n "$box" ] && break
    done
    if [ -z "$box" ]; then
      fail "relink: $file gave no \"$title\" box"
      break
    fi
    drawn_picture "$box" "$shots/$picture" || fail "relink: no screenshot of \"$title\""
    xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key --window "$box" Return
  done <<<"Text C4.wav|File not used|program-relink-refused.png
Short C4.wav|Markers moved|program-relink-moved.png"
  id=$(window_of "$pid")
  if [ -n "$id" ] && [ "$failed" -eq 0 ]; then
    quit_with_keys "$id"
    box=$(box_of "Save Changes" "$pid" 20)
    [ -n "$box" ] || fail "relink: Ctrl+Q did not ask to save the relinked project"
    timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key alt+n
  else
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  check_exit $? "relink"
fi
}

# Another copy of the program saved the project after this one opened it: Ctrl+S shows the
# "Project changed on disk" question before anything is written (program-save-changed-on-disk.png),
# Return takes its default No, the Save As chooser that follows is cancelled with Escape, and
# the file on disk is still the other copy's. (Ctrl+S writes an unedited project too.)
section_save_changed_on_disk() {
if [ -n "$tool" ] && command -v sox >/dev/null; then
  cd_dir=$work/changed-on-disk
  mkdir -p "$cd_dir"
  two_zone_project "$cd_dir"
  # Named after its instrument, the project saves to its own file.
  mv "$cd_dir/two.vsmpproj" "$cd_dir/Instrument.vsmpproj"
  rm -f "$shots/program-save-changed-on-disk.png"
  start_with "$cd_dir/Instrument.vsmpproj"
  id=$(find_window "$pid" "^Instrument - Vask Sample Editor\$" 60)
  if [ -n "$id" ]; then
    # The other copy's save: a third zone.
    "$tool" import "$cd_dir/Instrument.vsmpproj" --mode single --start-key 72 "$cd_dir/G4.wav" >/dev/null ||
      fail "changed on disk: vask-tool import"
    cp "$cd_dir/Instrument.vsmpproj" "$cd_dir/others.vsmpproj"
    xdotool windowfocus --sync "$id" 2>/dev/null; xdotool key ctrl+s
    box=$(box_of "Project changed on disk" "$pid" 30)
    if [ -n "$box" ]; then
      drawn_picture "$box" "$shots/program-save-changed-on-disk.png" || fail "changed on disk: no screenshot of the box"
      timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null; xdotool key Return
      chooser=$(box_of "Save As.." "$pid" 30)
      if [ -n "$chooser" ]; then
        timeout 10 xdotool windowfocus --sync "$chooser" 2>/dev/null; xdotool key Escape
      else
        fail "changed on disk: No offered no Save As chooser"
      fi
    else
      fail "changed on disk: Ctrl+S showed no \"Project changed on disk\" question"
    fi
    cmp -s "$cd_dir/Instrument.vsmpproj" "$cd_dir/others.vsmpproj" || fail "changed on disk: the other copy's file was replaced"
    quit_without_saving "$id" "$pid"
  else
    fail "changed on disk: no window titled after the project"
    kill "$pid" 2>/dev/null
  fi
  finish "$pid"
  check_exit $? "changed on disk"
  cmp -s "$cd_dir/Instrument.vsmpproj" "$cd_dir/others.vsmpproj" || fail "changed on disk: the file changed at quit"
  [ -s "$shots/program-save-changed-on-disk.png" ] || fail "program-save-changed-on-disk.png missing"
  [ "$failed" -eq 0 ] || { cat "$work/program.log" >&2; exit 1; }
fi
}

# The sections in the order of a whole run, each after the group it runs in when the script
# is given a group. A group runs on an X server and in a HOME of its own, so a section that
# uses what an earlier one left (the configuration file, a store or project it made) stays
# in that section's group, after it.
sections=(
  program:first_start program:moved_window program:edited_settings program:open_by_argument
  editor:generate editor:generate_escape editor:folder_import program:configuration editor:simple_page editor:simple_toolbar
  editor:simple_magnifier playback:playback harness:harness_connect harness:harness_send librarian:librarian
  features:features features:memory_full features:backup features:export harness:keyboard
  harness:instrument_page harness:simple_edit harness:simple_selection program:sound_library
  features:bundles features:bank_download program:relinking_bundle librarian:full_disk
  program:relink_media
  editor:simple_keys program:save_changed_on_disk
)
# A group runs in a HOME of its own. Before each section it puts in the configuration file
# what the sections before that one leave there in a whole run, where it shapes the windows
# and pictures: the main window's geometry "X Y W H", the record threshold that
# edited_settings leaves and the output format that configuration picks.
declare -A window_before=(
  [moved_window]="448 180 1024 720" [edited_settings]="40 30 1100 760"
  [open_by_argument]="40 30 1100 760" [generate]="40 30 1100 760" [generate_escape]="40 30 1100 760"
  [folder_import]="40 30 1100 760"
  [configuration]="40 30 1100 760" [simple_page]="40 30 1100 760" [simple_toolbar]="40 30 1400 1000"
  [simple_magnifier]="40 30 1400 1000" [playback]="40 30 1400 1000" [harness_connect]="40 30 1600 1000"
  [harness_send]="40 30 1600 1000" [librarian]="40 30 1400 1000" [features]="40 30 1400 1000"
  [memory_full]="40 30 1400 1000" [backup]="40 30 1400 1000" [export]="40 30 1400 1000"
  [keyboard]="40 30 1400 1000" [instrument_page]="40 30 1400 1000" [simple_edit]="40 30 1400 1000"
  [simple_selection]="40 30 1400 1000" [sound_library]="40 30 1400 1000" [bundles]="40 30 1400 1000"
  [bank_download]="40 30 1400 1000" [relinking_bundle]="40 30 1400 1000"
  [full_disk]="40 30 1400 1000"
  [relink_media]="40 30 1400 1000"
  [simple_keys]="40 30 1400 1000"
  [save_changed_on_disk]="40 30 1400 1000"
)
# Sets keys of group $1 of the configuration file: set_conf_values GROUP KEY=VALUE...
set_conf_values() {
  local conf_group=$1
  shift
  mkdir -p "$(dirname "$conf")" && touch "$conf" || return 1
  awk -v g="[$conf_group]" -v kvs="$*" '
    BEGIN { n = split(kvs, kv, " "); for (i = 1; i <= n; i++) want[substr(kv[i], 1, index(kv[i], "=") - 1)] = 1 }
    function put(  i) { for (i = 1; i <= n; i++) print kv[i]; done = 1 }
    /^\[/ { if (on) put(); on = ($0 == g); print; next }
    on && index($0, "=") && (substr($0, 1, index($0, "=") - 1) in want) { next }
    { print }
    END { if (on) put(); else if (!done) { print g; put() } }
  ' "$conf" >"$conf.new" && mv "$conf.new" "$conf"
}
# What a whole run leaves before section $1 (see above), put in place for a group run.
settings_before() {
  local x y w h
  if [ -n "${window_before[$1]:-}" ]; then
    read -r x y w h <<<"${window_before[$1]}"
    set_conf_values Window "PosX=$x" "PosY=$y" "SizeX=$w" "SizeY=$h" IsMaximized=0 || return 1
  fi
  [ "$run_after_edit" = 0 ] || set_conf_values Global RecordThreshold=-37.5 || return 1
  [ "$run_after_configuration" = 0 ] || set_conf_values Global OutputCodec=1
}
# The sections' own variables are global: these names are the run's alone.
run_count=0
run_after_edit=0
run_after_configuration=0
for run_entry in "${sections[@]}"; do
  run_name=${run_entry#*:}
  # Set by the end of the loop body, whether the section ran here or not.
  if [ -n "$group" ] && [ "${run_entry%%:*}" != "$group" ]; then
    [ "$run_name" != edited_settings ] || run_after_edit=1
    [ "$run_name" != configuration ] || run_after_configuration=1
    continue
  fi
  run_count=$((run_count + 1))
  if [ -n "$group" ]; then settings_before "$run_name" || fail "$run_name: the settings before it were not set"; fi
  run_started=${EPOCHREALTIME/[.,]/}
  "section_$run_name"
  run_took=$(( (${EPOCHREALTIME/[.,]/} - run_started) / 100000 ))
  echo "section $run_name: $((run_took / 10)).$((run_took % 10)) s"
  [ "$run_name" != edited_settings ] || run_after_edit=1
  [ "$run_name" != configuration ] || run_after_configuration=1
done
[ "$run_count" -gt 0 ] ||
  { echo "no group '$group': $(printf '%s\n' "${sections[@]%%:*}" | sort -u | tr '\n' ' ')" >&2; exit 2; }
[ "$failed" -eq 0 ] || exit 1
echo "program and harness: window, screenshot, clean exit"
