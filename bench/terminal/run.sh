#!/usr/bin/env bash
# The form program as a user meets it: the launcher starts it on the demo's
# sample report in an 80 x 25 pseudo-terminal, beside an ncurses program
# (curses_peer) that paints the same first page and answers the same keys.
# The typed characters go to the borrower's name (two Downs from the
# first field), each followed by a Backspace.
# Prints rows "terminal MEASURE OURS PEER RATIO" (ratio ours/peer) for the
# combined table of bench/run_all.sh; notes go to standard error.
#   bench/terminal/run.sh [ROUNDS] [SAMPLES]
# BUILD names the build folder (default build); BENCH_DIR the scratch folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${BUILD:-$repo/build}" && pwd)
rounds=${1:-11}
samples=${2:-60}
scratch=${BENCH_DIR:-${TMPDIR:-/tmp}/appraise-bench}/terminal
bin=$build/bin
for p in dunsk edform pty_bench curses_peer mkhelp; do
  [ -x "$bin/$p" ] || ninja -C "$build" "$p" >/dev/null
done

# A demo installation of its own, with the sample report typed in.
rm -rf "$scratch"
mkdir -p "$scratch/demo"
demo=$scratch/demo
cp -r "$repo/data/demo/." "$demo/"
for d in printers pak; do cp -r "$repo/data/$d/." "$demo/c/APPRAISE/PAK/"; done
find "$demo" -name .keep -delete
appraise=$demo/c/APPRAISE
"$bin/mkhelp" "$repo/data/help/form_help.txt" "$appraise/FORM.HLP" >/dev/null
(cd "$appraise" && DUNSK_CONFIG="$demo/dunsk.ini" DUNSK_KEYS="$repo/data/demo/sample_keys.txt" \
   DUNSK_SCREEN=/dev/null "$bin/dunsk" SAMPLE.C73 >/dev/null 2>&1) || true
[ -f "$appraise/DATA/SAMPLE.C73" ] || { echo "terminal bench: the sample report was not made" >&2; exit 1; }

# The pages the peer paints: the form program's own first page and the next.
printf '<dump><PgDn><dump>' >"$scratch/keys.txt"
(cd "$appraise" && DUNSK_CONFIG="$demo/dunsk.ini" DUNSK_KEYS="$scratch/keys.txt" \
   DUNSK_SCREEN="$scratch/pages.txt" "$bin/dunsk" SAMPLE.C73 >/dev/null 2>&1) || true

export TERM=xterm-256color
unset DUNSK_KEYS DUNSK_SCREEN
both=$(cd "$appraise" && DUNSK_CONFIG="$demo/dunsk.ini" "$bin/pty_bench" "$rounds" "$samples" 2 -- \
         "$bin/dunsk" SAMPLE.C73 --- "$bin/curses_peer" "$scratch/pages.txt")
command -v strace >/dev/null 2>&1 || echo "terminal bench: strace is missing, idle system calls not counted" >&2

# ours/peer rows: median ms, p99 ms and bytes of each measure.
echo "$both" | awk '
  function ratio(a, b) { return (b > 0) ? sprintf("%.2f", a / b) : "-" }
  $1 == "ours" { o[$2] = $0 } $1 == "peer" { p[$2] = $0 }
  END {
    n = split("first_frame typed_char down pgdn", m, " ")
    for (i = 1; i <= n; ++i) {
      split(o[m[i]], a, " "); split(p[m[i]], b, " ")
      printf "terminal %s_median_ms %s %s %s\n", m[i], a[3], b[3], ratio(a[3], b[3])
      printf "terminal %s_p99_ms %s %s %s\n", m[i], a[4], b[4], ratio(a[4], b[4])
      printf "terminal %s_bytes %s %s %s\n", m[i], a[5], b[5], ratio(a[5], b[5])
    }
    split(o["idle_syscalls_2s"], a, " "); split(p["idle_syscalls_2s"], b, " ")
    printf "terminal idle_syscalls_2s %s %s -\n", a[3], b[3]
  }'
