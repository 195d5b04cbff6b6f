#!/usr/bin/env bash
# The Debian package of the build folder $1: cpack run from a new temporary
# folder makes exactly quorvan_1.0_amd64.deb there, and the package passes
# packaging/check-package.sh. Exit 77 (skipped) without the packaging tools.
set -euo pipefail
build=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in cpack dpkg-deb dpkg-shlibdeps file readelf desktop-file-validate appstreamcli lintian; do
  command -v "$tool" >/dev/null || { echo "no $tool: install dpkg-dev file lintian desktop-file-utils appstream"; exit 77; }
done
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$out" && cpack -G DEB --config "$build/CPackConfig.cmake" >cpack.log 2>&1) || { cat "$out/cpack.log"; exit 1; }
rm "$out/cpack.log"
made=$(ls -A "$out")
[ "$made" = quorvan_1.0_amd64.deb ] || { echo "cpack made: $made"; exit 1; }
"$here/../packaging/check-package.sh" "$out/quorvan_1.0_amd64.deb"

# cmake --install lays out one sample SysSet.ini, readable by its owner only.
cmake --install "$build" --prefix "$out/prefix" >/dev/null
samples=$(cd "$out/prefix" && find . -name SysSet.ini -printf '%p %m\n')
[ "$samples" = "./share/doc/quorvan/examples/SysSet.ini 600" ] || { echo "installed SysSet.ini: $samples"; exit 1; }
