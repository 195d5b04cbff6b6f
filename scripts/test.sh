#!/usr/bin/env bash
# Sets up, builds (warnings are errors) and runs every test. CTest starts a throwaway PostgreSQL
# server for the run, so the database tests run on SQLite and on PostgreSQL.
#
# --sanitize: the same suite from build-sanitize/, every target built with
# AddressSanitizer and UndefinedBehaviorSanitizer; any report fails the run.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --sanitize ]; then
  shift
  root=$PWD
  scripts/setup.sh --packages-only
  cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_SANITIZE=ON -DQUORVAN_WERROR=ON >/dev/null
  cmake --build build-sanitize -j"$(nproc)"
  export ASAN_OPTIONS=detect_leaks=1
  export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
  # No list of the suppressions used: the tests compare what programs write to stderr.
  export LSAN_OPTIONS=suppressions=$root/tests/sanitize/lsan.supp:print_suppressions=0
  cd build-sanitize
  status=0
  ctest --output-on-failure -j4 "$@" || status=$?
  # A report of a program that a test started need not fail that test: look
  # for reports in the output of every test as well.
  log=Testing/Temporary/LastTest.log
  if grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)' "$log"; then
    echo "Sanitizer reports in $PWD/$log:" >&2
    grep -nE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer)|SUMMARY: ' "$log" | head -n 40 >&2
    status=1
  fi
  exit "$status"
fi
# Every warning fails the build, and the benchmarks are built so that they keep building.
scripts/setup.sh --packages-only
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)"
cmake --build build -j"$(nproc)" --target benchmarks
cd build
ctest --output-on-failure -j2 "$@"
