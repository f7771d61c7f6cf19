#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The generated catalog written the ways real files write theirs
# (bench/reshape_catalog.py): per shape, the share of records that go the
# usual way and callgrind's instructions per record, net of an empty
# input; with a second orbsum given, its figures beside.
#   bench/shapes.sh [RECORDS] [OTHER_ORBSUM]      (default 20000)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-20000}
other=${2:-}

. bench/build.sh

source=$data/catalog-$records.tle
[ -s "$source" ] || "$tools/generate_catalog" "$records" "$source"
out=$data/shape.rpt
instructions() {  # instructions PROGRAM INPUT -> per record, less an empty input
    local total empty
    total=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" "$2" "$out" 2>&1 |
            awk '/Collected/{print $NF}')
    empty=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$1" /dev/null "$out" 2>&1 |
            awk '/Collected/{print $NF}')
    awk -v t="$total" -v e="$empty" -v r="$records" 'BEGIN{printf "%.0f", (t - e) / r}'
}
printf '%-20s %16s %12s' "shape" "the usual way" "instr/record"
[ -z "$other" ] || printf ' %14s' "other orbsum"
echo
for shape in generated line-feeds unpadded tab-in-name blank-behind line2-of-72 digit-in-70 \
             padded-to-79 no-checksum no-checksum-line1 converted-twice mix; do
    input=$data/shape-$shape-$records.tle
    if [ "$shape" = generated ]; then
        input=$source
    else
        [ -s "$input" ] || python3 bench/reshape_catalog.py "$shape" "$source" "$input"
    fi
    share=$("$tools/usual_share" "$input" | sed 's/.*(\(.*\))$/\1/')
    printf '%-20s %16s %12s' "$shape" "$share" "$(instructions "$bin/orbsum" "$input")"
    [ -z "$other" ] || printf ' %14s' "$(instructions "$other" "$input")"
    echo
done
rm -f "$out"
