#!/usr/bin/env bash
# Fuzzes each target of tests/fuzz for SECONDS seconds with libFuzzer (clang,
# AddressSanitizer, UBSan) in build-fuzz/. The seeds of tests/fuzz/corpus are
# only read; new inputs go to build-fuzz/corpus/<target>/, reproducers of
# findings to build-fuzz/findings/<target>/. Ends 0 only when nothing was found.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:?usage: scripts/fuzz.sh SECONDS}
case "$seconds" in ''|*[!0-9]*) echo "usage: scripts/fuzz.sh SECONDS" >&2; exit 2 ;; esac

scripts/setup.sh --packages-only clang libclang-rt-14-dev llvm-14
root=$PWD
out=$root/build-fuzz
targets=$(sed -n 's/^set(QUORVAN_FUZZ_TARGETS \(.*\))$/\1/p' tests/fuzz/CMakeLists.txt)
[ -n "$targets" ] || { echo "no fuzz targets in tests/fuzz/CMakeLists.txt" >&2; exit 2; }

CC=clang CXX=clang++ cmake -S . -B "$out" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_FUZZ=ON -DQUORVAN_WERROR=ON >/dev/null
cmake --build "$out" -j"$(nproc)" --target fuzz_targets >"$out/build.log" 2>&1 || { cat "$out/build.log" >&2; exit 1; }

# Symbolized traces in the reports.
symbolizer=$(command -v llvm-symbolizer-14 || command -v llvm-symbolizer || ls /usr/lib/llvm-14/bin/llvm-symbolizer 2>/dev/null || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer
export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

run_target() {
  local target=$1
  mkdir -p "$out/corpus/$target" "$out/logs"
  rm -rf "$out/findings/$target"
  mkdir -p "$out/findings/$target"
  # The first folder takes the new inputs; the seeds come after it.
  "$out/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$target/" "$out/corpus/$target" "$root/tests/fuzz/corpus/$target" \
    >"$out/logs/$target.log" 2>&1 || true
}

# As many targets at once as there are processors.
jobs=$(nproc)
for target in $targets; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_target "$target" &
done
wait

status=0
for target in $targets; do
  log=$out/logs/$target.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  findings=$(find "$out/findings/$target" -type f | sort)
  count=$(printf '%s' "$findings" | grep -c . || true)
  printf '%-18s %12s runs  %d findings\n' "$target" "${runs:-?}" "$count"
  if [ "$count" -gt 0 ] || [ -z "$runs" ]; then
    status=1
    for f in $findings; do echo "  reproducer: $f"; done
    [ -z "$runs" ] && echo "  did not finish: see $log"
    grep -E 'ERROR: |runtime error:|broken property:|SUMMARY: ' "$log" | head -n 5 | sed 's/^/  /'
  fi
done
[ "$status" = 0 ] || echo "Replay a reproducer: $out/fuzz/<target> <reproducer>" >&2
exit "$status"
