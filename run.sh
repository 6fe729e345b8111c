#!/usr/bin/env bash
# Installs the packages, builds the program (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DVASK_TESTS=OFF -DVASK_WERROR=ON >/dev/null
cmake --build build-release
exe=build-release/src/main/vask-sample-editor
if [ ! -x "$exe" ]; then
  echo "run: the program was not built" >&2
  exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: no display; start it with: xvfb-run -a $exe" >&2
  exit 1
fi
exec "$exe" "$@"
