#!/bin/bash
# cubelune-sim --replay with a file that is not a replay: exit status 2, the file named with what is wrong, and no
# usage lines (the arguments were right). A wrong argument still gets the usage.
set -u
SIM=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'not a replay at all' > "$work/bad.clrp"
"$SIM" --replay "$work/bad.clrp" > "$work/out.txt" 2> "$work/err.txt"
rc=$?
[ "$rc" = 2 ] || { echo "FAIL: exit status $rc for a bad replay file"; cat "$work/err.txt"; exit 1; }
grep -q "cannot play the replay \"$work/bad.clrp\": " "$work/err.txt" ||
  { echo "FAIL: the file is not named: $(cat "$work/err.txt")"; exit 1; }
if grep -q "usage" "$work/err.txt"; then echo "FAIL: usage lines after a file error: $(cat "$work/err.txt")"; exit 1; fi
"$SIM" --replay > /dev/null 2> "$work/err2.txt"
rc=$?
[ "$rc" = 2 ] && grep -q "usage" "$work/err2.txt" ||
  { echo "FAIL: a missing argument gave $rc without the usage: $(cat "$work/err2.txt")"; exit 1; }
echo "PASS: a bad replay file is named without the usage lines"
