#!/usr/bin/env bash
# Makes the workbooks of the import tests from their CSV files with LibreOffice
# (the CSV read as UTF-8, numbers recognised), so that each holds the same rows.
set -euo pipefail
cd "$(dirname "$0")"
profile=$(mktemp -d)
trap 'rm -rf "$profile"' EXIT
convert() { soffice --headless -env:UserInstallation="file://$profile" --infilter="CSV:44,34,76,1" --convert-to "$2" "$1" >/dev/null; }
convert attendance.csv xlsx
convert attendance.csv xls
convert employees.csv ods
