#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the twin targets and runs each for SECONDS (default 30): every fast
# path against its plain twin on the same inputs. The record loop (usual
# records the fast way against every record the plain way) runs twice, as
# built for this host (SSE2) and as built for a host without SSE2 (the
# fuzz-portable preset), whose fast paths have a side of their own; the
# fixed-point text and the power have one build. So does each OMM form's
# reading (its fast ways against its plain way), both builds too. The
# record loop starts from the test fixtures and the example catalog, each
# OMM form from its fixtures and the golden catalogs turned into it; the
# fixed-point text and the power start from nothing (their inputs are
# doubles). A corpus folder given as the second argument is kept, one
# folder a twin, and grows from run to run.
#   fuzz/twins.sh [SECONDS] [CORPUS] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/shared.sh
fuzz_start 30 fuzz fuzz-portable -- "$@"
corpora=$corpus  # one folder a twin
mkdir -p "$corpora"/record_twins
cp tests/golden/*.tle examples/catalog.tle "$corpora"/record_twins/
for form in csv json xml kvn; do
    mkdir -p "$corpora/omm_$form"
    cp tests/omm/*."$form" "$corpora/omm_$form/" 2>/dev/null || true
    for catalog in catalog-crlf example-record pow-disagreements; do
        for style in tle-fields publisher-fields; do
            build/fuzz/fuzz/omm_seed_convert "$form" "$style" "tests/golden/$catalog.tle" - \
                "$corpora/omm_$form/$catalog.$style.$form" /dev/null 2>/dev/null
        done
    done
done
# The runs, one a line: the build (preset) and the target, NAME_fuzzer.
runs="
    fuzz:record_twins
    fuzz-portable:record_twins
    fuzz:fixed_twins
    fuzz:power_twins
    fuzz:omm_csv
    fuzz-portable:omm_csv
    fuzz:omm_json
    fuzz-portable:omm_json
    fuzz:omm_xml
    fuzz-portable:omm_xml
    fuzz:omm_kvn
    fuzz-portable:omm_kvn
"
failed=""
for run in $runs; do
    build=${run%%:*}; twin=${run##*:}
    echo "== $twin ($build)"
    mkdir -p "$corpora/$twin"
    log=$(mktemp)
    status=0
    fuzz_run "build/$build/fuzz/${twin}_fuzzer" "$corpora/$twin" "$@" >"$log" 2>&1 || status=$?
    grep -E '^stat::|ERROR|differ|^==|Test unit written' "$log" || true
    rm -f "$log"
    [ "$status" -eq 0 ] || failed="$failed $twin($build)"
done
if [ -n "$failed" ]; then
    echo "the fast path and its plain twin differ or fail:$failed"
    exit 1
fi
