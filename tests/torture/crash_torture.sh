#!/usr/bin/env bash
# Kills the saver with SIGKILL at random moments of its saves, N times per
# kind of file, and checks that each time the file is whole: exactly the old
# or exactly the new version. Not part of the test run (it takes minutes).
#   tests/torture/crash_torture.sh [N] [KIND...]   (default 300; all kinds)
#   BUILD=build (the build folder holding tests/torture_writer)
set -uo pipefail
n=${1:-300}
shift || true
kinds=("$@")
[ ${#kinds[@]} -gt 0 ] || kinds=(report addendum library printdata)
repo=$(cd "$(dirname "$0")/../.." && pwd)
writer=$repo/${BUILD:-build}/tests/torture_writer
[ -x "$writer" ] || { echo "crash_torture.sh: $writer not built (ninja -C ${BUILD:-build} torture_writer)"; exit 2; }
status=0
for kind in "${kinds[@]}"; do
  root=$(mktemp -d)
  case $kind in
    report) file=$root/DATA/BIG.C73 ;;
    addendum) file=$root/DATA/BIG.C7A ;;
    library) file=$root/DOCS/A-1-4.C7D ;;
    printdata) file=$root/DATA/BIG.C7S ;;
    *) echo "unknown kind $kind"; exit 2 ;;
  esac
  if ! "$writer" "$kind" "$root" prepare; then echo "$kind: prepare failed"; exit 1; fi
  old=0 new=0 bad=0 temps=0
  for ((i = 0; i < n; i++)); do
    "$writer" "$kind" "$root" loop &
    pid=$!
    # 2 to 60 ms into the loop: start-up, a save, or the rename
    sleep "0.0$(printf '%02d' $((RANDOM % 59 + 2)))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    if cmp -s "$file" "$root/expect-0"; then old=$((old + 1))
    elif cmp -s "$file" "$root/expect-1"; then new=$((new + 1))
    else bad=$((bad + 1)); cp "$file" "$root/bad-$i" 2>/dev/null; fi
    ls "$(dirname "$file")" | grep -q '[$~#%^]$' && temps=$((temps + 1))
  done
  echo "$kind: $n kills: $old old, $new new, $bad damaged; a temporary file was left $temps times"
  [ "$bad" -eq 0 ] || { status=1; echo "  damaged copies in $root"; continue; }
  rm -rf "$root"
done
exit $status
