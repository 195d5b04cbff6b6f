#!/usr/bin/env bash
# Checks the packages that dpkg-buildpackage listed in CHANGES: the file list
# and modes of quorvan and quorvan-calc, their control fields, no maintainer
# scripts, the plugin's RUNPATH, the desktop entry, the AppStream record and
# lintian --pedantic -I over the whole upload: no error or warning, and each
# remaining note named in README.md with its reason. Prints what is wrong and
# exits 1 if anything is.
set -uo pipefail
changes=$(realpath "$1")
dir=$(dirname "$changes")
readme=$(cd "$(dirname "$0")/.." && pwd)/README.md
version=$(sed -n 's/^Version: //p' "$changes")
problems=0
fail() { echo "check-packages: $*" >&2; problems=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

main=$dir/quorvan_${version}_amd64.deb
calc=$dir/quorvan-calc_${version}_amd64.deb
for deb in "$main" "$calc"; do
  [ -f "$deb" ] || { echo "check-packages: no $deb" >&2; exit 1; }
  dpkg-deb -x "$deb" "$work/$(basename "$deb" .deb)"
done
main_root=$work/quorvan_${version}_amd64
calc_root=$work/quorvan-calc_${version}_amd64

# Exactly these files, each with its mode.
files_of() { (cd "$1" && find . \( -type f -o -type l \) -printf '%m %P\n' | sort -k2); }
expect_files() {
  diff <(printf '%s\n' "${@:2}" | sort -k2) <(files_of "$1") >"$work/files.diff" ||
    fail "files of $(basename "$1") differ (< expected, > packaged):$(echo; cat "$work/files.diff")"
}
expect_files "$main_root" \
  "755 usr/bin/quorvan" "755 usr/bin/quorvan-admin" \
  "644 usr/share/quorvan/st.jpg" "644 usr/share/quorvan/bk.jpg" \
  "644 usr/share/quorvan/printmod/ygxx.xls" "644 usr/share/quorvan/printmod/kqgz.xls" \
  "644 usr/share/quorvan/printmod/kq.xls" \
  "644 usr/share/quorvan/printmod/ghhd.xls" "644 usr/share/quorvan/printmod/gszy.xls" \
  "644 usr/share/quorvan/guide/index.html" \
  "644 usr/share/applications/org.quorvan.Quorvan.desktop" \
  "644 usr/share/metainfo/org.quorvan.Quorvan.metainfo.xml" \
  "644 usr/share/icons/hicolor/48x48/apps/org.quorvan.Quorvan.png" \
  "644 usr/share/icons/hicolor/128x128/apps/org.quorvan.Quorvan.png" \
  "644 usr/share/icons/hicolor/256x256/apps/org.quorvan.Quorvan.png" \
  "644 usr/share/icons/hicolor/scalable/apps/org.quorvan.Quorvan.svg" \
  "644 usr/share/man/man1/quorvan.1.gz" "644 usr/share/man/man1/quorvan-admin.1.gz" \
  "644 usr/share/bash-completion/completions/quorvan-admin" \
  "644 usr/share/doc/quorvan/copyright" "644 usr/share/doc/quorvan/changelog.gz" \
  "644 usr/share/doc/quorvan/examples/SysSet.ini"
expect_files "$calc_root" \
  "644 usr/lib/quorvan/libquorvan-calc.so" \
  "644 usr/share/doc/quorvan-calc/copyright" "644 usr/share/doc/quorvan-calc/changelog.gz"

grep -q '^password=$' "$main_root/usr/share/doc/quorvan/examples/SysSet.ini" ||
  fail "the example SysSet.ini holds a password"
for size in 48 128 256; do
  file -b "$main_root/usr/share/icons/hicolor/${size}x${size}/apps/org.quorvan.Quorvan.png" |
    grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not $size x $size pixels"
done
readelf -d "$calc_root/usr/lib/quorvan/libquorvan-calc.so" | grep -q 'RUNPATH.*\[\$ORIGIN/../libreoffice/program\]' ||
  fail "the plugin's RUNPATH is not \$ORIGIN/../libreoffice/program"
for deb in "$main" "$calc"; do
  members=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -v '^\./$' | sort | tr '\n' ' ')
  [ "$members" = "./control ./md5sums " ] || fail "$(basename "$deb") has control members $members"
done

# Control fields: the office and its UNO runtime only with the plugin.
field() { dpkg-deb -f "$1" "$2"; }
has() { [[ "$(field "$1" "$2")" == *"$3"* ]] || fail "$(basename "$1") $2 lacks $3: $(field "$1" "$2")"; }
for needed in libqt6widgets6 libqt6charts6 libsodium23 libsqlite3-0 libpq5 libcsv3 qt6-qpa-plugins \
              'fonts-arphic-uming | fonts-wqy-microhei'; do
  has "$main" Depends "$needed"
done
[[ "$(field "$main" Depends)" != *uno* && "$(field "$main" Depends)" != *libreoffice* ]] ||
  fail "quorvan depends on the office: $(field "$main" Depends)"
has "$main" Recommends quorvan-calc
has "$main" Recommends qt6-translations-l10n
for needed in 'libreoffice-calc-nogui | libreoffice-calc' "quorvan (= $version)" libuno-cppu3 libuno-sal3; do
  has "$calc" Depends "$needed"
done
has "$calc" Breaks "quorvan (<< 1.0.1~)"
has "$calc" Replaces "quorvan (<< 1.0.1~)"
[ "$(field "$main" Description | wc -l)" -gt 1 ] || fail "quorvan has no extended description"

desktop=$main_root/usr/share/applications/org.quorvan.Quorvan.desktop
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
for line in 'Exec=quorvan --user' 'StartupWMClass=Quorvan' 'Keywords=人事;工资;考勤;员工;payroll;personnel;HR;'; do
  grep -qxF "$line" "$desktop" || fail "the menu entry lacks $line"
done
out=$(appstreamcli validate --pedantic --no-net "$main_root/usr/share/metainfo/org.quorvan.Quorvan.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
grep -E '^[EW]:' <<<"$out" && fail "appstreamcli validate --pedantic warns"

# lintian: errors and warnings fail; each note left is explained in README.md.
lintian --pedantic -I --tag-display-limit 0 "$changes" >"$work/lintian.txt" 2>&1
grep -E '^[EWXO]:' "$work/lintian.txt" && fail "lintian reports errors or warnings"
while read -r _ _ tag _; do
  grep -qF "\`$tag\`" "$readme" || fail "lintian's $tag is not explained in README.md"
done < <(grep -E '^[IP]:' "$work/lintian.txt")

grep -E '^[EWIPXO]:' "$work/lintian.txt"
exit $problems
