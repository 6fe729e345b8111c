#!/usr/bin/env bash
# Runs a command on an X server of its own, so that GUI tests running side by side never
# share the focus, the pointer or the keyboard. The server picks a free display number
# itself and reports it.
set -u
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkfifo "$dir/display"
Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp 5>"$dir/display" 2>"$dir/log" &
server=$!
read -r number <"$dir/display" || number=""
if [ -z "$number" ]; then
  echo "own-display: the X server did not start:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=":$number" "$@"
status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
