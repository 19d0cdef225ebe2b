#!/usr/bin/env bash
# Installs every package needed to build, run and test Tavrello (Debian 12, as root).
# Idempotent: does nothing when everything is already installed.
set -euo pipefail
PKGS=(qtbase5-dev qtbase5-private-dev libuchardet-dev libqrcodegencpp-dev libxlsxwriter-dev zlib1g-dev
      qttranslations5-l10n xvfb xauth fonts-noto-cjk ninja-build pkg-config cmake g++
      python3-openpyxl python3-dbf python3-dbfread zbar-tools zip clang libclang-rt-dev libxml2-utils)
missing=()
for p in "${PKGS[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
