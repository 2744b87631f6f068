#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
cd "$(dirname "$0")"

./deps.sh

BUILD=${BUILD_DIR:-build}
JOBS=${JOBS:-$(nproc)}
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release
cmake --build "$BUILD" -j "$JOBS"

# Fuzzing of the message parser, for a bounded time, when clang is on the machine.
if [ -x fuzz/run.sh ]; then
  fuzz/run.sh
fi

# The detection engine on eight threads under the thread sanitizer, for a bounded time.
if [ -x tsan/run.sh ]; then
  BUILD_DIR="$BUILD" JOBS="$JOBS" tsan/run.sh
fi

export QT_QPA_PLATFORM=offscreen
status=0
(cd "$BUILD" && ctest --output-on-failure -j "$JOBS" --timeout 600) || status=$?
if [ "$status" -ne 0 ] && [ -f "$BUILD/Testing/Temporary/LastTest.log" ]; then
  # The failures once more, together at the end of the run.
  echo "==== what the failed tests said"
  awk -f .ci/failures.awk "$BUILD/Testing/Temporary/LastTest.log" || true
fi
exit "$status"
