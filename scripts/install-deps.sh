#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages the build, the tests, the running editor and its Debian package
# (building and checking it) need, or with --fuzz those the fuzzing build adds (clang and its
# libFuzzer runtime), but only those that are missing, so a second run costs nothing.
set -euo pipefail

build_packages=(
  cmake g++ make
  qt6-base-dev qt6-qpa-plugins libgl-dev
  libqscintilla2-qt6-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-liberation
  dpkg-dev file desktop-file-utils appstream shared-mime-info lintian
)
fuzz_packages=(clang-14 libclang-rt-14-dev)

case "${1:-}" in
  "") packages=("${build_packages[@]}") ;;
  --fuzz) packages=("${fuzz_packages[@]}") ;;
  *) echo "usage: $0 [--fuzz]" >&2; exit 2 ;;
esac

missing=()
for package in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null || true)
  [[ $status == installed ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

install_line="apt-get install -y ${missing[*]}"
if [[ $(id -u) -ne 0 ]]; then
  echo "Missing build dependencies. Install them as root with:" >&2
  echo "  $install_line" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
echo "Installing: ${missing[*]}"
if ! apt-get install -y -q "${missing[@]}"; then
  apt-get update -q
  apt-get install -y -q "${missing[@]}"
fi
