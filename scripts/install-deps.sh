#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Vireon need.
# Idempotent: installs only what is missing, asks no question.
set -euo pipefail

# The end-to-end tests run the program under Xvfb with a window manager and drive it through
# the accessibility bus (pyatspi), typing with xdotool; xprop (x11-utils) sees the window manager
# ready; python3-pil takes the screenshots.
# qt6-charts-dev's CMake package needs Qt6OpenGL's, which Debian 12 does not pull in.
# fonts-noto-core draws the Arabic of names, addresses and notes in every style the printouts
# use: DejaVu, the fallback otherwise, has no Arabic in its italics.
# The Debian packages are built by cpack (dpkg-shlibdeps finds their libraries) and checked by
# lintian, desktop-file-validate, appstreamcli and man before the package test installs them.
packages=(
  build-essential cmake pkg-config clang-format
  qt6-base-dev qt6-base-dev-tools libqt6sql6-ibase qt6-translations-l10n
  qt6-charts-dev libqt6opengl6-dev
  firebird3.0-server firebird3.0-utils libfbclient2 firebird-dev
  libsodium-dev qtkeychain-qt6-dev dbus gnome-keyring
  fonts-liberation fonts-noto-core poppler-utils
  xvfb x11-xkb-utils x11-utils openbox xdotool at-spi2-core python3-pyatspi python3-pil
  dpkg-dev lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=
[ "$(id -u)" -eq 0 ] || SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
