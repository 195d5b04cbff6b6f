#!/usr/bin/env bash
# Time of `quorvan-admin import employees|attendance FILE` against the database's
# own client storing the same rows, and of a workbook against the office
# converting it.
#
#     bench/bench_import.sh [--rounds N] [--employees N] [--build DIR]   (defaults: 5, 100000)
#
# Setup: a copy of the ready-to-run folder, `init --demo`, 1,000 employees
# imported (2001 to 3000); a CSV of --employees more employees (from 100001 on),
# attendance CSVs of 1,000 and 100,000 good rows, and the 1,000 rows as .xlsx.
# Each round, interleaved, every command on a fresh copy of that database:
#   - `quorvan-admin import employees FILE`   vs  `sqlite3 .import --csv --skip 1 FILE 员工`,
#                                             and vs  sqlite3 running, in one transaction, a
#                                             prepared SQL file of the same employee rows and
#                                             the same audit rows (taken from what one import
#                                             of the program stored)
#   - `quorvan-admin import attendance FILE`  vs  `sqlite3 .import --csv --skip 1 FILE 考勤`
#   - `quorvan-admin import attendance FILE.xlsx`  vs  `soffice --headless --convert-to csv`,
#                                             with a fresh profile
# Prints per work the program's and the anchor's median [min–max] and their ratio
# (bench/benchlib.py), after checking that the program stored what sqlite3 stores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build
rounds=5
employees=100000
while [ $# -gt 0 ]; do
  case "$1" in
  --rounds) rounds=$2; shift 2 ;;
  --employees) employees=$2; shift 2 ;;
  --build) build=$2; shift 2 ;;
  *) echo "usage: $0 [--rounds N] [--employees N] [--build DIR]" >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)
[ -x "$build/run/quorvan-admin" ] || { echo "no $build/run/quorvan-admin: build first" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp -r "$build/run" "$work/run"
rm -f "$work/run/"*.db "$work/run/"*.db-journal
cd "$work/run"
./quorvan-admin init --demo >/dev/null

python3 - "$work" "$employees" <<'EOF'
import sys
work, count = sys.argv[1], int(sys.argv[2])
header = "员工号,员工名称,性别,年龄,文化程度,毕业学校,人员状态,原部门,原职位,现部门,现职位\n"
def employees(path, numbers):
    with open(path, "w", encoding="utf-8") as f:
        f.write(header)
        for n in numbers:
            f.write(f"{n},员工{n},{'男女'[n % 2]},{20 + n % 40},本科,某大学,在职,人事部,职员,技术部,职员\n")
employees(f"{work}/employees.csv", range(2001, 3001))
employees(f"{work}/employees-more.csv", range(100001, 100001 + count))
for rows in (1000, 100000):
    with open(f"{work}/attendance-{rows}.csv", "w", encoding="utf-8") as f:
        f.write("员工号,年,月,迟到时间,加班时间,出差天数\n")
        for i in range(rows):
            month = i // 1000
            f.write(f"{2001 + i % 1000},{2001 + month // 12},{month % 12 + 1},{i % 5},{i % 9},{i % 3}\n")
EOF
./quorvan-admin import employees "$work/employees.csv" >/dev/null
cp Quorvan.db "$work/pristine.db"

# The anchor's SQL file: the rows one import of the program stored, audit rows included.
before=$(sqlite3 Quorvan.db "select coalesce(max(rowid), 0) from 操作日志")
./quorvan-admin import employees "$work/employees-more.csv" >/dev/null
{
  echo "BEGIN;"
  sqlite3 Quorvan.db ".mode insert 员工" "select * from 员工 where 员工号 > 100000"
  sqlite3 Quorvan.db ".mode insert 操作日志" "select * from 操作日志 where rowid > $before"
  echo "COMMIT;"
} >"$work/employees.sql"
ours=$(sqlite3 Quorvan.db "select count(*), sum(年龄) from 员工")
cp "$work/pristine.db" Quorvan.db
sqlite3 Quorvan.db ".import --csv --skip 1 $work/employees-more.csv 员工"
theirs=$(sqlite3 Quorvan.db "select count(*), sum(年龄) from 员工")
[ "$ours" = "$theirs" ] || { echo "the employee imports differ: $ours against $theirs" >&2; exit 1; }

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
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'
}
office_convert() {
  local p
  p=$(mktemp -d)
  soffice --headless -env:UserInstallation="file://$p" --convert-to csv --outdir "$work/converted" "$1"
  rm -rf "$p"
}

names=(employees sqlite3-employees sql-employees import-1000 sqlite3-1000 import-100000 sqlite3-100000 import-xlsx
  soffice-xlsx)
for n in "${names[@]}"; do : >"$work/$n"; done
for ((r = 1; r <= rounds; r++)); do
  measure ./quorvan-admin import employees "$work/employees-more.csv" >>"$work/employees"
  measure sqlite3 Quorvan.db ".import --csv --skip 1 $work/employees-more.csv 员工" >>"$work/sqlite3-employees"
  measure sqlite3 Quorvan.db ".read $work/employees.sql" >>"$work/sql-employees"
  for rows in 1000 100000; do
    measure ./quorvan-admin import attendance "$work/attendance-$rows.csv" >>"$work/import-$rows"
    measure sqlite3 Quorvan.db ".import --csv --skip 1 $work/attendance-$rows.csv 考勤" >>"$work/sqlite3-$rows"
  done
  measure ./quorvan-admin import attendance "$work/attendance-1000.xlsx" >>"$work/import-xlsx"
  measure office_convert "$work/attendance-1000.xlsx" >>"$work/soffice-xlsx"
  echo "round $r done"
done

# Checks that the attendance imports stored what sqlite3 stores.
cp "$work/pristine.db" Quorvan.db
./quorvan-admin import attendance "$work/attendance-100000.csv" >/dev/null
ours=$(sqlite3 Quorvan.db "select count(*), sum(员工号 + 年 + 月 + 迟到时间 + 加班时间 + 出差天数) from 考勤")
cp "$work/pristine.db" Quorvan.db
sqlite3 Quorvan.db ".import --csv --skip 1 $work/attendance-100000.csv 考勤"
theirs=$(sqlite3 Quorvan.db "select count(*), sum(员工号 + 年 + 月 + 迟到时间 + 加班时间 + 出差天数) from 考勤")
[ "$ours" = "$theirs" ] || { echo "the imports differ: $ours against $theirs" >&2; exit 1; }

summary() { python3 "$root/bench/benchlib.py" summary "$1" "$work/$2" "$work/$3" "$4"; }
summary "import of $employees employees" employees sqlite3-employees "sqlite3 .import"
summary "import of $employees employees" employees sql-employees "sqlite3: the same rows and audit rows as SQL"
summary "import of 1000 attendance rows" import-1000 sqlite3-1000 "sqlite3 .import"
summary "import of 100000 attendance rows" import-100000 sqlite3-100000 "sqlite3 .import"
summary "import of 1000 attendance rows from .xlsx" import-xlsx soffice-xlsx "soffice --convert-to csv"
