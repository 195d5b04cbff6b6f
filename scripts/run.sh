#!/usr/bin/env bash
# Sets up and runs the program on its embedded default database, the file
# Quorvan.db in the ready-to-run folder build/run. The first run creates it
# with demo data and an operator "admin" whose password is printed once.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build/run

if [ ! -f Quorvan.db ]; then
  echo
  ./quorvan-admin init --demo  # prints the password of the operator admin
  echo
fi

if [ -x ./quorvan ]; then
  exec ./quorvan "$@"
fi
exec ./quorvan-admin show
