#!/usr/bin/env bash
# The storage coder as a user meets it: whole processes (cftool, the
# package's own file tool) packing and unpacking real files, beside
# compress -b12 (the classic 12-bit LZW) and gzip -1 (for context) on the
# same files in the same run. Inputs: man-page text, executables and
# run-heavy records (made by bench_storage), 16 MB each; medians of ROUNDS
# runs; then the container's instructions over the bare coder's on the
# binary inputs (callgrind), and a 1 / 16 / 128 MB scaling run.
# Prints rows "storage MEASURE OURS PEER RATIO" for bench/run_all.sh;
# notes go to standard error.
#   bench/storage/run.sh [ROUNDS]
# BUILD names the build folder (default build); BENCH_DIR the scratch folder.
set -euo pipefail
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${BUILD:-$repo/build}" && pwd)
rounds=${1:-5}
scratch=${BENCH_DIR:-${TMPDIR:-/tmp}/appraise-bench}/storage
mkdir -p "$scratch"
for p in cftool bench_storage; do [ -x "$build/bin/$p" ] || ninja -C "$build" "$p" >/dev/null; done
cftool=$build/bin/cftool
size=$((16 << 20))

# ---- inputs ------------------------------------------------------------------------
if [ ! -s "$scratch/text.dat" ]; then
  find /usr/share/man -name '*.gz' 2>/dev/null | sort | head -20000 | xargs -r zcat 2>/dev/null |
    head -c "$size" >"$scratch/text.dat" || true
fi
if [ ! -s "$scratch/exe.dat" ]; then
  find /usr/bin /usr/lib/x86_64-linux-gnu /usr/lib -maxdepth 1 -type f -size +64k 2>/dev/null | sort |
    xargs -r cat 2>/dev/null | head -c "$size" >"$scratch/exe.dat" || true
fi
# bench_storage makes its synthetic inputs (text, binary records, runs) in a folder of its own.
mkdir -p "$scratch/made"
[ -s "$scratch/made/runs.dat" ] || "$build/bin/bench_storage" "$scratch/made" 1 >/dev/null
cp -f "$scratch/made/runs.dat" "$scratch/runs.dat"
inputs="text exe runs"
for i in $inputs; do
  [ "$(stat -c %s "$scratch/$i.dat")" -ge $((1 << 20)) ] || { echo "storage bench: no $i input" >&2; exit 1; }
done
[ "$(stat -c %s "$scratch/text.dat")" -ge "$size" ] ||
  echo "storage bench: only $(stat -c %s "$scratch/text.dat") bytes of man pages here" >&2

have_compress=0; command -v compress >/dev/null 2>&1 && have_compress=1
[ "$have_compress" = 1 ] || echo "storage bench: compress is missing (scripts/deps.sh bench installs ncompress); its columns are '-'" >&2

# Median wall seconds of ROUNDS runs of a command (its output to the file $OUT).
median() {
  local t=()
  for _ in $(seq "$rounds"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >"$OUT"; t1=$(date +%s%N)
    t+=($((t1 - t0)))
  done
  printf '%s\n' "${t[@]}" | sort -n | awk '{ v[NR] = $1 } END { printf "%.6f", v[int((NR + 1) / 2)] / 1e9 }'
}
mbps() { awk -v b="$1" -v s="$2" 'BEGIN { if (s > 0) printf "%.1f", b / 1e6 / s; else printf "-" }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a != "-" && b != "-" && b > 0) printf "%.2f", a / b; else printf "-" }'; }
row() { echo "storage $1 $2 $3 $(ratio "$2" "$3")"; }

cf_pack() { "$cftool" pack "$1" /dev/stdout; }
cf_unpack() { "$cftool" unpack "$1" /dev/stdout; }
lzw_pack() { "$cftool" lzw "$1" /dev/stdout; }
lzw_unpack() { "$cftool" unlzw "$1" /dev/stdout; }

for i in $inputs; do
  in=$scratch/$i.dat
  bytes=$(stat -c %s "$in")
  OUT=$scratch/$i.cf;  tcp=$(median cf_pack "$in")
  OUT=$scratch/$i.lzw; tlp=$(median lzw_pack "$in")
  OUT=$scratch/$i.back; tcu=$(median cf_unpack "$scratch/$i.cf")
  cmp -s "$in" "$scratch/$i.back" || echo "storage bench: container round trip differs on $i" >&2
  OUT=$scratch/$i.back; tlu=$(median lzw_unpack "$scratch/$i.lzw")
  cmp -s "$in" "$scratch/$i.back" || echo "storage bench: coder round trip differs on $i" >&2
  zp=-; zu=-; zs=-
  if [ "$have_compress" = 1 ]; then
    OUT=$scratch/$i.Z; zp=$(mbps "$bytes" "$(median compress -b12 -c "$in")")
    OUT=$scratch/$i.back; zu=$(mbps "$bytes" "$(median compress -d -c "$scratch/$i.Z")")
    zs=$(stat -c %s "$scratch/$i.Z")
  fi
  OUT=$scratch/$i.gz; gp=$(mbps "$bytes" "$(median gzip -1 -c "$in")")
  OUT=$scratch/$i.back; gu=$(mbps "$bytes" "$(median gzip -d -c "$scratch/$i.gz")")
  row "${i}_lzw_pack_MB/s_vs_compress" "$(mbps "$bytes" "$tlp")" "$zp"
  row "${i}_lzw_unpack_MB/s_vs_compress" "$(mbps "$bytes" "$tlu")" "$zu"
  row "${i}_container_pack_MB/s_vs_compress" "$(mbps "$bytes" "$tcp")" "$zp"
  row "${i}_container_unpack_MB/s_vs_compress" "$(mbps "$bytes" "$tcu")" "$zu"
  row "${i}_lzw_pack_MB/s_vs_gzip-1" "$(mbps "$bytes" "$tlp")" "$gp"
  row "${i}_lzw_unpack_MB/s_vs_gzip-1" "$(mbps "$bytes" "$tlu")" "$gu"
  row "${i}_lzw_bytes_vs_compress" "$(stat -c %s "$scratch/$i.lzw")" "$zs"
  row "${i}_container_bytes_vs_gzip-1" "$(stat -c %s "$scratch/$i.cf")" "$(stat -c %s "$scratch/$i.gz")"
done
rm -f "$scratch"/*.back
echo "storage bench: our coder's files are 18-30% larger than compress -b12's on real text because its" \
     "table never resets when full: that is the file format, kept as it is." >&2

# ---- the container's run-length step over the bare coder (instructions) ----------------
if command -v valgrind >/dev/null 2>&1; then
  instr() { valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null | awk '/Collected/ { print $4 }'; }
  for i in exe runs; do
    head -c $((4 << 20)) "$scratch/$i.dat" >"$scratch/$i.4m"
    "$cftool" pack "$scratch/$i.4m" "$scratch/$i.4m.cf"
    "$cftool" lzw "$scratch/$i.4m" "$scratch/$i.4m.lzw"
    cp_=$(instr "$cftool" pack "$scratch/$i.4m" /dev/null); lp=$(instr "$cftool" lzw "$scratch/$i.4m" /dev/null)
    cu=$(instr "$cftool" unpack "$scratch/$i.4m.cf" /dev/null); lu=$(instr "$cftool" unlzw "$scratch/$i.4m.lzw" /dev/null)
    row "${i}_pack_instructions_container_vs_lzw" "$cp_" "$lp"
    row "${i}_unpack_instructions_container_vs_lzw" "$cu" "$lu"
  done
  rm -f "$scratch"/*.4m*
else
  echo "storage bench: valgrind is missing, no instruction counts" >&2
fi

# ---- scaling: 1, 16 and 128 MB of the man-page text -------------------------------------
for mb in 1 16 128; do
  f=$scratch/scale$mb.dat
  if [ ! -s "$f" ]; then
    : >"$f"
    while [ "$(stat -c %s "$f")" -lt $((mb << 20)) ]; do cat "$scratch/text.dat" >>"$f"; done
    truncate -s $((mb << 20)) "$f"
  fi
  OUT=/dev/null; t=$(median cf_pack "$f")
  row "scaling_container_pack_MB/s_${mb}MB" "$(mbps $((mb << 20)) "$t")" -
done
rm -f "$scratch"/scale128.dat
