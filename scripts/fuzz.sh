#!/usr/bin/env bash
# Fuzz pass: builds the libFuzzer targets of fuzz/ with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer, assertions on) in a build folder of their own and
# runs each target for a bounded time, several at once, starting from the samples,
# the test fixtures and fuzz/seeds/<target>/ (inputs that once found a fault).
# Any crash, hang, leak, sanitizer report or memory blow-up fails the pass; the
# input that caused it is left in <build>/findings/.
#
#   scripts/fuzz.sh                    every target, FUZZ_SECONDS (30) each
#   scripts/fuzz.sh ofd zip            only these targets
#   FUZZ_SECONDS=1800 FUZZ_KEEP_GOING=1 scripts/fuzz.sh
#                                      a long local run that goes on after a
#                                      finding; the corpus in <build>/corpus/
#                                      grows from run to run
#   FUZZ_BUILD_DIR=dir                 another build folder (default: build-fuzz)
#   FUZZ_PARALLEL=n                    targets run at once (default: the cores)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD_DIR=${FUZZ_BUILD_DIR:-build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-30}
PARALLEL=${FUZZ_PARALLEL:-$(nproc)}
JOBS=${JOBS:-$(nproc)}

FLAGS="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTAVRELLO_FUZZ=ON \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_CXX_FLAGS="$FLAGS" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
cmake --build "$BUILD_DIR" -j"$JOBS" --target tavrello_fuzzers

OUT="$ROOT/$BUILD_DIR"
mkdir -p "$OUT/findings" "$OUT/logs"
# The targets write every input to a file: in memory where the machine allows.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  SCRATCH=$(mktemp -d /dev/shm/tavrello-fuzz.XXXXXX)
else
  SCRATCH=$(mktemp -d "$OUT/tmp.XXXXXX")
fi
trap 'rm -rf "$SCRATCH"' EXIT
export TMPDIR="$SCRATCH"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:allocator_may_return_null=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LC_ALL=C.UTF-8

run_target() {
  local name=$1 program=$2 dict=$3 seeds=$4
  local corpus="$OUT/corpus/$name" seeddir="$OUT/seeds/$name"
  rm -rf "$seeddir" && mkdir -p "$corpus" "$seeddir"
  # Seeds: folders are taken whole, globs are matched below the source root.
  local g f
  for g in $seeds; do
    for f in $ROOT/$g; do
      if [ -d "$f" ]; then
        find "$f" -maxdepth 1 -type f -exec cp -t "$seeddir" {} +
      elif [ -f "$f" ]; then
        cp "$f" "$seeddir/"
      fi
    done
  done
  local args=(-timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=512 -max_len=65536 -print_final_stats=1
              -artifact_prefix="$OUT/findings/$name-")
  if [ "$dict" != "-" ]; then args+=(-dict="$ROOT/$dict"); fi
  # A run stops at its first finding; with FUZZ_KEEP_GOING=1 the target starts again
  # (from the grown corpus) until its time is used up, and every finding is kept.
  local rc=0 runrc left run=0 end=$((SECONDS + SECONDS_EACH)) execs=0 n
  : >"$OUT/logs/$name.log"
  while left=$((end - SECONDS)); [ "$left" -gt 0 ]; do
    runrc=0
    run=$((run + 1))
    "$program" "${args[@]}" -max_total_time="$left" "$corpus" "$seeddir" >"$OUT/logs/$name.run" 2>&1 || runrc=$?
    cat "$OUT/logs/$name.run" >>"$OUT/logs/$name.log"
    n=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$OUT/logs/$name.run" | tail -1 | grep -o '[0-9]*$' || true)
    execs=$((execs + ${n:-0}))
    [ "$runrc" -eq 0 ] || rc=$runrc
    [ "$runrc" -ne 0 ] && [ "${FUZZ_KEEP_GOING:-0}" = 1 ] || break
  done
  rm -f "$OUT/logs/$name.run"
  echo "$execs" >"$OUT/logs/$name.execs"
  echo "$rc" >"$OUT/logs/$name.rc"
}

declare -a names=()
while IFS=$'\t' read -r name program dict seeds; do
  [ -n "$name" ] || continue
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  while [ "$(jobs -rp | wc -l)" -ge "$PARALLEL" ]; do wait -n || true; done
  echo "fuzzing $name for ${SECONDS_EACH}s"
  rm -f "$OUT/logs/$name.rc"
  run_target "$name" "$program" "$dict" "$seeds" &
  names+=("$name")
done <"$OUT/fuzz-targets.txt"
wait

failed=0
total=0
for name in "${names[@]}"; do
  rc=$(cat "$OUT/logs/$name.rc" 2>/dev/null || echo "no result")
  execs=$(cat "$OUT/logs/$name.execs" 2>/dev/null || echo 0)
  total=$((total + execs))
  if [ "$rc" != 0 ]; then
    failed=1
    printf '%-10s %12s executions  FAILED (exit %s)\n' "$name" "$execs" "$rc"
    grep -E '^==[0-9]+==|runtime error|^SUMMARY|Test unit written|ALARM|out-of-memory|^ *#[0-9]+ .* in ' \
      "$OUT/logs/$name.log" | head -40 || true
    echo "  full log: $OUT/logs/$name.log"
  else
    printf '%-10s %12s executions  ok\n' "$name" "$execs"
  fi
done
echo "fuzz pass: ${#names[@]} targets, $total executions in all"
if [ "$failed" -ne 0 ]; then
  echo "fuzz pass FAILED (inputs in $OUT/findings/)" >&2
  exit 1
fi
