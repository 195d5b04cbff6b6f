#!/usr/bin/env bash
# Sets up, builds and runs every test. CTest starts a throwaway PostgreSQL
# server for the run, so the database tests run on SQLite and on PostgreSQL.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cd build
ctest --output-on-failure -j2 "$@"
