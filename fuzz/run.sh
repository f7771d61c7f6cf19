#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets and runs each for SECONDS (default 60): the whole
# loop on a corpus seeded with the test fixtures and the example catalog,
# then three-line records made from the bytes against their OMM forms. A
# corpus folder given as the second argument is kept, one folder a target,
# and grows from run to run.
#   fuzz/run.sh [SECONDS] [CORPUS] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/shared.sh
fuzz_start 60 fuzz -- "$@"
mkdir -p "$corpus"/report "$corpus"/omm_convert
cp tests/golden/*.tle examples/catalog.tle "$corpus"/report/
fuzz_run build/fuzz/fuzz/report_fuzzer "$corpus"/report "$@"
fuzz_run build/fuzz/fuzz/omm_convert_fuzzer "$corpus"/omm_convert "$@"
