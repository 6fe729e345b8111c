#!/usr/bin/env bash
# A small ThreadSanitizer build of the test binaries whose code runs on several threads
# (the worker pool and its shut-down at exit, the transcode's jobs, the pitch estimates, the real-time hand-off primitives, the codec's
# concurrent encodes and the encode runner's workers, the audio streams, the stroke player and fader on the audio thread, the USB
# layer's completions, the waveform graph's play position and the level envelope built aside), then runs them; GUI binaries run on an
# X server of their own. Binaries whose
# folder has no tests yet are skipped.
#
#   scripts/tsan.sh [--build-only] [build-dir]      (default build-tsan; uses ccache when installed)
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = --build-only ]; then
  build_only=1
  shift
fi
dir=${1:-build-tsan}
jobs=${VASK_JOBS:-3}

# "target|gtest filter": the whole binary unless a filter keeps it to its threaded cases. A
# binary whose tests declare THREADED sources (vask_tests) is built from those only here.
binaries=(
  "tumo_tests|*"
  "kivo_thread_tests|*"
  "kivo_thread_exit_check|*"
  "kivo_transcode_tests|*"
  # The pitch tests' long single-threaded sweep runs in the sanitizer build only.
  "audio_tests|-Pitch.RefinementEqualsTheLagByLagLoop"
  "kivo_audio_tests|Stream.*:RingBuffer.*"
  "kivo_codec_tests|*Thread*"
  "kivo_codec_util_tests|EncodeRunner.*"
  "kivo_usb_tests|*"
  "siminstrument_tests|CSimUsb*"
  "panel_graph_gui_tests|GraphThreads.*"
  "tab_simple_logic_tests|GraphEnvelope.*"
)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
# No precompiled headers: with this few sources they cost more than they save (each source
# that uses one reads a header image of 80 to 240 MB). Unoptimised: the build takes a fifth
# less processor time than at -O1 and the checks run no slower.
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVASK_SANITIZE=OFF -DVASK_TESTS=ON -DVASK_PCH=OFF \
  -DCMAKE_CXX_FLAGS="-O0 -fsanitize=thread" -DCMAKE_C_FLAGS="-O0 -fsanitize=thread" \
  -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 -DVASK_TEST_OPT=-O0 -DVASK_THREAD_CHECKS=ON \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" "${launcher[@]}" >/dev/null

known=$(cmake --build "$dir" --target help)
targets=()
for entry in "${binaries[@]}"; do
  t=${entry%%|*}
  grep -q "^$t:" <<<"$known" && targets+=("$t")
done
cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
[ "$build_only" = 1 ] && exit 0

export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$PWD/scripts/tsan.supp ${TSAN_OPTIONS:-}"
# The entries run side by side, $jobs at a time, each printing its output when it ends.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
run_entry() {
  local t=$1 filter=$2 exe run=()
  exe=$(find "$dir" -type f -name "$t" -perm -u+x | head -n 1)
  [ -n "$exe" ] || return 0
  # A GUI binary gets an X server of its own (the test suite may be running beside it).
  [[ $t == *_gui_tests ]] && run=(bash tests/support/OwnDisplay.sh)
  "${run[@]}" "$exe" --gtest_filter="$filter" --gtest_brief=1
}
failed=0
pids=()
names=()
collect() {
  local i=$1
  if ! wait "${pids[$i]}"; then failed=1; fi
  echo "== ${names[$i]}"
  cat "$out/$i.log"
}
next=0
for i in "${!binaries[@]}"; do
  entry=${binaries[$i]}
  names[$i]="${entry%%|*} (${entry#*|})"
  run_entry "${entry%%|*}" "${entry#*|}" >"$out/$i.log" 2>&1 &
  pids[$i]=$!
  while [ $((i + 1 - next)) -ge "$jobs" ]; do
    collect "$next"
    next=$((next + 1))
  done
done
while [ "$next" -lt "${#binaries[@]}" ]; do
  collect "$next"
  next=$((next + 1))
done
exit $failed
