#!/usr/bin/env bash
# Times quorvan-admin backup, restore --yes and migrate against what the
# database clients do for the same job, on a database of 100,000 employees and
# 1,200,000 salary rows, each pair alternately for ROUNDS rounds (default 5):
#   backup        vs  sqlite3 DB ".backup F" then sha256sum F
#   restore --yes vs  sha256sum F then sqlite3 DB ".restore F"
#   migrate       vs  per table sqlite3 -csv piped into psql "\copy T from stdin csv"
#                     (the tables made beforehand)
# Prints each pair's medians and their ratio; it asserts nothing.
#   bench/bench_operations.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
rounds=${2:-5}
admin=$build/run/quorvan-admin
[ -x "$admin" ] || { echo "no $admin; build first" >&2; exit 1; }

work=$(mktemp -d /tmp/quorvan-bench-ops.XXXXXX)
pgstate=$work/pg
cleanup() {
  "$here/../tests/pg_server.sh" stop "$pgstate" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

echo "making the database (100,000 employees, 1,200,000 salary rows) in $work"
desk=$work/desk
mkdir -p "$desk"
(cd "$desk" && "$admin" init >/dev/null)
sqlite3 "$desk/Quorvan.db" <<'SQL'
BEGIN;
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO 员工 SELECT i, '员工' || i, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END, 20 + i % 40, '本科', '某大学',
  '在职', '人事部', '职员', '技术部', '工程师' FROM n;
WITH RECURSIVE m(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM m WHERE k < 12)
INSERT INTO 工资 SELECT 员工号, 2024, k, 4000 + 员工号 % 3000 + 0.25, 320.5, 80.1, 20.05, 0, 0, 480, 40.01,
  123.45, 3000.17 FROM 员工, m;
COMMIT;
SQL
db=$desk/Quorvan.db

"$here/../tests/pg_server.sh" start "$pgstate" >/dev/null
port=$(cat "$pgstate/port")
psql_() { psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$port" -U postgres "$@"; }

now() { date +%s.%N; }
# Runs the command, prints its seconds.
timed() {
  local start end
  start=$(now)
  "$@" >/dev/null 2>&1 || { echo "failed: $*" >&2; exit 1; }
  end=$(now)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f\n", b - a }'
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# --- the jobs -------------------------------------------------------------
ours_backup() { (cd "$desk" && "$admin" backup "$work/ours.qbak"); }
theirs_backup() { sqlite3 "$db" ".backup '$work/theirs.db'" && sha256sum "$work/theirs.db"; }

ours_restore() { (cd "$desk" && "$admin" restore --yes "$work/ours.qbak") && rm -f "$desk"/*-before-restore-*.qbak; }
theirs_restore() { sha256sum "$work/theirs.db" && sqlite3 "$db" ".restore '$work/theirs.db'"; }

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
# The baseline's tables, made beforehand as init makes them.
prepare_theirs_pg() {
  fresh_pg theirs_pg
  mkdir -p "$work/theirs_init"
  cp "$work/theirs_pg.ini" "$work/theirs_init/SysSet.ini"
  (cd "$work/theirs_init" && "$admin" init >/dev/null)
  psql_ -d theirs_pg -c "DELETE FROM 数据库版本"
}

declare -A seconds
run_pair() {  # name ours theirs [prepare-ours] [prepare-theirs]
  local name=$1 ours=$2 theirs=$3 prep_ours=${4:-true} prep_theirs=${5:-true} r
  for ((r = 1; r <= rounds; r++)); do
    $prep_ours >/dev/null 2>&1
    seconds[$name.ours]+="$(timed $ours) "
    $prep_theirs >/dev/null 2>&1
    seconds[$name.theirs]+="$(timed $theirs) "
  done
}

run_pair backup ours_backup theirs_backup
run_pair restore ours_restore theirs_restore
run_pair migrate ours_migrate theirs_migrate "fresh_pg ours_pg" prepare_theirs_pg

printf '\n%-8s %10s %10s %7s  %s\n' job quorvan client ratio limit
for pair in "backup 1.5" "restore 3.0" "migrate 2.0"; do
  set -- $pair
  ours=$(tr ' ' '\n' <<<"${seconds[$1.ours]}" | grep . | median)
  theirs=$(tr ' ' '\n' <<<"${seconds[$1.theirs]}" | grep . | median)
  ratio=$(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", a / b }')
  printf '%-8s %9.3fs %9.3fs %7s  %s\n' "$1" "$ours" "$theirs" "$ratio" "≤ $2"
done
