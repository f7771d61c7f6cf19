# SPDX-License-Identifier: MIT
# shellcheck shell=sh
# What the scripts share, sourced from the project root by each that uses
# it (". scripts/shared.sh"): POSIX sh, for the sh and the bash scripts
# alike. Every function returns its failure itself, with && and return:
# set -e does not hold inside a function that a caller runs under if, ||
# or &&. Variables of a function carry its name, as sh has no locals.

# The version, as written once, in project(orbsum VERSION ...) of
# CMakeLists.txt.
project_version() {
    project_version_found=$(sed -n 's/^project(orbsum VERSION \([0-9.]*\) .*/\1/p' CMakeLists.txt)
    [ -n "$project_version_found" ] || { echo "no version in CMakeLists.txt" >&2; return 1; }
    echo "$project_version_found"
}

# Runs a command with its output kept aside, shown only when it fails.
quietly() {  # quietly COMMAND...
    quietly_log=$(mktemp) || return
    if "$@" >"$quietly_log" 2>&1; then
        rm -f "$quietly_log"
    else
        quietly_status=$?
        cat "$quietly_log"
        rm -f "$quietly_log"
        return "$quietly_status"
    fi
}

# Configures and builds a preset, quietly; further words go to the build
# (--target orbsum documents).
build_preset() {  # build_preset PRESET [BUILD OPTIONS...]
    build_preset_name=$1
    shift
    quietly cmake --preset "$build_preset_name" &&
        quietly cmake --build --preset "$build_preset_name" "$@"
}

# Runs a test preset's suite with its log in build/suites/PRESET.log: the
# whole log when a case fails, its summary line either way.
run_tests() {  # run_tests TEST_PRESET
    run_tests_log=build/suites/$1.log
    mkdir -p build/suites || return
    if ctest --preset "$1" >"$run_tests_log" 2>&1; then
        echo "$1: $(grep 'tests passed' "$run_tests_log")"
    else
        run_tests_status=$?
        cat "$run_tests_log"
        return "$run_tests_status"
    fi
}

# A preset built and its suite run.
suite() {  # suite PRESET
    build_preset "$1" && run_tests "$1"
}

# The fuzzing scripts' common start, for "SCRIPT [SECONDS] [CORPUS] [more
# libFuzzer options...]": sets seconds (DEFAULT when none is given) and
# corpus (a new folder when none is given; one given is kept and grows),
# installs clang with libFuzzer and builds the fuzz targets of each
# PRESET. fuzz_run takes the libFuzzer options from the same arguments.
fuzz_start() {  # fuzz_start DEFAULT PRESET... -- "$@"
    seconds=$1
    fuzz_start_presets=""
    shift
    while [ "$#" -gt 0 ] && [ "$1" != -- ]; do
        fuzz_start_presets="$fuzz_start_presets $1"
        shift
    done
    [ "$#" -gt 0 ] && shift  # the --
    seconds=${1:-$seconds}
    corpus=${2:-$(mktemp -d)} && mkdir -p "$corpus" || return
    sh scripts/install-deps fuzz || return
    for fuzz_start_preset in $fuzz_start_presets; do
        build_preset "$fuzz_start_preset" || return
    done
}

# Runs a libFuzzer target for $seconds on a corpus folder, inputs of at
# most 4 KiB, its statistics printed at the end; the script's arguments
# after SECONDS and CORPUS are more libFuzzer options.
fuzz_run() {  # fuzz_run TARGET FOLDER "$@"
    fuzz_run_target=$1
    fuzz_run_folder=$2
    shift 2
    shift $(($# > 2 ? 2 : $#))
    "$fuzz_run_target" -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 "$@" \
        "$fuzz_run_folder"
}
