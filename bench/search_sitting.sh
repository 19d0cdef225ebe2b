#!/usr/bin/env bash
# One sitting of bench_gui_search: every row of the search table in bench/README.md
# (the texts of the encodings a layout can name, the GB18030 rows of the earlier
# table, the invisible-character and required-field searches), each search
# asserting the record where it stops, with the machine's load before and after
# every row.
#
#   bench/search_sitting.sh [BUILD_DIR] [DATA_DIR] [RUNS]
#
# BUILD_DIR holds bench/bench_gui_search (default: build); DATA_DIR (default:
# /tmp/search-sitting) receives the generated files of 1,000,000 records (about
# 3 GB) and the logs, and the data files are deleted at the end (the logs stay, in
# DATA_DIR/logs). RUNS: runs per figure (default 5, alternated with the
# reference). ROWS=a,b,... runs only the rows of those groups (encodings, earlier,
# checks). The summary (one line per figure: wall ratio and processor-time ratio,
# min / median / max) is DATA_DIR/logs/summary.txt.
set -uo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=${1:-build}
DATA=${2:-/tmp/search-sitting}
RUNS=${3:-5}
ROWS=${ROWS:-encodings,earlier,checks}
BENCH="$ROOT/$BUILD/bench/bench_gui_search"
COUNT=${COUNT:-1000000}
LOGS="$DATA/logs"
mkdir -p "$DATA" "$LOGS"
[ -x "$BENCH" ] || { echo "no $BENCH: build first" >&2; exit 1; }
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

free_gb=$(df -BG --output=avail "$DATA" | tail -1 | tr -dc 0-9)
if [ "$free_gb" -lt 10 ]; then
    echo "only ${free_gb} GB free under $DATA: not generating" >&2
    exit 1
fi

SUMMARY="$LOGS/summary.txt"
: > "$SUMMARY"
status=0
n=0
# row NAME FILE [bench options...]: one run of bench_gui_search, its load beside it.
row() {
    local name=$1 file=$2
    shift 2
    n=$((n + 1))
    local log="$LOGS/$(printf %02d $n)-$name.txt"
    {
        echo "## $name"
        echo "load before: $(uptime)"
        "$BENCH" "$file" --runs "$RUNS" "$@"
        echo "exit $?"
        echo "load after: $(uptime)"
    } > "$log" 2>&1
    grep -q '^exit 0$' "$log" || status=1
    {
        echo "## $name  ($(grep '^load before' "$log" | sed 's/.*load average/load/'))"
        grep -E '^  program|^  reference|^  time ratio|^  cpu ratio|FAILED|expected' "$log" \
            | grep -v 'read into a fresh buffer' | sed 's/  ([0-9.]* MB\/s)//'
    } >> "$SUMMARY"
    echo "$name: $(grep -c 'met (' "$log") met, $(grep -c 'missed' "$log") missed"
}
has() { [[ ",$ROWS," == *",$1,"* ]]; }

echo "sitting started $(date -u '+%F %T') UTC; $(uptime)" | tee -a "$SUMMARY"

# ---- the encodings a layout can name: a text across two characters of a third
# of the records (in no cell), and the same texts planted near the other end.
if has encodings; then
    for enc in GBK Big5 Big5-HKSCS Shift_JIS EUC-JP EUC-KR GB18030; do
        dir="$DATA/enc-$enc"
        info=$(python3 bench/make_encoded_fixed.py "$enc" "$COUNT" "$dir")
        down=$(echo "$info" | sed -n 's/.*down \(.\) (.*/\1/p')
        up=$(echo "$info" | sed -n 's/.*up \(.\) (.*/\1/p')
        row "$enc-nowhere" "$dir/ENCODED_20240102.TXT" --config "$dir/config" --encoding "$enc" \
            --text "$down" --goal 4
        rm -rf "$dir"
        python3 bench/make_encoded_fixed.py "$enc" "$COUNT" "$dir" --plant "999991=$down" --plant "10=$up" \
            --invisible 999992 --blank 12=CfmDate >/dev/null
        row "$enc-near-the-other-end" "$dir/ENCODED_20240102.TXT" --config "$dir/config" --encoding "$enc" \
            --text "$down" --record 999991 --up-text "$up" --up-record 10 --goal 2
        if [ "$enc" = GB18030 ] || [ "$enc" = Big5-HKSCS ]; then
            # One character or blank field each: the walk of one way meets it near
            # the other end, that of the other way near its start.
            row "$enc-invisible-in-record-999992" "$dir/ENCODED_20240102.TXT" --config "$dir/config" \
                --encoding "$enc" --search invisible --record 999992 --up-record 999992 --goal 2
            row "$enc-required-in-record-12" "$dir/ENCODED_20240102.TXT" --config "$dir/config" \
                --encoding "$enc" --search required --record 12 --up-record 12 --goal 2
        fi
        rm -rf "$dir"
    done
fi

# ---- the generator's files (GB18030): the earlier table's rows, and the
# invisible-character and required-field searches where nothing is found.
if has earlier || has checks; then
    g="$DATA/gen"
    mkdir -p "$g"
    python3 scripts/gensamples.py --big-ofd "$COUNT" "$g/OFD_98_001_20240103_04.TXT" >/dev/null
    python3 scripts/gensamples.py --big-fixed "$COUNT" "$g/BANKSHARE_20240103.TXT" >/dev/null
    python3 scripts/gensamples.py --big-csv "$COUNT" "$g/NAV_20240103.CSV" >/dev/null
    python3 scripts/gensamples.py --big-dbf "$COUNT" "$g/QUOTE2.DBF" --maturity-date >/dev/null
fi
if has checks; then
    for f in OFD_98_001_20240103_04.TXT BANKSHARE_20240103.TXT NAV_20240103.CSV QUOTE2.DBF; do
        row "invisible-$f" "$g/$f" --config "$ROOT/config" --search invisible --goal 2
    done
    for f in OFD_98_001_20240103_04.TXT BANKSHARE_20240103.TXT NAV_20240103.CSV; do
        row "required-$f" "$g/$f" --config "$ROOT/config" --search required --goal 2
    done
fi
if has earlier; then
    row "OFD-nowhere" "$g/OFD_98_001_20240103_04.TXT" --config "$ROOT/config" --text 灰 --goal 4
    row "FIXED-nowhere" "$g/BANKSHARE_20240103.TXT" --config "$ROOT/config" --text 湃 --goal 4
    row "CSV-nowhere" "$g/NAV_20240103.CSV" --config "$ROOT/config" --text 沙 --goal 4
    row "CSV-separator-nowhere" "$g/NAV_20240103.CSV" --config "$ROOT/config" --text ,20240102, --goal 4
    row "DBF-nowhere" "$g/QUOTE2.DBF" --config "$ROOT/config" --text 犊 --goal 4
    row "OFD-across-an-edge" "$g/OFD_98_001_20240103_04.TXT" --config "$ROOT/config" --text 20240103156 --goal 4
    row "DBF-across-an-edge" "$g/QUOTE2.DBF" --config "$ROOT/config" --text 0102202 --goal 4
    rm -f "$g"/*
    p="$DATA/gen"
    python3 scripts/gensamples.py --big-ofd "$COUNT" "$p/OFD_98_001_20240103_04.TXT" --plant 10=兹 --plant 999991=灰 >/dev/null
    python3 scripts/gensamples.py --big-fixed "$COUNT" "$p/BANKSHARE_20240103.TXT" --plant 10=钏 --plant 999991=湃 >/dev/null
    python3 scripts/gensamples.py --big-csv "$COUNT" "$p/NAV_20240103.CSV" --plant 10=B20240102,C \
        --plant 999991=A,20240102B --plant 11=旌 --plant 999992=沙 >/dev/null
    python3 scripts/gensamples.py --big-dbf "$COUNT" "$p/QUOTE2.DBF" --maturity-date --plant 10=痉 --plant 999991=犊 >/dev/null
    row "OFD-near-the-other-end" "$p/OFD_98_001_20240103_04.TXT" --config "$ROOT/config" --text 灰 --record 999991 --up-text 兹 --up-record 10 --goal 2
    row "FIXED-near-the-other-end" "$p/BANKSHARE_20240103.TXT" --config "$ROOT/config" --text 湃 --record 999991 --up-text 钏 --up-record 10 --goal 2
    row "CSV-near-the-other-end" "$p/NAV_20240103.CSV" --config "$ROOT/config" --text 沙 --record 999992 --up-text 旌 --up-record 11 --goal 2
    row "CSV-separator-near-the-other-end" "$p/NAV_20240103.CSV" --config "$ROOT/config" --text ,20240102 --record 999991 \
        --up-text 20240102, --up-record 10 --goal 2
    row "DBF-near-the-other-end" "$p/QUOTE2.DBF" --config "$ROOT/config" --text 犊 --record 999991 --up-text 痉 --up-record 10 --goal 2
fi
rm -rf "$DATA/gen" "$DATA"/enc-*

echo "sitting ended $(date -u '+%F %T') UTC; $(uptime)" | tee -a "$SUMMARY"
exit $status
