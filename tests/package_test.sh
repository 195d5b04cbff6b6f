#!/usr/bin/env bash
# The Debian packages of the source tree $1: scripts/package.sh builds and
# checks quorvan and quorvan-calc (packaging/check-packages.sh), then, in a
# scratch root (dpkg --root), they install, upgrade the 1.0 package of
# tests/data, are removed and purged, leaving no file behind and the per-user
# data as it was. Exit 77 (skipped) without the packaging tools or the build
# dependencies, except in CI (CI set), where scripts/setup.sh has installed them.
set -euo pipefail
source=$(cd "$1" && pwd)
skip() {
  echo "$*"
  [ -z "${CI:-}" ] || exit 1
  exit 77
}
for tool in dpkg-buildpackage dh dpkg-checkbuilddeps lintian desktop-file-validate appstreamcli file readelf; do
  command -v "$tool" >/dev/null || skip "no $tool: scripts/setup.sh installs the packaging tools"
done
(cd "$source" && dpkg-checkbuilddeps) || skip "build dependencies missing: scripts/package.sh installs them"
as_root=()
if [ "$(id -u)" != 0 ]; then
  command -v fakeroot >/dev/null || skip "neither root nor fakeroot: cannot install into a scratch root"
  as_root=(fakeroot)
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$source/scripts/package.sh" "$work/deb" >"$work/package.log" || { cat "$work/package.log"; exit 1; }
version=$(sed -n 's/^Version: //p' "$work"/deb/quorvan_*.changes)
new=("$work/deb/quorvan_${version}_amd64.deb" "$work/deb/quorvan-calc_${version}_amd64.deb")
old=$source/tests/data/quorvan_1.0_amd64.deb

# The 1.0 package runs ldconfig from its scripts: here a no-op, outside any chroot.
mkdir -p "$work/bin"
printf '#!/bin/sh\nexit 0\n' >"$work/bin/ldconfig"
chmod +x "$work/bin/ldconfig"
export PATH=$work/bin:$PATH

fail() { echo "package test: $*" >&2; exit 1; }
new_root() {
  root=$work/$1
  mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/triggers"
  touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
  # A clerk's per-user folder, which no package step may touch.
  data=$root/home/clerk/.local/share/quorvan
  mkdir -p "$data/print"
  printf '[Server]\nhost=.\ndatabase=Quorvan\n' >"$data/SysSet.ini"
  head -c 4096 /dev/urandom >"$data/Quorvan.db"
  echo sheet >"$data/print/ygxx.xls"
  (cd "$data" && find . -type f -exec sha256sum {} + | sort) >"$work/$1.data"
}
in_root() {
  : >"$work/dpkg.log"
  "${as_root[@]}" dpkg --root="$root" --log=/dev/null --force-depends --force-script-chrootless "$@" >>"$work/dpkg.log" 2>&1 ||
    { cat "$work/dpkg.log"; fail "dpkg $* failed"; }
}
state() { dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Package} ${Version} ${db:Status-Status}\n' 2>/dev/null | sort; }
data_kept() { diff "$work/$1.data" <(cd "$data" && find . -type f -exec sha256sum {} + | sort) || fail "$1: the per-user data changed"; }
# Every file under usr/ is one that the packages list, and the other way round.
files_match() {
  local listed
  listed=$(for p in "$@"; do dpkg-query --admindir="$root/var/lib/dpkg" -L "$p"; done | sort -u |
             while read -r f; do [ -d "$root$f" ] || echo "$f"; done)
  diff <(echo "$listed" | sed '/^$/d') <(cd "$root" && find usr \( -type f -o -type l \) -printf '/%p\n' | sort) ||
    fail "files in the root differ from what the packages list (< listed, > present)"
}
removed_cleanly() {
  in_root -r quorvan-calc quorvan
  [ -z "$(cd "$root" && find usr -type f -o -type l 2>/dev/null)" ] || fail "$1: files left after removal"
  in_root -P quorvan-calc quorvan
  [ -z "$(state)" ] || fail "$1: still known after purge: $(state)"
  ! ls "$root/var/lib/dpkg/info" | grep -q quorvan || fail "$1: dpkg still holds files of the packages"
  data_kept "$1"
}

# A new installation.
new_root fresh
in_root -i "${new[@]}"
[ "$(state)" = "quorvan $version installed
quorvan-calc $version installed" ] || fail "fresh install: $(state)"
files_match quorvan quorvan-calc
[ "$(stat -c %a "$root/usr/share/doc/quorvan/examples/SysSet.ini")" = 644 ] || fail "the example SysSet.ini is not 0644"
removed_cleanly fresh

# The upgrade from 1.0, whose package held the plugin that quorvan-calc now holds.
new_root upgrade
in_root -i "$old"
[ "$(state)" = "quorvan 1.0 installed" ] || fail "1.0 install: $(state)"
[ -f "$root/usr/lib/quorvan/libquorvan-calc.so" ] || fail "the 1.0 package holds no plugin"
# The plugin first, as apt may order it (with --auto-deconfigure): it takes over
# a file that quorvan 1.0 still holds.
in_root --auto-deconfigure -i "${new[1]}" "${new[0]}"
[ "$(state)" = "quorvan $version installed
quorvan-calc $version installed" ] || fail "upgrade: $(state)"
[ "$(dpkg-query --admindir="$root/var/lib/dpkg" -S /usr/lib/quorvan/libquorvan-calc.so)" = \
  "quorvan-calc: /usr/lib/quorvan/libquorvan-calc.so" ] || fail "the plugin does not belong to quorvan-calc"
files_match quorvan quorvan-calc
data_kept upgrade
removed_cleanly upgrade
echo "package test: both packages built, checked, installed, upgraded from 1.0, removed and purged"
