# SPDX-License-Identifier: MIT
# Sourced by the benchmark scripts, from the project root: builds orbsum in
# release mode with the benchmark tools and names where they and the
# generated catalogs are.
cmake --preset bench >/dev/null
cmake --build --preset bench >/dev/null
bin=build/bench   # orbsum
tools=$bin/bench  # generate_catalog, measure, io_floor, stdio_baseline
data=$bin/data    # catalogs, generated once
mkdir -p "$data"
