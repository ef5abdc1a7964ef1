#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the programs need.
# Run as root (or through sudo). Safe to run again: apt-get skips what is there.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-qpa-plugins libgl-dev
  fonts-ipaexfont-gothic fontconfig
  libopenblas-openmp-dev liblapacke-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  poppler-utils xvfb xauth
  xdg-utils
  qt6-translations-l10n locales
)

if [ "$(id -u)" -ne 0 ]; then
  if command -v sudo >/dev/null 2>&1; then exec sudo -E "$0" "$@"; fi
  echo "setup-deps.sh: run as root to install packages" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -q
  apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A second locale, one with a decimal comma, so the tests can show that the number texts of
# the files do not follow the user's locale.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' >>/etc/locale.gen
  locale-gen
fi
# BLAS and the solver's OpenMP loops share one thread pool only with the OpenMP build of
# OpenBLAS; where another build is installed too, point the system's BLAS/LAPACK at it.
for alt in $(update-alternatives --get-selections | awk '/blas|lapack/ {print $1}'); do
  target=$(update-alternatives --list "$alt" | grep '/openblas-openmp/' | head -n1 || true)
  if [ -n "$target" ]; then update-alternatives --set "$alt" "$target"; fi
done
