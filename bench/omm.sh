#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The OMM way beside its floor: the benchmark catalog of RECORDS records
# turned into each OMM form by the tests' converter, exactly, as each
# publisher writes it (the TLE's fields alone, unquoted CSV and JSON
# numbers; and every value a string, quoted CSV, units, the publisher's
# own fields), and the three-line catalog beside them; then CSV and the
# publisher's JSON with their numbers spelt otherwise from record to
# record, as real files spell them too. For each: its
# size, orbsum's best time and the I/O floor's (the file read and the
# report's bytes written in orbsum's blocks), the median ratio of the two
# over pairs run in turn, peak memory, and callgrind's instructions per
# record over a catalog of 100,000.
#   bench/omm.sh [RECORDS] [PAIRS]        (defaults 1000000 and 11)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-1000000}
pairs=${2:-11}

. bench/build.sh
. bench/timing.sh

catalog() {  # catalog N -> the three-line catalog of N records, generated once
    local path=$data/catalog-$1.tle
    [ -s "$path" ] || "$tools/generate_catalog" "$1" "$path"
    echo "$path"
}
document() {  # document N FORM STYLE -> the catalog of N records in that form, made once
    # STYLE-varied: the same style with its spellings changing from record
    # to record (".1845686", "51.64", "-1.6E-7", "+0.5"), as the tests'
    # documents have them.
    local path=$data/catalog-$1.$3.$2 style=$3-as-published
    [ "${3%-varied}" = "$3" ] || style=${3%-varied}
    [ -s "$path" ] || "$tools/convert_to_omm" "$2" "$style" "$(catalog "$1")" - "$path" /dev/null 2>/dev/null
    echo "$path"
}
out=$data/report.rpt

echo "machine: $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $(uname -m); timed on $timed_on"
echo "$records records; median of $pairs pairs run in turn"
echo
printf '%-24s %8s %8s %8s %8s %10s %12s\n' "input" "MB" "orbsum s" "floor s" "ratio" "peak KiB" "instr/record"
for entry in tle:- csv:tle-fields json:tle-fields xml:tle-fields kvn:tle-fields \
             csv:publisher-fields json:publisher-fields xml:publisher-fields kvn:publisher-fields \
             csv:tle-fields-varied json:publisher-fields-varied; do
    form=${entry%%:*}; style=${entry##*:}
    if [ "$form" = tle ]; then
        input=$(catalog "$records"); small=$(catalog 100000); name="three-line"
    else
        input=$(document "$records" "$form" "$style"); small=$(document 100000 "$form" "$style")
        name="$form, $style"
    fi
    rm -f "$out"
    "$bin/orbsum" "$input" "$out"
    report_bytes=$(stat -c %s "$out")
    orbsum=$(best_of_three "$bin/orbsum" "$input" "$out")
    floor=$(best_of_three "$tools/io_floor" "$input" "$out" "$report_bytes")
    ratio=$(ratio_of_pairs "$pairs" -- "$bin/orbsum" "$input" "$out" -- \
            "$tools/io_floor" "$input" "$out" "$report_bytes")
    instructions=""
    if command -v valgrind >/dev/null; then
        total=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$bin/orbsum" "$small" "$out" 2>&1 |
                awk '/Collected/{print $NF}')
        instructions=$(awk -v t="$total" 'BEGIN{printf "%.0f", t/100000}')
    fi
    rm -f "$out"
    awk -v n="$name" -v b="$(stat -c %s "$input")" -v o="${orbsum%% *}" -v f="${floor%% *}" \
        -v r="$ratio" -v p="$(echo "$orbsum" | cut -d' ' -f2)" -v i="$instructions" \
        'BEGIN{printf "%-24s %8.1f %8.3f %8.3f %8.2f %10s %12s\n", n, b/1e6, o, f, r, p, i}'
done
