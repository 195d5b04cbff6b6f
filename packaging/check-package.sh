#!/usr/bin/env bash
# Checks a built quorvan .deb: its file list, the icon sizes, the control fields,
# stripped programs and the plugin's RUNPATH, then desktop-file-validate,
# appstreamcli validate and lintian. Prints what is wrong; exits 1 if anything is.
set -uo pipefail
deb=$1
problems=0
fail() { echo "check-package: $*" >&2; problems=1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work/root" || { echo "check-package: cannot unpack $deb" >&2; exit 1; }

# Exactly these files (the plugin only when it was built).
expected=(
  usr/bin/quorvan usr/bin/quorvan-admin
  usr/share/quorvan/printmod/ygxx.xls usr/share/quorvan/printmod/kqgz.xls
  usr/share/quorvan/printmod/ghhd.xls usr/share/quorvan/printmod/gszy.xls
  usr/share/quorvan/st.jpg usr/share/quorvan/bk.jpg
  usr/share/applications/org.quorvan.Quorvan.desktop
  usr/share/metainfo/org.quorvan.Quorvan.metainfo.xml
  usr/share/icons/hicolor/48x48/apps/org.quorvan.Quorvan.png
  usr/share/icons/hicolor/128x128/apps/org.quorvan.Quorvan.png
  usr/share/icons/hicolor/256x256/apps/org.quorvan.Quorvan.png
  usr/share/icons/hicolor/scalable/apps/org.quorvan.Quorvan.svg
  usr/share/man/man1/quorvan.1.gz usr/share/man/man1/quorvan-admin.1.gz
  usr/share/doc/quorvan/copyright usr/share/doc/quorvan/changelog.gz
  usr/share/doc/quorvan/examples/SysSet.ini
)
plugin=usr/lib/quorvan/libquorvan-calc.so
[ -e "$work/root/$plugin" ] && expected+=("$plugin")
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$work/root" && find . -type f -o -type l | sed 's|^\./||' | sort) \
  >"$work/files.diff" || fail "file list differs (< expected, > packaged):$(echo; cat "$work/files.diff")"

grep -q '^-rw------- .* \./usr/share/doc/quorvan/examples/SysSet\.ini$' <<<"$(dpkg-deb -c "$deb")" ||
  fail "the sample SysSet.ini is not mode 0600"

for size in 48 128 256; do
  file -b "$work/root/usr/share/icons/hicolor/${size}x${size}/apps/org.quorvan.Quorvan.png" |
    grep -q "PNG image data, $size x $size," || fail "the ${size}x${size} icon is not $size x $size pixels"
done
for program in usr/bin/quorvan usr/bin/quorvan-admin; do
  file -b "$work/root/$program" | grep -q ', stripped' || fail "$program is not stripped"
done
if [ -e "$work/root/$plugin" ]; then
  readelf -d "$work/root/$plugin" | grep -q 'RUNPATH.*\[\$ORIGIN/../libreoffice/program\]' ||
    fail "the plugin's RUNPATH is not \$ORIGIN/../libreoffice/program"
fi

depends=$(dpkg-deb -f "$deb" Depends)
recommends=$(dpkg-deb -f "$deb" Recommends)
for needed in libqt6widgets6 libqt6charts6 libsodium23 libsqlite3-0 libpq5 libcsv3 qt6-qpa-plugins 'fonts-arphic-uming | fonts-wqy-microhei'; do
  [[ "$depends" == *"$needed"* ]] || fail "Depends lacks $needed: $depends"
done
[[ "$depends" != *libreoffice* ]] || fail "Depends names LibreOffice: $depends"
[[ "$recommends" == *'libreoffice-calc-nogui | libreoffice-calc'* ]] || fail "Recommends lacks the office: $recommends"
[ "$(dpkg-deb -f "$deb" Package Version Architecture | tr '\n' ' ')" = "Package: quorvan Version: 1.0 Architecture: amd64 " ] ||
  fail "unexpected package name, version or architecture"
[ "$(dpkg-deb -f "$deb" Description | wc -l)" -gt 1 ] || fail "no extended description"

desktop="$work/root/usr/share/applications/org.quorvan.Quorvan.desktop"
out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ] || fail "desktop-file-validate: $out"
grep -qx 'Exec=quorvan --user' "$desktop" || fail "the menu entry does not start quorvan --user"
out=$(appstreamcli validate --no-net "$work/root/usr/share/metainfo/org.quorvan.Quorvan.metainfo.xml" 2>&1) ||
  fail "appstreamcli validate: $out"
out=$(lintian --no-tag-display-limit "$deb" 2>&1)
grep '^E:' <<<"$out" && fail "lintian reports errors"

exit $problems
