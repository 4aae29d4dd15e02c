#!/bin/sh
# Installs the Debian packages Krannovelt builds with, when any is missing,
# and any further packages named as arguments (sh tools/setup.sh xvfb).
# Fast when everything is already there. Run as root on Debian 12.
set -e
PACKAGES="g++ make cmake pkg-config qt6-base-dev qt6-translations-l10n fonts-dejavu-core \
libgtest-dev libbenchmark-dev clang libclang-rt-14-dev \
desktop-file-utils appstream shared-mime-info hicolor-icon-theme dpkg-dev libxml2-utils lintian \
qt6-httpserver-dev qt6-websockets-dev libqt6sql6-sqlite libqt6sql6-psql libsodium-dev nlohmann-json3-dev \
qt6-charts-dev libqt6opengl6-dev postgresql chromium nodejs openssl xvfb xauth openbox $*"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
if [ -n "$missing" ]; then
  echo "Installing:$missing"
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends $missing || {
    apt-get update
    apt-get install -y --no-install-recommends $missing
  }
fi
# npm for the web page's browser test: Debian's own package, unless the
# installed Node.js brings its npm with it.
if ! command -v npm >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y --no-install-recommends npm
fi
