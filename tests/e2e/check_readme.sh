#!/usr/bin/env bash
# Runs the README's commands, or as much of each as a test machine allows: every script it names
# exists, is executable and parses; the terminal commands for an instrument give the README's
# answer without one; the one-test examples name a test that exists; the files it copies exist.
#
#   check_readme.sh SOURCE_DIR BUILD_DIR VASK_TOOL VASK_HARNESS
set -uo pipefail
src=$1
build=$2
tool=$3
harness=$4
readme=$src/README.md
failed=0
fail() {
  echo "FAIL: $*" >&2
  failed=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"

# The indented lines of the README are its commands; comments after " # " are dropped.
mapfile -t commands < <(sed -n 's/^    \([^ |].*\)$/\1/p' "$readme" | sed 's/[[:space:]]\+# .*$//')
[ "${#commands[@]}" -ge 10 ] || fail "only ${#commands[@]} commands found in the README"

script_ok() {
  local f=$src/$1
  [ -f "$f" ] || { fail "$1: no such script"; return; }
  [ -x "$f" ] || fail "$1: not executable"
  bash -n "$f" || fail "$1: does not parse"
}

seen_tool=0 seen_test=0 seen_gtest=0 seen_udev=0
for line in "${commands[@]}"; do
  read -r -a words <<<"$line"
  first=${words[0]}
  case "$first" in
    ./run.sh | ./test.sh | scripts/*.sh | bench/run.sh)
      script_ok "${first#./}"
      # The one-line Release build and test starts with the set-up script.
      [[ $line == *"&& cmake -S . -B build-rel"* ]] && script_ok scripts/setup.sh
      ;;
    cp)
      [ -f "$src/${words[1]}" ] || fail "cp: ${words[1]} does not exist"
      seen_udev=1
      ;;
    udevadm) ;; # needs root; the rule's content is tested with the USB layer
    printf)
      (cd "$work" && eval "$line") || fail "$line"
      ;;
    build-release/tools/vask-tool/vask-tool)
      seen_tool=1
      args=("${words[@]:1}")
      out=$(cd "$work" && "$tool" "${args[@]}" 2>&1)
      rc=$?
      case "${args[0]} ${args[1]:-}" in
        "device list")
          [ "$rc" -eq 0 ] || fail "device list: exit $rc without an instrument: $out"
          ;;
        "device connect")
          [ "$rc" -eq 1 ] && grep -q "no instrument" <<<"$out" || fail "device connect: exit $rc without an instrument: $out"
          ;;
        "feature run")
          # Without an instrument: the README's words and status 1.
          [ "$rc" -eq 1 ] || fail "${args[*]}: exit $rc without an instrument (the README says 1): $out"
          grep -q "No instrument connected" <<<"$out" || fail "${args[*]}: '$out', not \"No instrument connected\""
          ;;
        *) fail "README command not known to this check: $line" ;;
      esac
      ;;
    cmake | ninja) ;; # the build itself, done before this test runs
    ctest)
      seen_test=1
      name=$(sed -n "s/.*-R '\([^']*\)'.*/\1/p" <<<"$line")
      # The names come from the files CMake generated: a "ctest -N" here would replace the
      # running suite's log (Testing/Temporary/LastTest.log) and lose its tests' output.
      n=$(grep -rhoE '^add_test\(\[=\[[^]]+\]=\]' "$build" --include=CTestTestfile.cmake |
        sed -e 's/^add_test(\[=\[//' -e 's/\]=\]$//' | grep -cE -- "$name")
      [ "${n:-0}" -eq 1 ] || fail "$line: matches ${n:-no} tests, not one"
      ;;
    build-test/*)
      seen_gtest=1
      filter=$(sed -n "s/.*--gtest_filter='\([^']*\)'.*/\1/p" <<<"$line")
      exe=$build/${first#build-test/}
      [ -x "$exe" ] || { fail "$first: not built"; continue; }
      "$exe" --gtest_filter="$filter" --gtest_list_tests | grep -q '^  ' || fail "$line: runs no test"
      ;;
    *) fail "README command not known to this check: $line" ;;
  esac
done
[ "$seen_tool$seen_test$seen_gtest$seen_udev" = 1111 ] || fail "a kind of README command went missing"

# The tools' help commands named in the text.
"$tool" help 2>&1 | grep "usage: vask-tool" >/dev/null || fail "vask-tool help"
"$harness" help >/dev/null 2>&1 || fail "vask-harness help"

[ "$failed" -eq 0 ] && echo "README commands: ${#commands[@]} checked"
exit $failed
