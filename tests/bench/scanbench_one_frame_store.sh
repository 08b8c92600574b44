#!/usr/bin/env bash
# Two simulated scans on one data root: a frame store belongs to one session at a time.
# - While a first scan holds the store (held still with SIGSTOP once its first frame is stored),
#   a second scan refuses at Initialize, exits 1 with its box, and leaves the first's frames as
#   they were; the first then completes with every frame of its turn in place.
# - A scan killed in the middle leaves no hold behind: the next scan on its data root runs.
set -uo pipefail
scanbench=$1
work=$(mktemp -d)
first=0
cleanup() {
    [[ $first -gt 0 ]] && kill -KILL "$first" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Small frames; the settle time keeps a scan running long after its first frame is stored.
scan=("$scanbench" scan --simulated --fps 0 --width 160 --height 120)
fail=0

# Waits until the scan with pid $1 has stored its first frame in data root $2; false when it
# ended first or a minute passed (a bound only a broken start reaches).
first_frame_stored() {
    for _ in $(seq 6000); do
        [[ -e $2/frames/0 ]] && return 0
        kill -0 "$1" 2>/dev/null || return 1
        sleep 0.01
    done
    return 1
}

frames_of() {
    (cd "$1/frames" && ls | grep -E '^(0|[1-9][0-9]*)$' | sort -n | xargs -r md5sum)
}

root=$work/shared
mkdir -p "$root"
"${scan[@]}" --steps 400 --settle 20 --out "$root" >"$work/first.out" 2>"$work/first.err" &
first=$!
if ! first_frame_stored "$first" "$root"; then
    echo "FAIL: the first scan stored no frame"
    cat "$work/first.out" "$work/first.err"
    exit 1
fi
kill -STOP "$first"
before=$(frames_of "$root")

"${scan[@]}" --steps 200 --out "$root" >"$work/second.out" 2>"$work/second.err"
second_status=$?
cat "$work/second.out" "$work/second.err"
if [[ $second_status -ne 1 ]]; then
    echo "FAIL: the second scan exited $second_status while the first held the frame store"
    fail=1
fi
if ! grep -q "box: Initialization Failed. Frame Store in Use by a Scan Session of Another Scanner" \
    "$work/second.err"; then
    echo "FAIL: the second scan did not say that the frame store is in use"
    fail=1
fi
if [[ "$(frames_of "$root")" != "$before" ]]; then
    echo "FAIL: the second scan changed the first scan's frames"
    fail=1
fi

kill -CONT "$first"
wait "$first"
first_status=$?
first=0
cat "$work/first.out" "$work/first.err"
if [[ $first_status -ne 0 ]]; then
    echo "FAIL: the first scan exited $first_status"
    fail=1
fi
if ! grep -qx $'frames_captured\t400' "$work/first.out"; then
    echo "FAIL: the first scan did not capture its whole turn"
    fail=1
fi
stored=$(frames_of "$root" | wc -l)
if [[ $stored -ne 400 ]]; then
    echo "FAIL: the store holds $stored frames, not the first scan's 400"
    fail=1
fi

# A scan killed while it holds the store: the kernel drops its hold with it.
root=$work/killed
mkdir -p "$root"
"${scan[@]}" --steps 400 --settle 20 --out "$root" >/dev/null 2>&1 &
first=$!
if first_frame_stored "$first" "$root"; then
    kill -KILL "$first"
    wait "$first" 2>/dev/null
    first=0
    if ! "${scan[@]}" --steps 200 --out "$root" >"$work/after.out" 2>"$work/after.err"; then
        cat "$work/after.out" "$work/after.err"
        echo "FAIL: a scan after a killed one could not take the frame store"
        fail=1
    fi
else
    echo "FAIL: the scan to be killed stored no frame"
    fail=1
fi
exit $fail
