#!/usr/bin/env bash
# Packs and unpacks 16 MB of text, binary records and run-heavy records
# through the container and the bare LZW coder, and through compress -b12 /
# compress -d (Debian's ncompress) on the same files in the same run; prints
# each throughput (best of ROUNDS), the ratio ours/theirs, and with valgrind
# the instructions per byte of each (callgrind).
#   bench/storage/run.sh [--no-instructions] [ROUNDS]
# BUILD names the build folder (default build); BENCH_DIR the scratch folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$repo/build}
instructions=1
if [ "${1:-}" = "--no-instructions" ]; then instructions=0; shift; fi
rounds=${1:-5}
scratch=${BENCH_DIR:-$( [ -d /dev/shm ] && echo /dev/shm || echo "${TMPDIR:-/tmp}")/appraise-bench-storage}
mkdir -p "$scratch"

if [ ! -x "$build/bin/bench_storage" ] || [ ! -x "$build/bin/cftool" ]; then
  [ -f "$build/build.ninja" ] || cmake -S "$repo" -B "$build" -G Ninja -DAPPRAISE_WERROR=ON >/dev/null
  ninja -C "$build" bench_storage cftool >/dev/null
fi
if ! command -v compress >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ]; then
    apt-get install -y -qq ncompress >/dev/null 2>&1 ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq ncompress >/dev/null; }
  else
    echo "compress is missing; install it with: sudo apt-get install ncompress" >&2
  fi
fi

now() { date +%s%N; }
# Best wall time in seconds of ROUNDS runs of a command.
best() {
  local b=0 t0 t1 d
  for _ in $(seq "$rounds"); do
    t0=$(now); "$@"; t1=$(now); d=$((t1 - t0))
    if [ "$b" = 0 ] || [ "$d" -lt "$b" ]; then b=$d; fi
  done
  awk -v ns="$b" 'BEGIN { printf "%.6f", ns / 1e9 }'
}
mbps() { awk -v bytes="$1" -v s="$2" 'BEGIN { printf "%.1f", bytes / 1e6 / s }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else printf "-" }'; }

echo "== ours (best of $rounds, file to file, in $scratch)"
ours=$("$build/bin/bench_storage" "$scratch" "$rounds")
echo "$ours"

have_compress=0
command -v compress >/dev/null 2>&1 && have_compress=1
zpack() { compress -b12 -c "$1" >"$2"; }
zunpack() { compress -d -c "$1" >"$2"; }

echo
echo "== compress -b12 / compress -d, and ours/theirs"
printf "%-7s %-7s %10s %10s %10s %8s %8s\n" input dir container lzw compress cf/them lzw/them
for input in text binary runs; do
  in=$scratch/$input.dat
  bytes=$(stat -c %s "$in")
  zp=0; zu=0
  if [ "$have_compress" = 1 ]; then
    zp=$(mbps "$bytes" "$(best zpack "$in" "$scratch/$input.Z")")
    zu=$(mbps "$bytes" "$(best zunpack "$scratch/$input.Z" "$scratch/$input.Z.back")")
    cmp -s "$in" "$scratch/$input.Z.back" || echo "compress round trip differs on $input" >&2
  fi
  for dir in pack unpack; do
    cf=$(echo "$ours" | awk -v i="$input" -v d="$dir" '$1 == i && $2 == "container" { for (k = 3; k <= NF; k++) if ($k == d) print $(k + 1) }')
    lz=$(echo "$ours" | awk -v i="$input" -v d="$dir" '$1 == i && $2 == "lzw" { for (k = 3; k <= NF; k++) if ($k == d) print $(k + 1) }')
    them=$([ "$dir" = pack ] && echo "$zp" || echo "$zu")
    printf "%-7s %-7s %10s %10s %10s %8s %8s\n" "$input" "$dir" "$cf" "$lz" "$them" "$(ratio "$cf" "$them")" "$(ratio "$lz" "$them")"
  done
done
echo "(MB/s; sizes: ours $(stat -c %s "$scratch/text.lzw") bytes, compress $( [ -f "$scratch/text.Z" ] && stat -c %s "$scratch/text.Z" || echo -) bytes for the text)"

if [ "$instructions" = 1 ] && command -v valgrind >/dev/null 2>&1; then
  echo
  echo "== instructions per byte of input (valgrind --tool=callgrind, whole process)"
  per_byte() {
    local file=$1; shift
    local out
    out=$(valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/Collected/ { print $4 }')
    awk -v n="$out" -v b="$(stat -c %s "$file")" 'BEGIN { printf "%.1f", n / b }'
  }
  cftool=$build/bin/cftool
  for input in text binary runs; do
    in=$scratch/$input.dat
    "$cftool" lzw "$in" "$scratch/$input.lzw"
    "$cftool" pack "$in" "$scratch/$input.cfp"
    line="$input: lzw pack $(per_byte "$in" "$cftool" lzw "$in" "$scratch/$input.i.lzw")"
    line+="  unpack $(per_byte "$in" "$cftool" unlzw "$scratch/$input.lzw" "$scratch/$input.i.back")"
    line+="  | container pack $(per_byte "$in" "$cftool" pack "$in" "$scratch/$input.i.cfp")"
    line+="  unpack $(per_byte "$in" "$cftool" unpack "$scratch/$input.cfp" "$scratch/$input.i.back")"
    if [ "$have_compress" = 1 ]; then
      line+="  | compress -b12 $(per_byte "$in" compress -b12 -c "$in")"
      line+="  -d $(per_byte "$in" compress -d -c "$scratch/$input.Z")"
    fi
    echo "$line"
  done
  rm -f "$scratch"/*.i.*
fi
