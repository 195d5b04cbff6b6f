#!/usr/bin/env bash
# Time of `quorvan-admin import attendance FILE` against the database's own
# client importing the same file, and of a workbook against the office
# converting it.
#
#     bench/bench_import.sh [BUILD_DIR] [ROUNDS]      (defaults: build, 5)
#
# Setup: a copy of the ready-to-run folder, `init --demo`, 1,000 employees
# imported; attendance CSVs of 1,000 and 100,000 good rows, and the 1,000 rows
# as .xlsx. Each round, interleaved, every command on a fresh copy of that
# database:
#   - `quorvan-admin show`                      start-up anchor
#   - `quorvan-admin import attendance FILE`    for each CSV
#   - `sqlite3 Quorvan.db ".import --csv --skip 1 FILE 考勤"`
#   - `quorvan-admin import attendance FILE.xlsx`
#   - `soffice --headless --convert-to csv FILE.xlsx`, with a fresh profile
# Prints every round, the medians, the ratios of the medians and the import's
# own time (median minus the median of show).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-5}
[ -x "$build/run/quorvan-admin" ] || { echo "no $build/run/quorvan-admin: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/run" "$work/run"
rm -f "$work/run/"*.db "$work/run/"*.db-journal
cd "$work/run"
./quorvan-admin init --demo >/dev/null

# 1,000 employees 2001 to 3000 in the demo's departments, states and posts.
python3 - "$work" <<'EOF'
import sys
work = sys.argv[1]
with open(f"{work}/employees.csv", "w", encoding="utf-8") as f:
    f.write("员工号,员工名称,性别,年龄,文化程度,毕业学校,人员状态,原部门,原职位,现部门,现职位\n")
    for n in range(2001, 3001):
        f.write(f"{n},员工{n},{'男女'[n % 2]},{20 + n % 40},本科,某大学,在职,人事部,职员,技术部,职员\n")
for rows in (1000, 100000):
    with open(f"{work}/attendance-{rows}.csv", "w", encoding="utf-8") as f:
        f.write("员工号,年,月,迟到时间,加班时间,出差天数\n")
        for i in range(rows):
            month = i // 1000
            f.write(f"{2001 + i % 1000},{2100 + month // 12},{month % 12 + 1},{i % 5},{i % 9},{i % 3}\n")
EOF
./quorvan-admin import employees "$work/employees.csv" >/dev/null
cp Quorvan.db "$work/pristine.db"

profile=$(mktemp -d)
soffice --headless -env:UserInstallation="file://$profile" --infilter="CSV:44,34,76,1" --convert-to xlsx \
  --outdir "$work" "$work/attendance-1000.csv" >/dev/null 2>&1
rm -rf "$profile"
[ -f "$work/attendance-1000.xlsx" ] || { echo "soffice made no .xlsx" >&2; exit 1; }

now() { date +%s%N; }
# Milliseconds of one command, on a fresh copy of the database; its output is dropped.
measure() {
  cp "$work/pristine.db" Quorvan.db
  local start end
  start=$(now)
  "$@" >/dev/null 2>"$work/stderr" || { echo "failed: $* ($(cat "$work/stderr"))" >&2; exit 1; }
  end=$(now)
  echo $(( (end - start) / 1000 ))  # microseconds
}
office_convert() {
  local p
  p=$(mktemp -d)
  soffice --headless -env:UserInstallation="file://$p" --convert-to csv --outdir "$work/converted" "$1"
  rm -rf "$p"
}

declare -A times
names=(show import-1000 sqlite3-1000 import-100000 sqlite3-100000 import-xlsx soffice-xlsx)
for ((r = 1; r <= rounds; r++)); do
  times[show]+=" $(measure ./quorvan-admin show)"
  for rows in 1000 100000; do
    times[import-$rows]+=" $(measure ./quorvan-admin import attendance "$work/attendance-$rows.csv")"
    times[sqlite3-$rows]+=" $(measure sqlite3 Quorvan.db ".import --csv --skip 1 $work/attendance-$rows.csv 考勤")"
  done
  times[import-xlsx]+=" $(measure ./quorvan-admin import attendance "$work/attendance-1000.xlsx")"
  times[soffice-xlsx]+=" $(measure office_convert "$work/attendance-1000.xlsx")"
  line="round $r:"
  for n in "${names[@]}"; do line+=" $n $(( ${times[$n]##* } / 1000 )) ms;"; done
  echo "$line"
done

# Checks that the imports stored what sqlite3 stores.
cp "$work/pristine.db" Quorvan.db
./quorvan-admin import attendance "$work/attendance-100000.csv" >/dev/null
ours=$(sqlite3 Quorvan.db "select count(*), sum(员工号 + 年 + 月 + 迟到时间 + 加班时间 + 出差天数) from 考勤")
cp "$work/pristine.db" Quorvan.db
sqlite3 Quorvan.db ".import --csv --skip 1 $work/attendance-100000.csv 考勤"
theirs=$(sqlite3 Quorvan.db "select count(*), sum(员工号 + 年 + 月 + 迟到时间 + 加班时间 + 出差天数) from 考勤")
[ "$ours" = "$theirs" ] || { echo "the imports differ: $ours against $theirs" >&2; exit 1; }

for n in "${names[@]}"; do echo "$n ${times[$n]}"; done >"$work/times"
python3 - "$work/times" <<'EOF'
import statistics, sys
times = {}
for line in open(sys.argv[1]):
    name, *values = line.split()
    times[name] = [int(v) / 1000 for v in values]
m = {k: statistics.median(v) for k, v in times.items()}
print("medians (ms): " + ", ".join(f"{k} {v:.1f}" for k, v in m.items()))
for ours, theirs, target in (("import-1000", "sqlite3-1000", 3.0), ("import-100000", "sqlite3-100000", 2.0),
                             ("import-xlsx", "soffice-xlsx", 1.3)):
    ratio = m[ours] / m[theirs]
    print(f"{ours}: {ratio:.2f}x {theirs} (target <= {target}x: {'met' if ratio <= target else 'MISSED'}); "
          f"own time {m[ours] - m['show']:.1f} ms")
EOF
