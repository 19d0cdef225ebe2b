#!/usr/bin/env bash
# Sanitizer pass: builds every test with AddressSanitizer and UndefinedBehaviorSanitizer
# (Debug at -O1, as the fuzz pass is built: the sanitizers' checks stay, and the
# heaviest tests run two to three times faster than at -O0; frame pointers kept) in
# a build folder of its own and runs the whole suite offscreen. Any sanitizer report
# fails the pass, also one from a test that passed.
#
#   scripts/sanitize.sh            build and run
#   SANITIZE_BUILD_DIR=dir ...     another build folder (default: build-sanitize)
#   extra arguments go to ctest, e.g. scripts/sanitize.sh -R loading_
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${SANITIZE_BUILD_DIR:-build-sanitize}
JOBS=${JOBS:-$(nproc)}

FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
      -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
# Everything ctest runs (the tests, and the benchmarks' smoke runs).
cmake --build "$BUILD_DIR" -j"$JOBS"

# Reports go to files as well as to the test's output, so that a report from a
# test that still exited 0 is seen.
REPORTS="$ROOT/$BUILD_DIR/sanitizer-reports"
rm -rf "$REPORTS" && mkdir -p "$REPORTS"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1:check_initialization_order=1:log_path=$REPORTS/asan"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$REPORTS/ubsan"
export LSAN_OPTIONS="suppressions=$ROOT/scripts/lsan-suppressions.txt:print_suppressions=0"
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

status=0
(cd "$BUILD_DIR" && ctest --output-on-failure -j"$JOBS" --timeout 900 "$@") || status=$?

if compgen -G "$REPORTS/*" >/dev/null; then
  echo "Sanitizer reports:" >&2
  for f in "$REPORTS"/*; do
    echo "==== $f" >&2
    cat "$f" >&2
  done
  status=1
fi
if [ "$status" -ne 0 ]; then
  echo "sanitizer pass FAILED" >&2
else
  echo "sanitizer pass: no report"
fi
exit "$status"
