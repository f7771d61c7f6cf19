#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz target and runs it for SECONDS (default 60) on a corpus
# seeded with the test fixtures and the example catalog. A corpus folder
# given as the second argument is kept and grows from run to run.
#   fuzz/run.sh [SECONDS] [CORPUS] [more libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
corpus=${2:-$(mktemp -d)}
shift $(( $# > 2 ? 2 : $# ))
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz >/dev/null
mkdir -p "$corpus"
cp tests/golden/*.tle examples/catalog.tle "$corpus"/
build/fuzz/fuzz/report_fuzzer -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$@" "$corpus"
