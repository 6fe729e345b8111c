#!/usr/bin/env bash
# The built program from outside, as a user starts it: under the test command's X server,
# with a private HOME and XDG folders, the null audio backend and a closed library address.
# Its window appears with its title and sizes, a screenshot is taken, Ctrl+Q ends it with
# status 0 and no sanitizer report, and the configuration file holds the settings and the
# geometry, which come back at the next start; a second start only shows its box; edited
# settings are loaded. Then vask-harness runs the same program with the simulated
# instrument, connects and writes its screenshot; and it shows the file lists of a store that
# vask-tool filled, where a row is clicked and the selection moved with the arrow key; and
# "vask-harness features" makes the backup feature with the mask 2 and none with the mask 0,
# and with the mask 4 uploads a bundle and downloads it into a second store with the wizard.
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
    timeout 0.1 tail -f /dev/null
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

rm -f "$shots/program-start.png"
# 1. The program's first start: its window, titled after the new project, 1024 x 720 and
# centred, showing the one-page editor with no audio device error; it cannot be made smaller. Ctrl+Q ends it with status 0, and the configuration
# file then holds the defaults and the window's geometry.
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
  import -window "$id" "$shots/program-start.png" || fail "no screenshot of the program"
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

# 2. A moved and resized window comes back where it was left. A second start meanwhile
# shows the "already running" box and ends without a window; the first stays.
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
  box=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$second" --name "^Vask Sample Editor$" | head -n 1)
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
  python3 "$here/close_window.py" "$id"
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

# 3. Persistence of edited values: the file edited by hand is what the next start loads,
# with a vanished working folder replaced by the documents folder.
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

# 4. Opening from the command line, as a file manager does: a fixture project with two zones
# of sox-made WAV files opens by its path; Ctrl+Q then leaves it first in the recent list and
# its folder as the project folder. Two arguments open nothing; a missing project shows the
# project manager's "Open failed" box; an audio file opens nothing and asks nothing; a
# sample file offers the project beside it (answered No), or says that none was found.
# The box titled $1 of process $2, once it shows (empty when none came within $3 s).
box_of() {
  timeout "${3:-30}" xdotool search --sync --all --onlyvisible --pid "$2" --name "^$1\$" 2>/dev/null | head -n 1
}
# Starts the program with the arguments given; $pid is the process.
start_with() {
  "$program" "$@" >"$work/program.log" 2>&1 &
  pid=$!
}
# Quits the program once its window shows and checks the window's title is "$1".
title_then_quit() {
  local id name
  id=$(window_of "$pid")
  if [ -z "$id" ]; then fail "$2: no window"; kill "$pid" 2>/dev/null; return; fi
  name=$(xdotool getwindowname "$id")
  [ "$name" = "$1" ] || fail "$2: window title '$name', wanted '$1'"
  [ -z "${3:-}" ] || import -window "$id" "$shots/$3" || fail "$2: no screenshot"
  quit_with_keys "$id"
}
if command -v sox >/dev/null && [ -x "$vask_tool" ]; then
  dir=$work/projects
  mkdir -p "$dir/samples"
  sox -n -r 44100 -b 16 -c 1 "$dir/a.wav" synth 0.4 sine 440 &&
    sox -n -r 44100 -b 16 -c 1 "$dir/b.wav" synth 0.4 sine 660 || fail "sox made no WAV files"
  "$vask_tool" import "$dir/p.vsmpproj" --mode add "$dir/a.wav" "$dir/b.wav" >/dev/null 2>&1 ||
    fail "vask-tool import made no project"
  rm -f "$shots/program-project.png"
  start_with "$dir/p.vsmpproj"
  title_then_quit "p - Vask Sample Editor" "open by argument" program-project.png
  finish "$pid"
  check_exit $? "open by argument"
  [ -s "$shots/program-project.png" ] || fail "program-project.png missing"
  [ "$(conf_value FileHistory file1)" = "$dir/p.vsmpproj" ] ||
    fail "/FileHistory/file1 is '$(conf_value FileHistory file1)'"
  [ "$(conf_value Global ProjectFileDir)" = "$dir" ] || fail "ProjectFileDir is '$(conf_value Global ProjectFileDir)'"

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
  id=$(timeout 60 xdotool search --sync --all --onlyvisible --pid "$pid" --name "Vask Librarian" | head -n 1)
  if [ -n "$id" ]; then
    for _ in $(seq 1 300); do grep -q "^shot: " "$lib/out.log" && break; sleep 0.2; done
    read -r sx sy < <(sed -n 's/^search-box: //p' "$lib/out.log")
    read -r rx ry < <(sed -n 's/^first-row: //p' "$lib/out.log")
    if [ -n "${sx:-}" ] && [ -n "${rx:-}" ]; then
      timeout 10 xdotool mousemove "$sx" "$sy" click 1 || fail "xdotool click into the search box"
      timeout 10 xdotool type --delay 40 "le5" || fail "xdotool type"
      for _ in $(seq 1 100); do grep -q "^status: Found 1 matches" "$lib/out.log" && break; sleep 0.1; done
      timeout 10 xdotool mousemove "$rx" "$ry" click 1 || fail "xdotool click on the row"
      for _ in $(seq 1 100); do grep -q "^selection: 1$" "$lib/out.log" && break; sleep 0.1; done
      import -window "$id" "$shots/harness-librarian-search.png" || fail "import of the librarian window"
    else
      fail "the librarian did not tell where its search box is"
    fi
    python3 "$here/close_window.py" "$id"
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
fi

# 4. The features harness: the program whose protocol manager makes the features of the
# given mask, with a "Features" menu over the feature entry points. With the mask 2 the
# backup feature is made once synchronised; with the mask 0 nothing is made and the menu's
# Backup and Restore (Ctrl+Alt+B, Ctrl+Alt+R) answer 18.
if [ -n "$tool" ]; then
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
  for mask in 2 0; do
    coproc FEATURES { exec "$harness" features --sim="$feat/store" --mask $mask 2>"$feat/harness$mask.err"; }
    fpid=$FEATURES_PID
    exec {fout}<&"${FEATURES[0]}"
    wait_line "^features: ready" || fail "the features harness (mask $mask) did not connect"
    fid=$(window_of "$fpid")
    if [ -n "$fid" ]; then
      xdotool windowfocus --sync "$fid" 2>/dev/null || xdotool windowfocus "$fid"
      if [ "$mask" = 2 ]; then
        grep -q "^features: ready (mask 2, backup made)$" "$feat/harness.log" || fail "mask 2 made no backup feature"
        import -window "$fid" "$shots/harness-features.png" || fail "harness-features.png"
      else
        grep -q "^features: ready (mask 0, backup absent)$" "$feat/harness.log" || fail "mask 0 made a backup feature"
        xdotool key ctrl+alt+b
        wait_line "^backup: " && grep -qx "backup: 18" "$feat/harness.log" || fail "Backup with mask 0 did not answer 18"
        xdotool key ctrl+alt+r
        wait_line "^restore: " && grep -qx "restore: 18" "$feat/harness.log" || fail "Restore with mask 0 did not answer 18"
      fi
      quit_with_keys "$fid"
    else
      fail "the features harness's window did not appear (mask $mask)"
      kill "$fpid" 2>/dev/null
    fi
    finish "$fpid"
    status=$?
    cat <&"$fout" >>"$feat/harness.log"
    [ "$status" -eq 0 ] || fail "vask-harness features (mask $mask) exited with $status"
    check_log "$feat/harness$mask.err" "vask-harness features (mask $mask)"
  done
  [ "$failed" -eq 0 ] || { cat "$feat/harness.log" >&2; exit 1; }
fi
# 5. Program bundles through the features harness with the mask 4 (the bundle file given
# with --bundle instead of the choosers): "Bundle Upload" writes the first program bank of a
# store with two programs and their samples into a bundle that unzip lists; a second store,
# whose sample partition is full, takes the bundle through "Bundle Download" (handed over as
# a dropped file) and the wizard's two pages ("Next", then "Download" with the programs
# alone), and is saved with the programs and its own sounds.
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
      xdotool key ctrl+alt+d
      wid=$(timeout 60 xdotool search --sync --onlyvisible --pid "$bpid" --name "^Program Bundle Download\$" | head -n 1)
      if [ -n "$wid" ] && wait_bundle_line "^wizard: Next "; then
        timeout 1 tail -f /dev/null  # the first paint after the wizard's layout
        import -window root "$shots/harness-bundle-wizard-bank.png" || fail "harness-bundle-wizard-bank.png"
        read -r _ _ x y < <(grep "^wizard: Next " "$bun/harness.log" | tail -n 1)
        xdotool mousemove "$x" "$y" click 1
        wait_bundle_line "^wizard-option: remove " || fail "the wizard's second page did not show"
        timeout 1 tail -f /dev/null
        import -window root "$shots/harness-bundle-wizard-autodelete.png" || fail "harness-bundle-wizard-autodelete.png"
        grep -q "^wizard: Download " "$bun/harness.log" || wait_bundle_line "^wizard: Download " ||
          fail "the wizard's second page has no Download button"
        read -r _ _ x y < <(grep "^wizard: Download " "$bun/harness.log" | tail -n 1)
        xdotool mousemove "$x" "$y" click 1
        wait_bundle_line "^status: Bundle downloaded successfully.$" || fail "the bundle download did not finish"
        xdotool mousemove "$((screen_w - 1))" "$((screen_h - 1))"
        import -window "$bid" "$shots/harness-bundle-download.png" || fail "harness-bundle-download.png"
      else
        fail "the bundle wizard did not appear"
      fi
      quit_with_keys "$bid"
    fi
    finish "$bpid"
    status=$?
    cat <&"$bout" >>"$bun/harness.log"
    [ "$status" -eq 0 ] || fail "vask-harness features (bundle store $s) exited with $status"
    check_log "$bun/harness-$s.err" "vask-harness features (bundle store $s)"
  done
  listing=$(unzip -Z -v "$bundle" 2>&1)
  for entry in "Program/User/Drums.vt3f" "Program/User/Keys.vt3f" "Samp Lib/Library/Kick.vsmp3" \
    "Samp Lib/Library/Snare.vsmp3" "Samp Lib/Library/Pad.vsmp3" "meta.xml"; do
    grep -q "^  $entry\$" <<<"$listing" || fail "the bundle lacks $entry"
  done
  grep -q "compression method: *none (stored)" <<<"$listing" || fail "the bundle's entries are not stored"
  # The second page's first choice: the programs alone, the old sounds stay.
  for name in Drums Keys OldOne OldTwo; do
    grep -q " $name\$" "$bun/store-b/storage.txt" || fail "the second store lacks $name after the download"
  done
  [ "$failed" -eq 0 ] || { cat "$bun/harness.log" "$bun"/harness-*.err >&2; exit 1; }
fi
echo "program and harness: window, screenshot, clean exit"
