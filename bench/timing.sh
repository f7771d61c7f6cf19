# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# shellcheck disable=SC2154  # tools (bench/build.sh) and out (the caller's) are set before use
# Sourced by the benchmark scripts (bash), from the project root, after
# bench/build.sh: timing a command on one processor, the best of three,
# and the median ratio of two commands run in turn. A timed run that
# writes `$out` gets a new file each time: truncating the last run's
# report would free its pages inside the timed run.

# Every timed run on one processor, the same for all: a run the scheduler
# moves between processors, or shares one with another, says more about
# the machine than about the program.
pin=()
where="any processor"
if command -v taskset >/dev/null; then
    pin=(taskset -c "$(($(nproc) - 1))")
    where="processor $(($(nproc) - 1))"
fi
# shellcheck disable=SC2034  # for the scripts that source this file
timed_on=$where

measure() {  # measure COMMAND... -> "seconds kib status"
    "${pin[@]}" "$tools/measure" "$@" 2>&1 >/dev/null | tail -n 1
}

best_of_three() {  # the fastest of three runs: the least disturbed by the machine
    local best="" line
    for _ in 1 2 3; do
        rm -f "$out"
        line=$(measure "$@")
        if [ -z "$best" ] || awk -v a="${line%% *}" -v b="${best%% *}" 'BEGIN{exit !(a<b)}'; then
            best=$line
        fi
    done
    echo "$best"
}

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }

ratio_of_pairs() {  # ratio_of_pairs PAIRS -- A... -- B...: the median of A's time over B's, run in turn
    local pairs=$1 a=() b=() ratios=""
    shift 2
    while [ "$1" != "--" ]; do a+=("$1"); shift; done
    shift
    b=("$@")
    for _ in $(seq "$pairs"); do
        rm -f "$out"; local ta; ta=$(measure "${a[@]}" | cut -d' ' -f1)
        rm -f "$out"; local tb; tb=$(measure "${b[@]}" | cut -d' ' -f1)
        ratios="$ratios $(awk -v a="$ta" -v b="$tb" 'BEGIN{printf "%.3f", a/b}')"
    done
    printf '%s\n' $ratios | median
}
