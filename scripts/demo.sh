#!/usr/bin/env bash
# Sets up the demo installation in BUILD/demo (first run only; later runs keep
# the reports typed there) and starts the launcher in this terminal.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
src=$(cd "$(dirname "$0")/.." && pwd)
demo="$build/demo"
mkdir -p "$demo"
cp -rn "$src/data/demo/." "$demo/"
# Installation data that ships with the package (printer setup, print scripts).
for d in printers pak; do
  [ -d "$src/data/$d" ] && cp -rn "$src/data/$d/." "$demo/c/APPRAISE/PAK/"
done
find "$demo" -name .keep -delete
demo=$(cd "$demo" && pwd)
bin=$(cd "$build/bin" && pwd)
cd "$demo/c/APPRAISE"
DUNSK_CONFIG="$demo/dunsk.ini" exec "$bin/dunsk" "$@"
