#!/usr/bin/env bash
# Runs every benchmark and prints one table of their works.
#
#     bench/run_all.sh [--small] [--rounds N] [--build DIR]
#
# Sizes, as given to each benchmark (--small: a quick run with a tenth or less):
#   list_bench.py       100,000 employees and 1,200,000 salary rows; 1,000,000 employees;
#                       PostgreSQL with 100,000 employees
#   export_bench.py     50,000 rows, cold and warm office
#   bench_operations.sh 100,000 employees and 1,200,000 salary rows
#   bench_import.sh     100,000 employees; 1,000 and 100,000 attendance rows
#   startup_bench.py
# Each benchmark chooses its own free X display and database port. The table
# has one line per work: the program's median [min–max], the anchor's, their
# ratio and the rounds; every benchmark's own output goes to the terminal first.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
rounds=5
small=false
while [ $# -gt 0 ]; do
  case "$1" in
  --small) small=true; shift ;;
  --rounds) rounds=$2; shift 2 ;;
  --build) build=$2; shift 2 ;;
  *) echo "usage: $0 [--small] [--rounds N] [--build DIR]" >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)

table=$(mktemp)
trap 'rm -f "$table"' EXIT
export QUORVAN_BENCH_TABLE=$table
common=(--rounds "$rounds" --build "$build")
if $small; then
  python3 "$here/list_bench.py" "${common[@]}" --employees 10000 --salary-rows 120000
  python3 "$here/list_bench.py" "${common[@]}" --employees 100000
  python3 "$here/list_bench.py" "${common[@]}" --engine postgresql --employees 10000
  python3 "$here/export_bench.py" "${common[@]}" --rows 5000
  bash "$here/bench_operations.sh" "${common[@]}" --employees 10000 --salary-rows 120000
  bash "$here/bench_import.sh" "${common[@]}" --employees 10000
else
  python3 "$here/list_bench.py" "${common[@]}" --employees 100000 --salary-rows 1200000
  python3 "$here/list_bench.py" "${common[@]}" --employees 1000000
  python3 "$here/list_bench.py" "${common[@]}" --engine postgresql --employees 100000
  python3 "$here/export_bench.py" "${common[@]}" --rows 50000
  bash "$here/bench_operations.sh" "${common[@]}"
  bash "$here/bench_import.sh" "${common[@]}"
fi
python3 "$here/startup_bench.py" "${common[@]}"

echo
echo "$(nproc) cores; medians [min–max] in ms over $rounds rounds; ratio = program median / anchor median"
python3 - "$table" <<'EOF'
import sys
rows = [line.rstrip("\n").split("\t") for line in open(sys.argv[1], encoding="utf-8") if line.strip()]
print("| work | program | anchor | ratio |")
print("|---|---|---|---|")
for work, pm, pmin, pmax, anchor, am, amin, amax, ratio, rounds in rows:
    anchor = anchor.replace("|", "\\|")
    print(f"| {work} | {float(pm):,.1f} [{float(pmin):,.1f}–{float(pmax):,.1f}] | {anchor} "
          f"{float(am):,.1f} [{float(amin):,.1f}–{float(amax):,.1f}] | {ratio} |")
EOF
