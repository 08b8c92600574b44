#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer, UBSan) in build/fuzz
# and runs one target, or all of them one after another, for SECONDS each (default 600).
#
#   scripts/fuzz.sh                     every target, 10 minutes each
#   scripts/fuzz.sh rawscan_builder 60  one target for a minute
#   scripts/fuzz.sh list                the targets' names
#
# New inputs collect in build/fuzz/corpus/<target> (the stored seeds in fuzz/corpus/<target> are
# only read); a crash, leak or timeout is written to build/fuzz/findings/<target>/ and ends the
# target's run. Copy such an input into fuzz/corpus/<target>/ with a name that says what it found,
# fix the fault, and the suite's replay test keeps it fixed. The log of each run is
# build/fuzz/logs/<target>.log; its last lines give executions and coverage.
set -euo pipefail
cd "$(dirname "$0")/.."

target=${1:-all}
seconds=${2:-600}
build=build/fuzz

if [[ $target == list ]]; then
    ls fuzz/corpus
    exit 0
fi

# FUZZ_NO_BUILD=1 skips the build, for several runs started at once from one build.
if [[ -z ${FUZZ_NO_BUILD:-} ]]; then
    if [[ ! -f $build/build.ninja ]]; then
        CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
            -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DSCAN_FUZZ=ON -DSCAN_BUILD_TESTS=OFF >/dev/null
    fi
    cmake --build "$build" -j "${FUZZ_BUILD_JOBS:-3}" --target fuzz_all
fi

if [[ $target == all ]]; then
    targets=$(ls fuzz/corpus)
else
    [[ -d fuzz/corpus/$target ]] || { echo "no fuzz target $target (see: $0 list)" >&2; exit 2; }
    targets=$target
fi

# A full scan's grids take about two gigabytes at the header limits, so the memory limit leaves
# room for them; one allocation beyond two gigabytes is still a finding.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
for t in $targets; do
    mkdir -p "$build/corpus/$t" "$build/findings/$t" "$build/logs"
    echo "== $t: $seconds s"
    if ! "$build/bin/fuzz_$t" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
        -malloc_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$t/" \
        "$build/corpus/$t" "fuzz/corpus/$t" >"$build/logs/$t.log" 2>&1; then
        status=1
        echo "   FINDING: see $build/logs/$t.log and $build/findings/$t/"
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$build/logs/$t.log" | sed 's/^/   /' || true
done
exit $status
