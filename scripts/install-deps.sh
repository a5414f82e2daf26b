#!/usr/bin/env bash
# Installs the Debian packages the build, the local backend and the tests need.
# Only what is missing is installed; a machine that has everything is left alone.
set -euo pipefail

packages=(
    # build
    cmake ninja-build g++ ccache pkg-config git curl ca-certificates python3
    # desktop client
    qt6-base-dev qt6-charts-dev libqt6opengl6-dev qt6-svg-dev qt6-tools-dev qt6-l10n-tools
    qt6-translations-l10n qt6-image-formats-plugins libgl-dev qcoro-qt6-dev qtkeychain-qt6-dev
    libqrencode-dev libxlsxwriter-dev fonts-roboto fonts-material-design-icons-iconfont
    # server
    libboost-dev libpq-dev nlohmann-json3-dev libsodium-dev libssl-dev libcurl4-openssl-dev
    # database
    postgresql-15 postgresql-15-pgtap libtap-parser-sourcehandler-pgtap-perl
    # tests and benchmarks
    libgtest-dev libgmock-dev xvfb xauth poppler-utils zbar-tools wrk postgresql-contrib
    # fuzz targets (libFuzzer and the sanitizers come with clang's runtime)
    clang libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null || { echo "instalação precisa de root ou sudo: ${missing[*]}" >&2; exit 1; }
    sudo_cmd=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
