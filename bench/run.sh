#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds orbsum in release mode with the benchmark tools, generates the
# catalogs once, and reports orbsum beside the I/O floor and the stdio
# baseline, measured in this one run.
#   bench/run.sh [RECORDS]        (default 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-1000000}

. bench/build.sh
. bench/timing.sh

catalog() {  # catalog N -> path, generated once
    local path=$data/catalog-$1.tle
    [ -s "$path" ] || "$tools/generate_catalog" "$1" "$path"
    echo "$path"
}

big=$(catalog "$records")
input_mb=$(awk -v b="$(stat -c %s "$big")" 'BEGIN{printf "%.1f", b/1e6}')
out=$data/report.rpt

orbsum=$(best_of_three "$bin/orbsum" "$big" "$out")
report_bytes=$(stat -c %s "$out")
floor=$(best_of_three "$tools/io_floor" "$big" "$out" "$report_bytes")
baseline=$(best_of_three "$tools/stdio_baseline" "$big" "$out")
rm -f "$out"

seconds() { echo "${1%% *}"; }
t_orbsum=$(seconds "$orbsum"); t_floor=$(seconds "$floor"); t_baseline=$(seconds "$baseline")

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(uname -m);" \
    "timed on $timed_on"
echo "input: $records records, $input_mb MB; report $(awk -v b="$report_bytes" 'BEGIN{printf "%.1f", b/1e6}') MB"
echo
printf '%-34s %10s %14s %10s\n' "program" "wall s" "records/s" "input MB/s"
for row in "orbsum:$t_orbsum" "I/O floor:$t_floor" "stdio baseline:$t_baseline"; do
    name=${row%%:*}; t=${row##*:}
    awk -v n="$name" -v t="$t" -v r="$records" -v mb="$input_mb" \
        'BEGIN{printf "%-34s %10.3f %14.0f %10.1f\n", n, t, r/t, mb/t}'
done
echo
awk -v o="$t_orbsum" -v f="$t_floor" -v b="$t_baseline" \
    'BEGIN{printf "orbsum / floor, best of three: %6.2f\n", o/f;
           printf "baseline / orbsum:             %6.2f\n", b/o}'
pairs_ratio=$(ratio_of_pairs 21 -- "$bin/orbsum" "$big" "$out" -- \
              "$tools/io_floor" "$big" "$out" "$report_bytes")
echo "orbsum / floor, median of 21 pairs run in turn: $pairs_ratio   (at most 1.6)"
# The same records as real files write them, a mix of eight shapes.
mix=$data/mix-$records.tle
[ -s "$mix" ] || python3 bench/reshape_catalog.py mix "$big" "$mix"
mix_ratio=$(ratio_of_pairs 21 -- "$bin/orbsum" "$mix" "$out" -- \
            "$tools/io_floor" "$mix" "$out" "$report_bytes")
echo "the same as real files' shapes, a mix (bench/shapes.sh): $mix_ratio"
"$tools/usual_share" "$big" | sed 's|^.*: |records: |'

echo
printf '%-34s %12s\n' "peak memory of orbsum" "KiB"
for n in 100 10000 100000 "$records"; do
    peak=$(measure "$bin/orbsum" "$(catalog "$n")" "$out" | cut -d' ' -f2)
    printf '%-34s %12s\n' "$n records" "$peak"
done
rm -f "$out"

if command -v valgrind >/dev/null; then
    echo
    small=$(catalog 100000)
    collected() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 |
                  awk '/Collected/{print $NF}'; }
    # Each less a run on an empty input: the program's start and end.
    for program in orbsum stdio_baseline; do
        path=$bin/$program; [ -x "$path" ] || path=$tools/$program
        total=$(collected "$path" "$small" "$out")
        empty=$(collected "$path" /dev/null "$out")
        awk -v p="$program" -v t="$total" -v e="$empty" \
            'BEGIN{printf "instructions per record, %-16s %8.0f\n", p ":", (t - e)/100000}'
    done
    rm -f "$out"
    # One power of the semimajor axis: ours and its plain twin beside the C
    # library's, each less the run that only forms the quotients.
    count() { collected "$tools/power_calls" "$1"; }
    none=$(count none)
    for way in own plain library; do
        awk -v w="$way" -v t="$(count "$way")" -v n="$none" \
            'BEGIN{printf "instructions per power, %-18s %8.0f\n", w ":", (t-n)/100000}'
    done
fi
