#!/usr/bin/env bash
# Every bench refuses a number it cannot read, an unknown option and a missing value with a
# message and exit status 2, before it starts measuring (or opening a window).
# Arguments: the builderbench, previewbench, viewerbench, videobench and scanbench programs.
set -uo pipefail
builderbench=$1 previewbench=$2 viewerbench=$3 videobench=$4 scanbench=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
touch "$work/scan.rsd"
scan=$work/scan.rsd

# Each case: the words the message must hold, then the command line.
cases=(
    "--mode|$builderbench open $scan --mode abc"
    "--mode|$builderbench rotate $scan --mode 7"
    "--mode|$builderbench idle $scan --mode"
    "--frames|$builderbench open $scan --frames 3"
    "usage|$builderbench spin $scan"
    "usage|$builderbench open"
    "FRAMES|$previewbench $scan abc"
    "FRAMES|$previewbench $scan 12x"
    "usage|$previewbench idle"
    "--frames|$viewerbench --frames abc"
    "--bogus|$viewerbench --bogus 1"
    "usage|$viewerbench stray"
    "--frames|$videobench live --frames abc"
    "--steps|$scanbench scan --simulated --steps abc --out $work/scan"
)
fail=0
for c in "${cases[@]}"; do
    words=${c%%|*}
    read -r -a command <<<"${c#*|}"
    # A bench that took the bad word would start measuring; the limit ends it.
    timeout 60 "${command[@]}" >"$work/out" 2>"$work/err"
    status=$?
    if [[ $status -ne 2 ]]; then
        echo "FAIL: ${command[*]##*/} exited with $status, not 2"
        fail=1
    elif ! grep -qF -- "$words" "$work/err"; then
        echo "FAIL: ${command[*]##*/} said: $(cat "$work/err")"
        fail=1
    fi
done
exit $fail
