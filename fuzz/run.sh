#!/usr/bin/env bash
# Fuzzes the container reader and the LZW decoder with libFuzzer.
#   fuzz/run.sh [SECONDS]   total time over both targets (default 20)
# Needs clang++; without it the run is skipped with a note (exit 0).
# Crashes land in build-fuzz/findings/, corpora in build-fuzz/corpus/.
set -euo pipefail
seconds=${1:-20}
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD:-$repo/build-fuzz}
cxx=${CLANGXX:-clang++}
if ! command -v "$cxx" >/dev/null 2>&1; then
  echo "fuzz/run.sh: $cxx not found, fuzzing skipped"
  exit 0
fi
mkdir -p "$out/findings"
flags=(-std=c++20 -O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer,address,undefined
       -fno-sanitize-recover=undefined -I"$repo")
common=("$repo/storage/lzwc.cpp" "$repo/storage/rle.cpp" "$repo/storage/cf.cpp"
        "$repo/storage/plain_file.cpp" "$repo/tests/storage/mem_file.cpp" "$repo/fuzz/fuzz_shims.cpp")
targets=(lzwc_decoder cf_reader)
for t in "${targets[@]}"; do
  "$cxx" "${flags[@]}" "$repo/fuzz/${t}_fuzz.cpp" "${common[@]}" -o "$out/${t}_fuzz"
done

# Seeds: coded streams of small run-length streams (headers, escapes, both
# count forms) and a classic LZW sentence.
seed() { mkdir -p "$out/corpus/$1"; printf "$3" >"$out/corpus/$1/$2"; }
for t in "${targets[@]}"; do
  seed "$t" header_binary '\x00\x94\x1b\x77\x7d\x55\x7d\x7b\x71\xb7\x61\xfa\x29\x29\xac\x7f\xae\x97\x15\xb8\x3f\x9e\x50\x46\x0e\x91\xc4\xab\x80\x36\x1c\x00\x36\x1c'
  seed "$t" header_hex '\x03\x94\x1b\x77\x7d\x55\x7d\xeb\x16\xef\x0b\xd3\x28\x91\xcb\x77\xef\x6c\x27\x91\xcc\x39\x91\xc0'
  seed "$t" escape_zero '\x06\x94\x1b\x77\xbe\x87\x7b\x1c\x68\x72\xb8\x80'
  seed "$t" sentence '\x7b\x78\xed\x79\x9b\xcf\xed\x8b\x42\xd0\x28\xed\x7b\x75\x7b\x91\x55\x27\x4a\x67\xdb\xf9\x20\x7b'
  seed "$t" stream_binary '\x0110ffThello\xff\x05x\xff\x00y'
  seed "$t" stream_hex '\x0410ffFab\xff0aZ\xff\x01\xffq'
  seed "$t" data '\x02aaaaaaaaaabcbcbcbcbcbc\xff\xff\xff\x00\x00\x00\x00\x00'
done

each=$(( seconds / ${#targets[@]} ))
[ "$each" -ge 1 ] || each=1
status=0
for t in "${targets[@]}"; do
  echo "== $t: ${each}s"
  (cd "$out/findings" && "$out/${t}_fuzz" -max_total_time="$each" -max_len=4096 -timeout=10 \
     -rss_limit_mb=2048 -print_final_stats=1 "$out/corpus/$t") || status=1
done
exit $status
