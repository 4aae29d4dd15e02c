#!/bin/sh
# Builds the Debian package from the build folder into a temporary folder and
# checks its name, its dependencies on the Qt 6 run-time packages, and that
# its files sit under /usr where Debian and the desktop expect them (the game
# in /usr/games); runs lintian on it, which must report no error and no
# warning but those overridden with their reasons in
# desktop/krannovelt.lintian-overrides; then unpacks it and runs the
# installed-tree test on the unpacked /usr.
#   check_deb.sh BUILD_DIR APP_ID INSTALLED_TREE_TEST
set -eu
build=$1
app_id=$2
tree_test=$3

for tool in cpack dpkg-deb; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed"
    exit 0
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/krannovelt-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

(cd "$build" && cpack -G DEB -B "$work/out")
set -- "$work"/out/krannovelt_*.deb
[ -f "$1" ] || { echo "FAIL: cpack made no krannovelt_*.deb"; ls -l "$work/out"; exit 1; }
deb=$1
echo "Built $(basename "$deb")"
dpkg-deb --info "$deb"

[ "$(dpkg-deb --field "$deb" Package)" = krannovelt ] || fail "the package is not named krannovelt"
[ "$(dpkg-deb --field "$deb" Section)" = games ] || fail "the package is not in section games"
depends=$(dpkg-deb --field "$deb" Depends)
for package in libqt6charts6 libqt6widgets6 libqt6gui6 libqt6core6 qt6-translations-l10n; do
  echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" || fail "Depends lacks $package: $depends"
done

dpkg-deb --contents "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$work/contents"
for path in /usr/games/krannovelt /usr/bin/krannovelt-cli /usr/share/krannovelt/IndexKrannovelt.hlp \
  /usr/share/doc/krannovelt/copyright /usr/share/doc/krannovelt/changelog.gz \
  /usr/share/man/man6/krannovelt.6.gz /usr/share/man/man1/krannovelt-cli.1.gz \
  /usr/share/lintian/overrides/krannovelt \
  "/usr/share/applications/$app_id.desktop" "/usr/share/metainfo/$app_id.metainfo.xml" \
  /usr/share/mime/packages/krannovelt.xml /usr/share/icons/hicolor/48x48/apps/krannovelt.png \
  /usr/share/icons/hicolor/scalable/apps/krannovelt.svg \
  /usr/share/icons/hicolor/48x48/mimetypes/application-x-krannovelt.png; do
  grep -qx "$path" "$work/contents" || fail "the package lacks $path"
done
# Outside /usr, or a cache that the system's triggers own, would clash.
if grep -v -e '^/usr/' -e '^/$' "$work/contents"; then fail "the package has files outside /usr (above)"; fi
if grep -e '/mime/mime\.cache$' -e '/mimeinfo\.cache$' -e '/icon-theme\.cache$' "$work/contents"; then
  fail "the package carries a desktop cache (above)"
fi

# Debian's own checks. An error or a warning that has to stay is overridden
# in desktop/krannovelt.lintian-overrides, with its reason.
if command -v lintian >/dev/null 2>&1; then
  echo "lintian:"
  # Overridden tags show as O: lines; lintian counts them as failures when
  # it shows them, so the verdict is read from its report.
  lintian --fail-on none --show-overrides "$deb" >"$work/lintian" 2>&1 || fail "lintian did not run"
  grep -v 'running with root privileges' "$work/lintian" || true
  if grep -q '^[EW]: ' "$work/lintian"; then
    fail "lintian reports an error or a warning that no override explains (above)"
  fi
else
  fail "lintian is not installed (sh tools/setup.sh installs it)"
fi

# Unpacked, the tree works as installed; the file-type database is made the
# way the package's trigger makes it on the target system.
dpkg-deb --extract "$deb" "$work/root"
if command -v update-mime-database >/dev/null 2>&1; then
  update-mime-database "$work/root/usr/share/mime"
  KRANNOVELT_TEST_PREFIX="$work/root/usr" KRANNOVELT_TEST_GAME_DIR=games XDG_DATA_DIRS="$work/root/usr/share:/usr/share" QT_QPA_PLATFORM=offscreen \
    "$tree_test" || fail "the installed-tree test failed on the unpacked package"
else
  echo "SKIP: update-mime-database is not installed; the unpacked tree is not tested"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the package failed"
  exit 1
fi
echo "The package is complete."
