#!/bin/sh
# Builds the detection engine (vision/), its detection pool and their test with ThreadSanitizer and runs
# the test: eight engines on eight threads over one parameter record, many rounds, and cameras of
# different frame sizes and colour modes side by side. Only these sources are instrumented; what
# the engine needs of app/ is linked from the normal build, as Qt and OpenCV are (build the
# project first; BUILD_DIR names the build folder, default build). Reports inside Qt's, OpenCV's
# and TBB's own uninstrumented code are suppressed (suppressions.txt); any other report fails.
# Skipped (exit 0) when the normal build is missing.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${BUILD_DIR:-$root/build}
case "$build" in /*) ;; *) build="$root/$build" ;; esac
cxx=${TSAN_CXX:-g++}

if [ ! -f "$build/app/libapp.a" ]; then
    echo "tsan: no normal build in $build, engine race check skipped"
    exit 0
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/engine-tsan.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM

# The engine: every source of vision/ (ROI model, parameter record, buffers, alignment,
# positioning, evaluation, and the pool and job that run it on worker threads), the parameter
# record and the globals of app/, and the test.
sources="tests/vision/test_detectpool.cpp app/wizardpara.cpp app/globals.cpp"
for src in "$root"/vision/*.cpp; do
    sources="$sources vision/$(basename "$src")"
done
modules="Qt5Core Qt5Gui Qt5Sql opencv4"
flags="-std=c++17 -g -O1 -fPIC -fsanitize=thread -DQT_MESSAGELOGCONTEXT"
includes="$(pkg-config --cflags $modules) -I$root -I$root/tests"

for src in $sources; do
    echo "$src"
done | xargs -P "${JOBS:-3}" -I{} sh -c \
    "$cxx $flags $includes -c '$root/{}' -o '$work/'\$(echo '{}' | tr / _).o"

# The engine needs app/ of the normal build below it, nothing else of the program.
libs="$build/app/libapp.a"
"$cxx" -fsanitize=thread "$work"/*.o $libs \
    $(pkg-config --libs $modules) -lglog -lgtest -lgtest_main -lpthread -o "$work/test_detectpool_tsan"

TSAN_OPTIONS="suppressions=$here/suppressions.txt halt_on_error=0 exitcode=66 ${TSAN_OPTIONS:-}" \
QT_QPA_PLATFORM=offscreen \
    timeout "${TSAN_SECONDS:-900}" "$work/test_detectpool_tsan" --gtest_filter='EnginesTest.*:EnginesOfDifferentSetUps.*:*PoolTest*:DetectPool.*'
