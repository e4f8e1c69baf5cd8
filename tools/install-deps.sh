#!/usr/bin/env bash
# Installs the Debian 12 packages Loamline needs, and only those that are missing.
# With --fuzz, also the compiler and runtime of the fuzz targets (`make fuzz`; CI does not need them).
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config ccache
    libbullet-dev libsdl2-dev libepoxy-dev libglm-dev nlohmann-json3-dev
    libstb-dev libsoundtouch-dev libimgui-dev fonts-inter
    libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth libgl1-mesa-dri
)
if [ "${1:-}" = "--fuzz" ]; then
    # clang builds the targets; libclang-rt-14-dev holds its sanitizer and libFuzzer runtimes.
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing missing packages: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
