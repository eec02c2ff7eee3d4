#!/usr/bin/env bash
# Installs the Debian packages the build needs when running as root; otherwise names them.
set -eu
pkgs="cmake ninja-build g++ libncurses-dev libgtest-dev tmux python3 ncurses-base"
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
