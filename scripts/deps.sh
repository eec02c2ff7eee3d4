#!/usr/bin/env bash
# Installs the Debian packages the build needs when running as root; otherwise names them.
#   scripts/deps.sh         what the build and the tests need
#   scripts/deps.sh bench   also the peers and tools of `make bench`: compress
#                           (ncompress), gzip, strace, valgrind
set -eu
# libcairo2-dev, fontconfig and fonts-dejavu-core make PDFs; poppler-utils checks them in tests.
pkgs="cmake ninja-build g++ libncurses-dev libgtest-dev tmux python3 ncurses-base pkg-config libcairo2-dev fontconfig fonts-dejavu-core poppler-utils"
[ "${1:-}" = bench ] && pkgs="$pkgs ncompress gzip strace valgrind"
missing=""
for p in $pkgs; do
  dpkg -s "$p" >/dev/null 2>&1 || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
if [ "$(id -u)" = 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $missing
else
  echo "Missing packages. Install them with:"
  echo "  sudo apt-get install$missing"
  exit 1
fi
