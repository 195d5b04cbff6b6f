#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL server for the tests.
#   pg_server.sh start DIR   -> its port written to DIR/port
#   pg_server.sh stop DIR
# With QUORVAN_PG_PORT set it listens on that port only; otherwise on a free one it finds.
# The server's own files live in a temporary folder (DIR/datadir names it):
# the postgres user must reach them, and it may not reach DIR's parents.
set -euo pipefail
action=${1:?start or stop}
dir=${2:?state directory}

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
[ -x "$bindir/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; exit 1; }

# postgres refuses to run as root; run it as the postgres user then.
as_owner() {
  if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

case "$action" in
start)
  "$0" stop "$dir" >/dev/null 2>&1 || true
  mkdir -p "$dir"; rm -f "$dir/port"
  base=$(mktemp -d /tmp/quorvan-pg.XXXXXX)
  echo "$base" >"$dir/datadir"
  mkdir -p "$base/data"
  [ "$(id -u)" = 0 ] && chown -R postgres: "$base"
  cd "$base"   # postgres must be able to read its working directory
  as_owner "$bindir/initdb" -D "$base/data" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth=trust --no-sync >"$base/initdb.log" 2>&1 || { cat "$base/initdb.log" >&2; exit 1; }
  # Operator accounts (members of the program's groups) must give their password
  # over TCP, as on a shared server; every other role keeps trust.
  hba="$base/data/pg_hba.conf"
  { echo "host all +quorvan_admin,+quorvan_hr,+quorvan_payroll,+quorvan_viewer 127.0.0.1/32 scram-sha-256"
    cat "$hba"; } >"$hba.new"
  mv "$hba.new" "$hba"
  [ "$(id -u)" = 0 ] && chown postgres: "$hba"
  for attempt in 1 2 3 4 5 6 7 8; do
    port=${QUORVAN_PG_PORT:-$(( 20000 + RANDOM % 20000 ))}
    if as_owner "$bindir/pg_ctl" -D "$base/data" -l "$base/server.log" \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $base -c fsync=off" -w start >/dev/null; then
      echo "$port" >"$dir/port"
      echo "PostgreSQL test server on 127.0.0.1:$port"
      exit 0
    fi
    [ -z "${QUORVAN_PG_PORT:-}" ] || break
  done
  cat "$base/server.log" >&2
  exit 1
  ;;
stop)
  [ -f "$dir/datadir" ] || exit 0
  base=$(cat "$dir/datadir")
  if [ -d "$base/data" ]; then
    cd "$base"
    as_owner "$bindir/pg_ctl" -D "$base/data" -m fast -w stop >/dev/null 2>&1 || true
  fi
  case "$base" in /tmp/quorvan-pg.*) rm -rf "$base" ;; esac
  rm -f "$dir/port" "$dir/datadir"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
