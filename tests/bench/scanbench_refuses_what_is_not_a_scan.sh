#!/usr/bin/env bash
# scanbench's two raw scan roads (the builder's open, the scanner's preview) read through the
# programs' own readers. Neither hangs on a named pipe, reads /dev/zero or a file larger than its
# header allows: each is refused with the reason and exit status 2. And both roads treat a Ctrl-Z
# inside the data and a centre column beyond the frame alike: they said different things.
# Argument: the scanbench program.
set -uo pipefail
scanbench=$1
# A road that reads /dev/zero or the 2 GiB file into memory must fail here, not fill the machine:
# allocations are capped (through the sanitizer's allocator in a sanitizer build, whose shadow
# memory no address-space limit allows).
if ldd "$scanbench" 2>/dev/null | grep -q libasan; then
    export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=1024:allocator_may_return_null=1"
else
    ulimit -v $((4 << 20))
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$scanbench" synth-rsd --frames 24 --rows 32 --out "$work/whole.rsd" >/dev/null || exit 1
header=$(head -n 1 "$work/whole.rsd" | tr -d '\r')
declared=$(cut -d ' ' -f 8 <<<"$header")
lines=$(($(wc -l <"$work/whole.rsd") - 1))

mkfifo "$work/pipe.rsd" "$work/pipe.kmf"
ln -s /dev/zero "$work/zero.rsd"
# The whole scan, then zeros up to 2 GiB: the file system keeps the hole, so no disc is used.
cp "$work/whole.rsd" "$work/giant.rsd"
truncate -s 2G "$work/giant.rsd"
# A Ctrl-Z after the first half of the data lines.
kept=$((lines / 2))
{ head -n $((kept + 1)) "$work/whole.rsd"; printf '\032'; tail -n +$((kept + 2)) "$work/whole.rsd"; } \
    >"$work/ctrlz.rsd"
sed '1s/^\(2 [0-9]* [0-9]* 0 [0-9]*\) [0-9]* /\1 999999 /' "$work/whole.rsd" >"$work/centre.rsd"

fail=0
# run ROAD FILE WORDS: the road must exit with 2 and say WORDS on stderr.
run() {
    local road=$1 file=$2 words=$3
    # A road that waits on the pipe would never end; the limit ends it, and the case fails.
    timeout 120 "$scanbench" "$road" "$file" >/dev/null 2>"$work/err"
    local status=$?
    if [[ $status -ne 2 ]]; then
        echo "FAIL: scanbench $road ${file##*/} exited with $status, not 2: $(cat "$work/err")"
        fail=1
    elif ! grep -qF -- "$words" "$work/err"; then
        echo "FAIL: scanbench $road ${file##*/} did not say \"$words\": $(cat "$work/err")"
        fail=1
    fi
}

for road in open preview; do
    run "$road" "$work/pipe.rsd" "$work/pipe.rsd: it is a named pipe (FIFO), not a regular file."
    run "$road" "$work/zero.rsd" "$work/zero.rsd: it is a character device, not a regular file."
    run "$road" "$work/giant.rsd" "bytes a raw scan with its header can hold."
    run "$road" "$work/ctrlz.rsd" "Scan File Incomplete: $kept of $declared Points Read"
    run "$road" "$work/centre.rsd" "gives CenterMark 999999; it must lie between 0 and 32."
done
run open "$work/pipe.kmf" "$work/pipe.kmf: it is a named pipe (FIFO), not a regular file."
exit $fail
