#!/usr/bin/env bash
# Installs what is missing, checks the formatting of the C++ files, builds the whole suite with
# AddressSanitizer and UndefinedBehaviorSanitizer, and runs every test (OpenGL window tests under
# a virtual X server).
# Exits non-zero on any failure. No test is run twice, with one exception: a test that needs the
# display and failed because the X server refused its connection is run once more, and named.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/check-format.sh

build=build/asan
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSCAN_SANITIZE=ON -DSCAN_WERROR=ON >/dev/null
cmake --build "$build" -j "$(nproc)"

# intercept_tls_get_addr=0: the sanitizer runtime's record of the thread-local blocks of
# libraries loaded at run time (the OpenGL driver's) now and then holds a stale block when the
# program ends, and the leak check at exit crashes reading it ("Tracer caught signal 11", about
# 1 in 16 window tests drawing with OpenGL when eight run at once; 0 in 120 with this option).
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0
export LSAN_OPTIONS=suppressions=$PWD/scripts/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# One virtual X server for the whole run; only the OpenGL window tests (label gl) connect to it,
# the other window tests run on Qt's offscreen platform. -noreset: by default the server resets
# itself whenever its last client leaves, and a test connecting during that reset has its
# connection closed at once ("could not connect to display"). The tests come and go one process
# each, so under load that happened now and then.
xvfb=(xvfb-run -a -s "-screen 0 1920x1200x24 -maxclients 512 -noreset")
ctest=(ctest --test-dir "$build" --output-on-failure --timeout 600)

# ctest writes the numbers of the failed tests here, and leaves the file alone when none fail.
logs=$build/Testing/Temporary
rm -f "$logs/LastTestsFailed.log"
status=0
"${xvfb[@]}" "${ctest[@]}" -j "$(nproc)" || status=$?
[[ $status -eq 0 ]] && exit 0

# LastTest.log holds the output of every test ctest ran.
[[ -s $logs/LastTestsFailed.log ]] || exit "$status"
failed=$(cut -d: -f1 "$logs/LastTestsFailed.log" | sort -u)
# The xcb platform ends a program it cannot connect with a qFatal that starts with this text.
refused=$(awk '/^[0-9]+\/[0-9]+ Test: / { split($1, n, "/"); test = n[1] }
               /qt\.qpa\.xcb: could not connect to display/ { print test }' "$logs/LastTest.log" | sort -u)
display_tests=$("${ctest[@]}" -N -L '^gl$' | sed -nE 's/^ *Test +#([0-9]+):.*/\1/p' | sort -u)
retry=$(comm -12 <(echo "$failed") <(comm -12 <(echo "$refused") <(echo "$display_tests")))

# Any failure with another cause fails the run; ctest has printed its output above.
[[ "$retry" == "$failed" ]] || exit 1

echo "The X server refused these tests a connection; they run once more:"
grep -E "^($(paste -sd'|' <<<"$retry")):" "$logs/LastTestsFailed.log" | cut -d: -f2- | sed 's/^/    /'
"${xvfb[@]}" "${ctest[@]}" -I "0,0,0,$(paste -sd, <<<"$retry")"
