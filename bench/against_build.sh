#!/usr/bin/env bash
# One figure of a benchmark program as this build runs it against the same figure
# as another build runs it (an earlier commit's), alternated run by run (A B B A
# ...), each run a fresh process, after one untimed run of each. Printed: the wall
# and processor time of each side (min / median / max), the ratio of every pair
# (this build over the other), and the machine's load before and after.
#
#   bench/against_build.sh THIS OTHER KEY RUNS FILE [options of the program...]
#
# THIS, OTHER: the two builds' executables of one benchmark program (such as
# build/bench/bench_gui_open and an older build's). KEY: the figure and side, as
# the harness numbers them for its child runs: "0p" is the program of the first
# figure. RUNS: runs of each side (at least 5). The other build must take the
# options given; give --config DIR to both (a build outside the repository finds
# no config folder of its own). A build whose harness gives no processor time has
# its figures in wall time only. BUSY=N in the environment: N spinning processes
# load the machine while measuring ("busy" figures on a quiet machine).
set -uo pipefail
if [ $# -lt 5 ]; then
    sed -n '2,/^set /p' "$0" | sed '$d' | sed 's/^# \{0,1\}//'
    exit 2
fi
THIS=$1
OTHER=$2
KEY=$3
RUNS=$4
shift 4
[ "$RUNS" -ge 5 ] || RUNS=5
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} LC_ALL=${LC_ALL:-C.UTF-8}
WORK=$(mktemp -d "${TMPDIR:-/tmp}/tavrello-against-XXXXXX")
SPINNERS=()
stopSpinners() {
    for pid in "${SPINNERS[@]}"; do kill "$pid" 2>/dev/null; done
}
trap 'stopSpinners; rm -rf "$WORK"' EXIT
for ((k = 0; k < ${BUSY:-0}; ++k)); do
    sh -c 'while :; do :; done' &
    SPINNERS+=($!)
done

# run PROGRAM ARGS...: "seconds cpu" of one child run.
run() {
    local program=$1
    shift
    local out
    out=$("$program" "$@" --child "$KEY" --workdir "$WORK" 2>/dev/null \
        | sed -n -e 's/^@@bench ok=1 seconds=\([^ ]*\) peakMb=[^ ]* cpu=\([^ ]*\)$/\1 \2/p' \
                 -e 's/^@@bench ok=1 seconds=\([^ ]*\) peakMb=[^ ]*$/\1 0/p')
    if [ -z "$out" ]; then
        echo "a run of $program failed" >&2
        exit 1
    fi
    echo "$out"
}

echo "machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ *//')"
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg)${BUSY:+ + $BUSY spinning}"
run "$THIS" "$@" >/dev/null
run "$OTHER" "$@" >/dev/null
: > "$WORK/this" && : > "$WORK/other"
for ((i = 0; i < RUNS; ++i)); do
    if ((i % 2 == 0)); then
        a=$(run "$THIS" "$@") || exit 1
        b=$(run "$OTHER" "$@") || exit 1
    else
        b=$(run "$OTHER" "$@") || exit 1
        a=$(run "$THIS" "$@") || exit 1
    fi
    echo "$a" >> "$WORK/this"
    echo "$b" >> "$WORK/other"
done
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)${BUSY:+ (with the spinning ones)}"

python3 - "$WORK/this" "$WORK/other" "$THIS" "$OTHER" "$RUNS" <<'EOF'
import statistics, sys
def read(path):
    return [tuple(map(float, line.split())) for line in open(path) if line.strip()]
this, other = read(sys.argv[1]), read(sys.argv[2])
def stats(values):
    return "%.4f / %.4f / %.4f" % (min(values), statistics.median(values), max(values))
for name, rows, label in (("this build ", this, sys.argv[3]), ("other build", other, sys.argv[4])):
    cpuText = stats([r[1] for r in rows]) + " s" if any(r[1] > 0 for r in rows) else "not given"
    print("%s  wall %s s  cpu %s  (%s)" % (name, stats([r[0] for r in rows]), cpuText, label))
print("ratio this / other, wall  %s" % stats([a[0] / b[0] for a, b in zip(this, other)]))
cpu = [a[1] / b[1] for a, b in zip(this, other) if b[1] > 0]
if cpu:
    print("ratio this / other, cpu   %s" % stats(cpu))
print("(%s runs each, alternated)" % sys.argv[5])
EOF
