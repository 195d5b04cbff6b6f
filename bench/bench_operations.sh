#!/usr/bin/env bash
# Times quorvan-admin backup, restore --yes and migrate against what the
# database clients do for the same job, on a database of 100,000 employees and
# 1,200,000 salary rows (by default), each pair alternately for --rounds rounds:
#   backup        vs  sqlite3 DB ".backup NEW" then sha256sum NEW
#                     (both write a new file every round)
#   restore --yes vs  cp DB SAFETY (the safety copy), sha256sum F, then
#                     sqlite3 DB ".restore F"
#   migrate       vs  per table sqlite3 -csv piped into psql "\copy T from stdin csv"
#                     (the tables made beforehand)
# Prints per job the program's and the anchor's median [min–max] and their
# ratio (bench/benchlib.py); it asserts nothing.
#   bench/bench_operations.sh [--rounds N] [--port P] [--employees N] [--salary-rows N] [--build DIR]
# --port: the PostgreSQL server's (default: a free one).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$here/../build
rounds=5
port=
employees=100000
salary_rows=1200000
while [ $# -gt 0 ]; do
  case "$1" in
  --rounds) rounds=$2; shift 2 ;;
  --port) port=$2; shift 2 ;;
  --employees) employees=$2; shift 2 ;;
  --salary-rows) salary_rows=$2; shift 2 ;;
  --build) build=$2; shift 2 ;;
  *) echo "usage: $0 [--rounds N] [--port P] [--employees N] [--salary-rows N] [--build DIR]" >&2; exit 2 ;;
  esac
done
build=$(cd "$build" && pwd)
admin=$build/run/quorvan-admin
[ -x "$admin" ] || { echo "no $admin; build first" >&2; exit 1; }
[ -z "$port" ] && port=$(python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); import benchlib; print(benchlib.free_port())' "$here")

work=$(mktemp -d /tmp/quorvan-bench-ops.XXXXXX)
pgstate=$work/pg
cleanup() {
  "$here/../tests/pg_server.sh" stop "$pgstate" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "making the database ($employees employees, $salary_rows salary rows) in $work"
desk=$work/desk
mkdir -p "$desk"
(cd "$desk" && "$admin" init >/dev/null)
sqlite3 "$desk/Quorvan.db" <<SQL
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $employees)
INSERT INTO 员工 SELECT i, '员工' || i, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END, 20 + i % 40, '本科', '某大学',
  '在职', '人事部', '职员', '技术部', '工程师' FROM n;
WITH RECURSIVE s(v) AS (SELECT 0 UNION ALL SELECT v + 1 FROM s WHERE v < $salary_rows - 1)
INSERT INTO 工资 SELECT 1 + v % $employees, 2000 + (v / $employees) / 12, (v / $employees) % 12 + 1,
  4000 + v % 3000 + 0.25, 320.5, 80.1, 20.05, 0, 0, 480, 40.01, 123.45, 3000.17 FROM s;
COMMIT;
SQL
db=$desk/Quorvan.db
echo "database: $(du -m "$db" | cut -f1) MB; $rounds rounds"

QUORVAN_PG_PORT=$port "$here/../tests/pg_server.sh" start "$pgstate" >/dev/null
port=$(cat "$pgstate/port")
psql_() { psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres "$@"; }

now() { date +%s%N; }
# Runs the command, prints its milliseconds.
timed() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>"$work/stderr" || { echo "failed: $* ($(cat "$work/stderr"))" >&2; exit 1; }
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.1f\n", (b - a) / 1e6 }'
}

# --- the jobs -------------------------------------------------------------
# Every round writes its backup to a file that does not exist yet.
round=0
ours_backup() { (cd "$desk" && "$admin" backup "$work/ours-$round.qbak"); }
theirs_backup() { sqlite3 "$db" ".backup '$work/theirs-$round.db'" && sha256sum "$work/theirs-$round.db"; }
drop_backups() { rm -f "$work"/ours-*.qbak "$work"/theirs-*.db; }

# The restores read the first round's backups; the program's own safety copy is
# left in the desk folder, removed before the next round.
restore_prep() { rm -f "$desk"/*-before-restore-*.qbak "$work/safety.db"; }
ours_restore() { (cd "$desk" && "$admin" restore --yes "$work/restore.qbak"); }
theirs_restore() {
  cp "$db" "$work/safety.db" && sha256sum "$work/restore.db" && sqlite3 "$db" ".restore '$work/restore.db'"
}

tables=(操作用户 员工 培训 考勤 工资 资源 党员 休假 工会 部门 人员状态 职务 数据库版本 操作日志)
fresh_pg() {
  psql_ -d postgres -c "DROP DATABASE IF EXISTS $1" -c "CREATE DATABASE $1"
  printf '[Server]\nhost=127.0.0.1:%s\ndatabase=%s\nusername=postgres\npassword=\nprovider=PostgreSQL\n' \
    "$port" "$1" >"$work/$1.ini"
}
ours_migrate() { (cd "$desk" && "$admin" migrate --to "$work/ours_pg.ini"); }
theirs_migrate() {
  local t
  for t in "${tables[@]}"; do
    sqlite3 -csv "$db" "select * from $t" | psql_ -d theirs_pg -c "\\copy $t from stdin csv"
  done
}
# The anchor's tables, made beforehand as init makes them.
prepare_theirs_pg() {
  fresh_pg theirs_pg
  mkdir -p "$work/theirs_init"
  cp "$work/theirs_pg.ini" "$work/theirs_init/SysSet.ini"
  (cd "$work/theirs_init" && "$admin" init >/dev/null)
  psql_ -d theirs_pg -c "DELETE FROM 数据库版本"
}

run_pair() {  # name anchor-name ours theirs [prepare-ours] [prepare-theirs]
  local name=$1 anchor=$2 ours=$3 theirs=$4 prep_ours=${5:-true} prep_theirs=${6:-true}
  : >"$work/$name.ours"
  : >"$work/$name.theirs"
  for ((round = 1; round <= rounds; round++)); do
    $prep_ours >/dev/null 2>&1
    timed $ours >>"$work/$name.ours"
    $prep_theirs >/dev/null 2>&1
    timed $theirs >>"$work/$name.theirs"
  done
  python3 "$here/benchlib.py" summary "$name" "$work/$name.ours" "$work/$name.theirs" "$anchor"
}

run_pair "backup of $(du -m "$db" | cut -f1) MB" "sqlite3 .backup to a new file, sha256sum" ours_backup theirs_backup
cp "$work/ours-1.qbak" "$work/restore.qbak"
cp "$work/theirs-1.db" "$work/restore.db"
drop_backups
run_pair "restore of it" "cp (safety copy), sha256sum, sqlite3 .restore" ours_restore theirs_restore restore_prep \
  restore_prep
run_pair "migrate to PostgreSQL" "sqlite3 -csv | psql \\copy per table" ours_migrate theirs_migrate "fresh_pg ours_pg" \
  prepare_theirs_pg
