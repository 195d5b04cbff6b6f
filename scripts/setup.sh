#!/usr/bin/env bash
# Installs what the build, the program, the tests and the package need (Debian 12
# packages) and builds everything into build/. The ready-to-run folder is
# build/run. With --packages-only it only installs.
set -euo pipefail
cd "$(dirname "$0")/.."

# --packages-only [PACKAGE...]: install what is missing (and these), build nothing.
packages_only=false
if [ "${1:-}" = --packages-only ]; then packages_only=true; shift; fi

packages=(
  cmake g++ make pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
  qt6-charts-dev libqt6opengl6-dev  # the statistics charts; Qt6Charts' CMake files need Qt6OpenGL's
  libqt6sql6-odbc unixodbc odbc-postgresql libsqliteodbc  # provider ODBC and its tests
  libsodium-dev libsqlite3-dev libpq-dev libcsv-dev libssl-dev
  fonts-arphic-uming fonts-wqy-microhei
  xdg-utils sqlite3 postgresql
  libreoffice-calc-nogui libreoffice-dev libreoffice-dev-common
  xvfb xdotool x11-utils  # the benchmarks drive the real program under its own X server
  python3-uno  # the export benchmark's warm anchor: a running office given a CSV over UNO
  build-essential dpkg-dev debhelper file lintian desktop-file-utils appstream qt6-svg-dev
  poppler-utils qt6-translations-l10n
  clang-format  # scripts/check-format.sh
)
if $packages_only; then packages+=("$@"); fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" = 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

$packages_only && exit 0

cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
