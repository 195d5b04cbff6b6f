#!/usr/bin/env bash
# Checks the C++ files against .clang-format (Debian's clang-format package) and
# names each file that differs; ends 1 when any does.
#   scripts/check-format.sh [FILE...]        every tracked .cpp and .h, or the files named
#   scripts/check-format.sh --fix [FILE...]  formats them in place instead
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
fix=false
if [ "${1:-}" = --fix ]; then fix=true; shift; fi
command -v clang-format >/dev/null || "$root/scripts/setup.sh" --packages-only clang-format
style=--style=file:$root/.clang-format

files=("$@")
if [ ${#files[@]} -eq 0 ]; then
  mapfile -t files < <(git -C "$root" ls-files '*.cpp' '*.h' | sed "s|^|$root/|")
fi
if $fix; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format "$style" -i
  exit 0
fi
status=0
for f in "${files[@]}"; do
  if ! clang-format "$style" "$f" | cmp -s - "$f"; then
    echo "${f#"$root"/}"
    status=1
  fi
done
[ "$status" = 0 ] || echo "Not formatted as .clang-format says; scripts/check-format.sh --fix formats them." >&2
exit "$status"
