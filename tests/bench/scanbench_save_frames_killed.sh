#!/usr/bin/env bash
# scanbench save-frames (the scanner's Save Scan Frames) killed with SIGKILL in the middle of its
# copy: the chosen folder holds nothing but whole frames, and a user's file named like a
# temporary stays. A run with few descriptors to spare closes most of its copies under recorded
# temporary names; what it left goes at the next start (here: the next save-frames), which
# removes nothing else.
set -uo pipefail
scanbench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The journal of unfinished writes lies under the home folder.
export HOME=$work/home
unset XDG_STATE_HOME
mkdir -p "$HOME"
if ! "$scanbench" make-frames --frames 300 --out "$work/store" >/dev/null; then
    echo "FAIL: cannot make the frames"
    exit 1
fi
fail=0
lookalike=7.jpg.tmp-a1B2c3

# Starts a save into $1 with at most $2 open descriptors, and kills it once the folder shows
# what `ready` tests for.
kill_save() {
    local out=$1 limit=$2 ready=$3
    mkdir -p "$out"
    echo "the user's" >"$out/$lookalike"
    (
        ulimit -n "$limit"
        exec "$scanbench" save-frames "$work/store" --out "$out" >/dev/null 2>&1
    ) &
    local pid=$!
    local caught=0
    while kill -0 "$pid" 2>/dev/null; do
        if $ready "$pid" "$out"; then
            kill -9 "$pid"
            caught=1
            break
        fi
    done
    wait "$pid" 2>/dev/null
    if [[ $caught -eq 0 ]]; then
        echo "FAIL: the save into $out ended before it could be killed"
        fail=1
    fi
}

# The save has a file open in the folder.
writing() {
    find "/proc/$1/fd" -lname "$2/*" 2>/dev/null | grep -q .
}

# The save has closed a copy under a temporary name.
named() {
    [[ $(find "$2" -name '*.tmp-*' ! -name "$lookalike" | head -1) ]]
}

# Everything in $1 is a whole frame, or the user's file.
only_whole_frames() {
    local out=$1 name
    for file in "$out"/*; do
        name=$(basename "$file")
        if [[ $name == "$lookalike" ]]; then
            [[ $(cat "$file") == "the user's" ]] || { echo "FAIL: $file was changed"; fail=1; }
        elif [[ $name =~ ^([0-9]+)\.jpg$ ]]; then
            cmp -s "$file" "$work/store/${BASH_REMATCH[1]}" || { echo "FAIL: $file is not whole"; fail=1; }
        else
            echo "FAIL: the killed save left $file"
            fail=1
        fi
    done
}

# Enough descriptors for every copy: none has a name before it takes its frame's.
kill_save "$work/plenty" 1024 writing
only_whole_frames "$work/plenty"

# Few descriptors: the copies beyond them have recorded names, which the next start removes.
kill_save "$work/few" 48 named
if [[ -z $(find "$work/few" -name '*.tmp-*' ! -name "$lookalike") ]]; then
    echo "FAIL: no copy of the save short of descriptors had a temporary name"
    fail=1
fi
if ! "$scanbench" save-frames "$work/store" --out "$work/next" >/dev/null; then
    echo "FAIL: the next save failed"
    fail=1
fi
only_whole_frames "$work/few"
only_whole_frames "$work/next"
[[ $(find "$work/next" -name '*.jpg' | wc -l) -eq 300 ]] || { echo "FAIL: the next save is not whole"; fail=1; }
[[ $fail -eq 0 ]] && echo "the killed saves left only whole frames and the user's file"
exit $fail
