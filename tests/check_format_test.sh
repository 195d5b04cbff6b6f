#!/usr/bin/env bash
# scripts/check-format.sh passes a formatted file and names a misformatted one.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
command -v clang-format >/dev/null || { echo "clang-format not installed"; exit 77; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
printf 'int Twice(int x)\n{\n    const int y = 2 * x;\n    return y;\n}\n' >"$dir/good.cpp"
printf 'int Twice(int x) {\n  return 2*x;\n}\n' >"$dir/bad.cpp"

"$root/scripts/check-format.sh" "$dir/good.cpp" || { echo "a formatted file was refused"; exit 1; }
status=0
out=$("$root/scripts/check-format.sh" "$dir/good.cpp" "$dir/bad.cpp" 2>/dev/null) || status=$?
[ "$status" = 1 ] || { echo "a misformatted file passed (exit $status)"; exit 1; }
[ "$out" = "$dir/bad.cpp" ] || { echo "named: '$out', expected only $dir/bad.cpp"; exit 1; }
"$root/scripts/check-format.sh" --fix "$dir/bad.cpp"
"$root/scripts/check-format.sh" "$dir/bad.cpp" || { echo "--fix left it misformatted"; exit 1; }
