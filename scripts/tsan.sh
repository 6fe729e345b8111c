#!/usr/bin/env bash
# Builds the audio test binaries with ThreadSanitizer and runs the tests whose threads hand
# data between the audio thread and the GUI thread (streams, ring buffer, fader).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset tsan >/dev/null
cmake --build --preset tsan -j "$(nproc)"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export JACK_NO_START_SERVER=1
build-tsan/tests/kivo/audio/kivo_audio_tests --gtest_filter='Stream.*:RingBuffer.*'
build-tsan/tests/audio/audio_tests --gtest_filter='StrokeFader.*:StreamPlayback.*'
