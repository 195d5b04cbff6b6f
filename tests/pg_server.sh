#!/usr/bin/env bash
# Starts or stops a throwaway PostgreSQL server for the tests.
#   pg_server.sh start DIR   -> server in DIR/data, its port written to DIR/port
#   pg_server.sh stop DIR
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
  rm -rf "$dir"; mkdir -p "$dir/data"
  [ "$(id -u)" = 0 ] && chown -R postgres: "$dir"
  cd "$dir"   # postgres must be able to read its working directory
  as_owner "$bindir/initdb" -D "$dir/data" -U postgres -E UTF8 --locale=C.UTF-8 \
    --auth=trust --no-sync >"$dir/initdb.log" 2>&1 || { cat "$dir/initdb.log" >&2; exit 1; }
  for attempt in 1 2 3 4 5 6 7 8; do
    port=$(( 20000 + RANDOM % 20000 ))
    if as_owner "$bindir/pg_ctl" -D "$dir/data" -l "$dir/server.log" \
         -o "-c listen_addresses=127.0.0.1 -p $port -k $dir -c fsync=off" -w start >/dev/null; then
      echo "$port" >"$dir/port"
      echo "PostgreSQL test server on 127.0.0.1:$port"
      exit 0
    fi
  done
  cat "$dir/server.log" >&2
  exit 1
  ;;
stop)
  [ -d "$dir/data" ] || exit 0
  cd "$dir"
  as_owner "$bindir/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null 2>&1 || true
  rm -f "$dir/port"
  ;;
*) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
