#!/usr/bin/env bash
# Sets up and runs the program on its embedded default database, the file
# Quorvan.db in the ready-to-run folder build/run. The first run creates it
# with demo data and an operator "admin" whose password is printed once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build/run

if [ ! -f Quorvan.db ]; then
  ./quorvan-admin init --demo
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | cut -c1-10)
  QUORVAN_OPERATOR_PASSWORD="$password" ./quorvan-admin add-operator admin >/dev/null
  echo
  echo "Created the demo database $(pwd)/Quorvan.db."
  echo "Log in as user: admin   password: $password"
  echo "(Shown only this once. To set another: cd $(pwd) && ./quorvan-admin add-operator admin)"
  echo
fi

if [ -x ./quorvan ]; then
  exec ./quorvan "$@"
fi
exec ./quorvan-admin show
