# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the benchmark scripts, from the project root: installs Google
# Benchmark and valgrind, builds orbsum in release mode with the benchmark
# tools, and names where they and the generated catalogs are.
. scripts/shared.sh
sh scripts/install-deps bench
build_preset bench
bin=build/bench   # orbsum
# shellcheck disable=SC2034  # for the scripts that source this file
tools=$bin/bench  # generate_catalog, measure, io_floor, stdio_baseline, power_calls, convert_to_omm
data=$bin/data    # catalogs, generated once
mkdir -p "$data"
