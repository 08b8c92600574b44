#!/usr/bin/env bash
# scanbench open --export onto a file its user made read-only (chmod 444), in a folder the user
# may write: the export is refused with the writer's box and the reason, the exit status says
# so, and the file stays as it was. Root may write any file, so as root the bench runs as the
# user "nobody" (through setpriv); without setpriv the test is skipped (exit 77).
set -uo pipefail
scanbench=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
as_user=()
if [[ $(id -u) -eq 0 ]]; then
    if ! command -v setpriv >/dev/null; then
        echo "no setpriv to run the bench as an ordinary user"
        exit 77
    fi
    as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chown 65534:65534 "$work"
fi
export XDG_STATE_HOME=$work/state
folder=$work/user
"${as_user[@]}" mkdir "$folder" || exit 1
"${as_user[@]}" "$scanbench" synth-rsd --frames 24 --rows 32 --out "$folder/scan.rsd" >/dev/null || exit 1
"${as_user[@]}" sh -c 'echo keep > "$1" && chmod 444 "$1"' sh "$folder/keep.stl"

"${as_user[@]}" "$scanbench" open "$folder/scan.rsd" --export "$folder/keep.stl" \
    >"$work/out" 2>"$work/err"
status=$?
cat "$work/err"
fail=0
if [[ $status -eq 0 ]]; then
    echo "FAIL: scanbench exited 0 although the target may not be written"
    fail=1
fi
for line in "STL File Export Failed" "Cannot write $folder/keep.stl: Permission denied."; do
    if ! grep -qxF "$line" "$work/err"; then
        echo "FAIL: the error output lacks \"$line\""
        fail=1
    fi
done
if [[ $(cat "$folder/keep.stl") != keep || $(stat -c %a "$folder/keep.stl") != 444 ]]; then
    echo "FAIL: keep.stl was changed"
    fail=1
fi
if [[ $(ls -A "$folder" | tr '\n' ' ') != "keep.stl scan.rsd " ]]; then
    echo "FAIL: the folder holds more than before: $(ls -A "$folder")"
    fail=1
fi
exit $fail
