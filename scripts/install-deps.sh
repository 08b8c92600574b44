#!/usr/bin/env bash
# Installs the Debian packages the suite builds, tests and runs with.
# Idempotent and quiet: it only calls apt-get when a package is missing.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache clang-format
    qt6-base-dev libqt6opengl6-dev libgl1-mesa-dev libglu1-mesa-dev
    zlib1g-dev libdeflate-dev libjpeg62-turbo-dev libgif-dev libcurl4-openssl-dev libssl-dev openssl
    libavformat-dev libavcodec-dev libavutil-dev libswscale-dev
    libgtest-dev libgmock-dev
    xvfb xauth dbus-daemon openbox
    assimp-utils admesh libxml2-utils view3dscene
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
    sudo=sudo
else
    sudo=
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
