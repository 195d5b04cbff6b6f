#!/usr/bin/env bash
# Builds the Debian packages quorvan and quorvan-calc from debian/ with
# dpkg-buildpackage, in a copy of the source tree under OUT (default
# build-deb/), checks them (packaging/check-packages.sh: file lists, control
# fields, desktop entry, AppStream, lintian) and prints the paths of the .debs.
# Missing build dependencies are installed first (apt-get build-dep).
set -euo pipefail
cd "$(dirname "$0")/.."
source=$PWD
out=$(realpath -m "${1:-build-deb}")

if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get build-dep -y -qq ./
fi

# dpkg-buildpackage builds inside the tree and writes the packages beside it.
rm -rf "$out"
mkdir -p "$out/quorvan"
tar -C "$source" --exclude='./build*' --exclude=./.git --exclude=./debian/quorvan --exclude='./obj-*' -cf - . |
  tar -C "$out/quorvan" -xf -
(cd "$out/quorvan" && dpkg-buildpackage -us -uc -b -J"$(nproc)" >"$out/build.log" 2>&1) ||
  { tail -n 60 "$out/build.log" >&2; echo "package: dpkg-buildpackage failed; the whole log is $out/build.log" >&2; exit 1; }
changes=$(ls "$out"/quorvan_*.changes)
"$source/packaging/check-packages.sh" "$changes"
ls "$out"/*.deb
