#!/usr/bin/env bash
# scanbench, like the programs, records the temporary names of its writes in the journal folder
# under the home folder. A journal folder that others may write to is not used: the write goes
# on, and the start says once, on stderr, that it goes unrecorded and why. A private folder says
# nothing.
set -uo pipefail
scanbench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME=$work/home
unset XDG_STATE_HOME
journal=$HOME/.local/state/pelmora/unfinished
mkdir -p "$journal"
fail=0
notice="Unfinished Saves Are Not Recorded: $journal is open to other users."

# Writes a small scan as $1, with the journal folder's mode $2; what stderr held is in $work/err.
write_scan() {
    chmod "$2" "$journal"
    if ! "$scanbench" synth-rsd --frames 8 --rows 32 --out "$work/$1" >/dev/null 2>"$work/err"; then
        echo "FAIL: the write with the journal folder at mode $2 failed: $(cat "$work/err")"
        fail=1
    fi
    [[ -s $work/$1 ]] || { echo "FAIL: $1 was not written"; fail=1; }
}

write_scan open.rsd 0777
if [[ $(grep -cxF "$notice" "$work/err") -ne 1 ]]; then
    echo "FAIL: an open journal folder was not told once; stderr held: $(cat "$work/err")"
    fail=1
fi
write_scan private.rsd 0700
if grep -qF "Unfinished Saves" "$work/err"; then
    echo "FAIL: a private journal folder was told as unusable: $(cat "$work/err")"
    fail=1
fi
[[ $fail -eq 0 ]] && echo "an unusable journal folder is told once, a usable one not at all"
exit $fail
