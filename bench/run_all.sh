#!/usr/bin/env bash
# `make bench`: every benchmark, one table. Each row: the area, what is
# measured, our figure, the peer's figure (the ncurses program, compress
# -b12, gzip -1; '-' where there is none) and ours/peer. Latencies in ms,
# throughputs in MB/s or reports/s, sizes in bytes. Notes (missing peer
# tools, the file format's note) come after the table.
# Not part of `make test`: these are measurements, not checks.
#   bench/run_all.sh            BUILD (default build), BENCH_DIR (scratch)
set -uo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
export BUILD=$(cd "${BUILD:-$repo/build}" && pwd)
export BENCH_DIR=${BENCH_DIR:-${TMPDIR:-/tmp}/appraise-bench}
mkdir -p "$BENCH_DIR"
rows=$BENCH_DIR/rows.txt
notes=$BENCH_DIR/notes.txt
: >"$rows"; : >"$notes"

"$repo/bench/terminal/run.sh" >>"$rows" 2>>"$notes" || echo "terminal bench failed" >>"$notes"
if [ -x "$BUILD/bin/print_bench" ]; then
  "$BUILD/bin/print_bench" 5 >>"$rows" 2>>"$notes" || echo "print bench failed" >>"$notes"
else
  echo "print bench: not built (it needs GoogleTest's headers for the test helpers)" >>"$notes"
fi
"$repo/bench/storage/run.sh" >>"$rows" 2>>"$notes" || echo "storage bench failed" >>"$notes"

{
  echo "AREA MEASURE OURS PEER OURS/PEER"
  cat "$rows"
} | column -t
echo
sort -u "$notes"
