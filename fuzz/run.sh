#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz target and runs it for SECONDS (default 60) on a corpus
# seeded with the test fixtures and the example catalog. A corpus folder
# given as the second argument is kept and grows from run to run.
#   fuzz/run.sh [SECONDS] [CORPUS] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/shared.sh
fuzz_start 60 fuzz -- "$@"
cp tests/golden/*.tle examples/catalog.tle "$corpus"/
fuzz_run build/fuzz/fuzz/report_fuzzer "$corpus" "$@"
