#!/usr/bin/env bash
# Sets up the demo installation in $DEMO_DIR, else BUILD/demo (first run only;
# later runs keep the reports typed there) and starts the launcher in this
# terminal. `make run` names a folder outside the build (see the README).
#
# On the first run the sample report DATA\SAMPLE.C73 is typed in by the real
# form program, run headless with the key script data/demo/sample_keys.txt.
# The help file FORM.HLP is installation data and is refreshed on every run.
set -eu
build=${1:-build}
[ $# -gt 0 ] && shift
src=$(cd "$(dirname "$0")/.." && pwd)
demo="${DEMO_DIR:-$build/demo}"
first_run=0
[ -e "$demo/dunsk.ini" ] || first_run=1
mkdir -p "$demo"
cp -rn "$src/data/demo/." "$demo/"
# Installation data that ships with the package (printer setup, print scripts).
for d in printers pak; do
  [ -d "$src/data/$d" ] && cp -rn "$src/data/$d/." "$demo/c/APPRAISE/PAK/"
done
find "$demo" -name .keep -delete
rm -f "$demo/sample_keys.txt"
demo=$(cd "$demo" && pwd)
bin=$(cd "$build/bin" && pwd)
appraise="$demo/c/APPRAISE"

# The release file names the package version in the menus.
[ -f "$build/C73_MAP.FMI" ] && cp -f "$build/C73_MAP.FMI" "$appraise/C73_MAP.FMI"

# The form program opens FORM.HLP in its current directory, C:\APPRAISE.
if [ -f "$build/FORM.HLP" ]; then
  cp -f "$build/FORM.HLP" "$appraise/FORM.HLP"
elif [ -x "$bin/mkhelp" ]; then
  "$bin/mkhelp" "$src/data/help/form_help.txt" "$appraise/FORM.HLP" >/dev/null
else
  echo "demo: no help file (mkhelp is not built); Alt-H will only beep" >&2
fi

make_sample() {
  local log="$demo/sample-run.txt"
  (cd "$appraise" &&
    DUNSK_CONFIG="$demo/dunsk.ini" DUNSK_KEYS="$src/data/demo/sample_keys.txt" DUNSK_SCREEN="$log" \
      "$bin/dunsk" SAMPLE.C73 >/dev/null 2>&1) || true
  if [ -f "$appraise/DATA/SAMPLE.C73" ]; then
    rm -f "$log"
  else
    echo "demo: the sample report could not be typed in (screens in $log)" >&2
  fi
}
if [ "$first_run" = 1 ] && [ ! -e "$appraise/DATA/SAMPLE.C73" ]; then
  make_sample
fi

cd "$appraise"
DUNSK_CONFIG="$demo/dunsk.ini" exec "$bin/dunsk" "$@"
