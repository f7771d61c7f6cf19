#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the twin targets and runs each for SECONDS (default 30): every fast
# path against its plain twin on the same inputs. The record loop (usual
# records the fast way against every record the plain way) runs twice, as
# built for this host (SSE2) and as built for a host without SSE2 (the
# fuzz-portable preset), whose fast paths have a side of their own; the
# fixed-point text and the power have one build. The record loop starts
# from the test fixtures and the example catalog; the fixed-point text and
# the power start from nothing (their inputs are doubles). A corpus folder
# given as the second argument is kept, one folder a twin, and grows from
# run to run.
#   fuzz/twins.sh [SECONDS] [CORPUS] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/shared.sh
fuzz_start 30 fuzz fuzz-portable -- "$@"
corpora=$corpus  # one folder a twin
mkdir -p "$corpora"/record
cp tests/golden/*.tle examples/catalog.tle "$corpora"/record/
# The runs, one a line: the build (preset) and the twin.
runs="
    fuzz:record
    fuzz-portable:record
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
