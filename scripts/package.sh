#!/usr/bin/env bash
# Builds the Debian package in a Release build of its own (build-release/),
# checks it (file list, control fields, desktop-file-validate, appstreamcli,
# lintian) and prints the path of the .deb.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --packages-only
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-release -j"$(nproc)" >/dev/null
(cd build-release && rm -f quorvan_*.deb && cpack -G DEB --config CPackConfig.cmake >/dev/null)
deb=$(ls "$PWD"/build-release/quorvan_*.deb)
packaging/check-package.sh "$deb"
echo "$deb"
