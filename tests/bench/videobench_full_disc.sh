#!/usr/bin/env bash
# videobench record onto a disk that fills up during the clip: the run must fail and say why,
# not report the short clip as a whole recording. Needs the privilege to mount a small tmpfs;
# without it the test is skipped (exit 77).
set -uo pipefail
videobench=$1
work=$(mktemp -d)
disc=$work/disc
mkdir -p "$disc"
if ! mount -t tmpfs -o size=2m tmpfs "$disc" 2>/dev/null; then
    echo "no privilege to mount a small file system"
    rm -rf "$work"
    exit 77
fi
"$videobench" record --width 640 --height 480 --fps 30 --seconds 6 --out "$disc/clip.avi" \
    >"$work/out" 2>"$work/err"
status=$?
umount -l "$disc"
cat "$work/out" "$work/err"
fail=0
if [[ $status -eq 0 ]]; then
    echo "FAIL: videobench record exited 0 although the disk filled up"
    fail=1
fi
if ! grep -q "no space left on the disk of $disc/clip.avi" "$work/err"; then
    echo "FAIL: the error output does not name the full disk and the clip"
    fail=1
fi
rm -rf "$work"
exit $fail
