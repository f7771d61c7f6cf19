#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the twin targets and runs each for SECONDS (default 30): every fast
# path against its plain twin on the same inputs. The line reading and the
# field's number run twice, as built for this host (SSE2) and as built for
# a host without SSE2 (the fuzz-portable preset), whose fast paths have a
# side of their own; the fixed-point text and the power have one build.
# The line reading starts from the test fixtures and the example catalog,
# the field numbers from every field those hold; the fixed-point text and
# the power start from nothing (their inputs are doubles). A corpus folder
# given as the second argument is kept, one folder a twin, and grows from
# run to run.
#   fuzz/twins.sh [SECONDS] [CORPUS] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/shared.sh
fuzz_start 30 fuzz fuzz-portable -- "$@"
corpora=$corpus  # one folder a twin
mkdir -p "$corpora"/line "$corpora"/number
cp tests/golden/*.tle examples/catalog.tle "$corpora"/line/
# Every numeric field of the element lines (columns as the cuts take them),
# one file a distinct field.
cat tests/golden/*.tle examples/catalog.tle | tr -d '\r' | awk '
    /^1 / { print substr($0, 19, 2); print substr($0, 21, 12); print substr($0, 34, 10) }
    /^2 / { print substr($0, 9, 8); print substr($0, 18, 8); print substr($0, 27, 7);
            print substr($0, 35, 8); print substr($0, 44, 8); print substr($0, 53, 11) }' |
    sort -u | awk 'NR <= 2000' | split -l 1 - "$corpora"/number/field-
# The runs, one a line: the build (preset) and the twin.
runs="
    fuzz:line
    fuzz-portable:line
    fuzz:number
    fuzz-portable:number
    fuzz:fixed
    fuzz:power
"
failed=""
for run in $runs; do
    build=${run%%:*}; twin=${run##*:}
    echo "== $twin ($build)"
    mkdir -p "$corpora/$twin"
    log=$(mktemp)
    status=0
    fuzz_run "build/$build/fuzz/${twin}_twins_fuzzer" "$corpora/$twin" "$@" >"$log" 2>&1 || status=$?
    grep -E '^stat::|ERROR|differ|^==|Test unit written' "$log" || true
    rm -f "$log"
    [ "$status" -eq 0 ] || failed="$failed $twin($build)"
done
if [ -n "$failed" ]; then
    echo "the fast path and its plain twin differ or fail:$failed"
    exit 1
fi
