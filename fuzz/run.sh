#!/usr/bin/env bash
# Fuzzes every reader of outside input with libFuzzer.
#   fuzz/run.sh [SECONDS] [TARGET...]   each target runs SECONDS (default 8);
#                                       no TARGET: all of them
#   FUZZ_PARALLEL=N                     N targets at a time (default 1)
# Needs clang++ (CLANGXX names another); without it, or without libFuzzer,
# the run is skipped with a note (exit 0). Exits non-zero when the build
# fails or a fuzzer reports a finding.
# Builds into FUZZ_BUILD (default build-fuzz/ in the repository): the
# targets in fuzz/, the growing corpora in corpus/<target>/ (seeded from
# fuzz/corpus/<target>/), findings in findings/, logs in logs/. A finding
# that is fixed goes into fuzz/corpus/<target>/ as a regression case: the
# tests replay those folders in every build.
set -euo pipefail
seconds=${1:-8}
shift || true
repo=$(cd "$(dirname "$0")/.." && pwd)
out=${FUZZ_BUILD:-$repo/build-fuzz}
cxx=${CLANGXX:-clang++}
parallel=${FUZZ_PARALLEL:-1}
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

flags="-O1 -g -fno-omit-frame-pointer -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined"
if ! { cmake -S "$repo" -B "$out" -G Ninja -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Debug \
         -DCMAKE_CXX_FLAGS="$flags" -DAPPRAISE_FUZZ=ON -DAPPRAISE_TESTS=OFF -DAPPRAISE_BENCH=OFF &&
       ninja -C "$out" -j "${FUZZ_JOBS:-4}" $(cd "$repo/fuzz" && ls *_fuzz.cpp | sed 's/\.cpp$//'); } \
     >"$out/logs/build.log" 2>&1; then
  echo "fuzz/run.sh: building the targets failed:"
  tail -40 "$out/logs/build.log"
  exit 1
fi

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd "$repo/fuzz" && ls *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
fi

run_one() {
  local t=$1 corpus=$out/corpus/$1
  mkdir -p "$corpus"
  [ -d "$repo/fuzz/corpus/$t" ] && cp -n "$repo/fuzz/corpus/$t"/* "$corpus"/ 2>/dev/null || true
  if (cd "$out/findings" && nice -n 19 "$out/fuzz/${t}_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$out/findings/$t-" "$corpus") \
        >"$out/logs/$t.log" 2>&1; then
    echo "== $t: ${seconds}s, $(grep -o 'stat::number_of_executed_units: *[0-9]*' "$out/logs/$t.log" | grep -o '[0-9]*$') runs, no finding"
  else
    echo "== $t: FINDING (see $out/logs/$t.log and $out/findings/$t-*)"
    return 1
  fi
}

status=0
pids=()
for t in "${targets[@]}"; do
  run_one "$t" &
  pids+=($!)
  if [ ${#pids[@]} -ge "$parallel" ]; then
    wait "${pids[0]}" || status=1
    pids=("${pids[@]:1}")
  fi
done
for p in "${pids[@]}"; do wait "$p" || status=1; done
exit $status
