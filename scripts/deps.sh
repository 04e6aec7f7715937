#!/usr/bin/env bash
# Installs the Debian packages the build needs, quietly and only when missing.
set -euo pipefail
pkgs=(build-essential cmake ninja-build pkg-config libsdl2-dev libgl-dev libgtest-dev libgmock-dev
      libbenchmark-dev libfreetype-dev fonts-dejavu-core bison ccache clang lld libclang-rt-14-dev xvfb xauth
      libgl1-mesa-dri liblua5.4-dev iproute2)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq >/dev/null
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
