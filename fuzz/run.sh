#!/usr/bin/env bash
# Fuzzes the container reader, the LZW decoder, the terminal key decoder, the
# comparables CSV reader and the COMPS.MAP reader with libFuzzer.
#   fuzz/run.sh [SECONDS]   total fuzzing time over all targets (default 20);
#                           the key decoder gets a quarter of it, the CSV
#                           and mapping readers an eighth each
# Needs clang++ (CLANGXX names another); without it, or without libFuzzer,
# the run is skipped with a note (exit 0). Exits non-zero only when a
# target fails to build or a fuzzer reports a finding.
# Builds, crashes and corpora go under FUZZ_BUILD (default build-fuzz/ in
# the repository): findings/, corpus/<target>/.
set -euo pipefail
seconds=${1:-20}
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD:-$repo/build-fuzz}
cxx=${CLANGXX:-clang++}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz/run.sh: $cxx not found, fuzzing skipped"
  exit 0
fi
mkdir -p "$out/findings" "$out/logs"

# libFuzzer comes with clang's runtime package; a clang without it cannot
# fuzz at all, which is no finding.
probe=$out/logs/probe.cpp
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
  'extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }' >"$probe"
if ! "$cxx" -fsanitize=fuzzer "$probe" -o "$out/logs/probe" >/dev/null 2>&1; then
  echo "fuzz/run.sh: $cxx cannot link libFuzzer, fuzzing skipped"
  exit 0
fi

flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -I"$repo")
storage=("$repo/storage/lzwc.cpp" "$repo/storage/rle.cpp" "$repo/storage/cf.cpp" "$repo/storage/fatal.cpp" "$repo/storage/file_ops.cpp"
         "$repo/storage/plain_file.cpp" "$repo/tests/storage/mem_file.cpp" "$repo/fuzz/fuzz_shims.cpp")
sources() {
  case $1 in
    keydecode) echo "$repo/platform/keydecode.cpp $repo/platform/cp437.cpp" ;;
    csv_reader) echo "$repo/comps/csv_reader.cpp $repo/comps/csv_writer.cpp $repo/comps/sales.cpp $repo/comps/comp_fields.cpp $repo/comps/comps_map.cpp" ;;
    comps_map) echo "$repo/comps/comps_map.cpp $repo/comps/comp_fields.cpp" ;;
    *) echo "${storage[*]}" ;;
  esac
}
targets=(lzwc_decoder cf_reader keydecode csv_reader comps_map)

# The three builds run side by side; each one's messages go to its log.
pids=()
for t in "${targets[@]}"; do
  # shellcheck disable=SC2046
  "$cxx" "${flags[@]}" "$repo/fuzz/${t}_fuzz.cpp" $(sources "$t") -o "$out/${t}_fuzz" \
    >"$out/logs/build-$t.log" 2>&1 &
  pids+=($!)
done
built=0
for k in "${!targets[@]}"; do
  if ! wait "${pids[$k]}"; then
    echo "fuzz/run.sh: building ${targets[$k]} failed:"
    cat "$out/logs/build-${targets[$k]}.log"
    built=1
  fi
done
[ "$built" = 0 ] || exit 1

# Seeds: coded streams of small run-length streams (headers, escapes, both
# count forms) and a classic LZW sentence; for the key decoder, the first
# byte picks the terminal flavour and 0xFF is a pause.
seed() { mkdir -p "$out/corpus/$1"; printf "$3" >"$out/corpus/$1/$2"; }
for t in lzwc_decoder cf_reader; do
  seed "$t" header_binary '\x00\x94\x1b\x77\x7d\x55\x7d\x7b\x71\xb7\x61\xfa\x29\x29\xac\x7f\xae\x97\x15\xb8\x3f\x9e\x50\x46\x0e\x91\xc4\xab\x80\x36\x1c\x00\x36\x1c'
  seed "$t" header_hex '\x03\x94\x1b\x77\x7d\x55\x7d\xeb\x16\xef\x0b\xd3\x28\x91\xcb\x77\xef\x6c\x27\x91\xcc\x39\x91\xc0'
  seed "$t" escape_zero '\x06\x94\x1b\x77\xbe\x87\x7b\x1c\x68\x72\xb8\x80'
  seed "$t" sentence '\x7b\x78\xed\x79\x9b\xcf\xed\x8b\x42\xd0\x28\xed\x7b\x75\x7b\x91\x55\x27\x4a\x67\xdb\xf9\x20\x7b'
  seed "$t" stream_binary '\x0110ffThello\xff\x05x\xff\x00y'
  seed "$t" stream_hex '\x0410ffFab\xff0aZ\xff\x01\xffq'
  seed "$t" data '\x02aaaaaaaaaabcbcbcbcbcbc\xff\xff\xff\x00\x00\x00\x00\x00'
  seed "$t" data_spans '\x0aaaaaaaaaaabcbcbcbcbcbc\xff\xff\xff\x00\x00\x00\x00\x00'
done
seed keydecode arrows '\x00\x1b[A\x1b[B\x1b[C\x1b[D\xff'
seed keydecode function_keys '\x01\x1bOP\x1b[15~\x1b[24~\xff\x1b[[A'
seed keydecode modifiers '\x02\x1b[1;5C\x1b[1;2A\x1b\xff\x1bx\xffq'
seed keydecode split_escape '\x00\x1b\xff[\xffA\x1b[2\xff~'
seed csv_reader mls '\xef\xbb\xbfAddress,Sold Price,Sold Date,SqFt,Year Built\r\n"1 A ST, #2","$100,000",01/02/2025,"1,050",1990\r\n'
seed csv_reader quotes 'a,"b""c","d\ne"\rf,\n\n"open'
seed comps_map columns '[columns]\r\naddress = Street\r\nprice="Sold $"\r\n; note\r\nbad\r\n[x\r\nfile_number=F\n'

# A quarter for the key decoder, an eighth each for the comparables readers,
# the rest shared by the storage targets.
keys=$(( seconds / 4 ))
[ "$keys" -ge 1 ] || keys=1
small=$(( seconds / 8 ))
[ "$small" -ge 1 ] || small=1
each=$(( (seconds - keys - 2 * small) / 2 ))
[ "$each" -ge 1 ] || each=1
status=0
for t in "${targets[@]}"; do
  time=$each
  [ "$t" = keydecode ] && time=$keys
  case $t in csv_reader | comps_map) time=$small ;; esac
  echo "== $t: ${time}s"
  if ! (cd "$out/findings" && "$out/${t}_fuzz" -max_total_time="$time" -max_len=4096 -timeout=10 \
          -rss_limit_mb=2048 -print_final_stats=1 "$out/corpus/$t"); then
    echo "fuzz/run.sh: $t reported a finding (see $out/findings)"
    status=1
  fi
done
exit $status
