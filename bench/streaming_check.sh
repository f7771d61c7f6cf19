#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Streams a generated catalog of at least 2 GB through orbsum on a pipe and
# compares its peak memory with a run on a small file: memory must not grow
# with the input.
#   bench/streaming_check.sh [RECORDS]     (default 12,000,000: about 2.0 GB)
set -euo pipefail
cd "$(dirname "$0")/.."
records=${1:-12000000}
. bench/build.sh

# Enough records to fill the input and the output block once, as every
# longer run does.
"$tools/generate_catalog" 10000 "$data/streaming-small.tle"
small=$("$tools/measure" "$bin/orbsum" "$data/streaming-small.tle" /dev/null 2>&1 >/dev/null | tail -n 1)

fifo=$data/streaming.fifo
rm -f "$fifo"
mkfifo "$fifo"
"$tools/generate_catalog" "$records" "$fifo" &
generator=$!
big=$("$tools/measure" "$bin/orbsum" "$fifo" /dev/null 2>&1 >/dev/null | tail -n 1)
wait "$generator"
rm -f "$fifo"

gigabytes=$(awk -v r="$records" 'BEGIN{printf "%.2f", r*168/1e9}')
read -r t_small kib_small status_small <<<"$small"
read -r t_big kib_big status_big <<<"$big"
echo "10000 records from a file:          ${kib_small} KiB peak, ${t_small} s, status ${status_small}"
echo "$records records ($gigabytes GB) on a pipe: ${kib_big} KiB peak, ${t_big} s, status ${status_big}"
if [ "$status_big" -ne 0 ] || [ $((kib_big - kib_small)) -gt 1024 ]; then
    echo "FAIL: the streamed run did not finish cleanly in the same memory"
    exit 1
fi
echo "ok: same peak memory within 1 MiB"
