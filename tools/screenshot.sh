#!/bin/sh
# Takes the README's picture, docs/screenshot.png: the game's real window on
# a virtual X server (Xvfb), at twice the pixel density, while a small driver
# plays a short game in it by clicking on the field; the driver then grabs
# the window from the X server's screen. Run as root on Debian 12, from
# anywhere; the picture is written into the repository.
#   sh tools/screenshot.sh [OUT.png]
# builds in ./build like the other scripts, or in $BUILD_DIR when set.
set -e
cd "$(dirname "$0")/.."
out=${1:-docs/screenshot.png}
build=${BUILD_DIR:-build}

# The virtual X server (also used by the window-manager tests).
sh tools/setup.sh

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target krannovelt_screenshot_driver -j"$(nproc)"
mkdir -p "$(dirname "$out")"

# A fixed X screen and font resolution, whatever the machine's settings.
env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY QT_SCALE_FACTOR=2 QT_FONT_DPI=96 \
  xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24 -dpi 96 -nolisten tcp" \
  "$build/desktop/krannovelt_screenshot_driver" "$out"
