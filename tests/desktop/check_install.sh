#!/bin/sh
# Installs the build into a temporary prefix and checks that every file is
# where a Linux desktop looks for it, that the menu entry and the metadata
# pass the desktop's own validators (where they are installed), and then
# runs the installed-tree test against the result.
#   check_install.sh BUILD_DIR APP_ID INSTALLED_TREE_TEST
set -eu
build=$1
app_id=$2
tree_test=$3

prefix=$(mktemp -d "${TMPDIR:-/tmp}/krannovelt-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT INT TERM
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix"

# Every file the desktop needs, and nothing else.
expected=$(mktemp)
actual=$(mktemp)
trap 'rm -rf "$prefix" "$expected" "$actual"' EXIT INT TERM
{
  echo bin/krannovelt
  echo bin/krannovelt-cli
  echo bin/krannovelt-server
  echo share/man/man1/krannovelt-server.1.gz
  echo lib/systemd/system/krannovelt-server.service
  echo share/krannovelt/IndexKrannovelt.hlp
  echo share/doc/krannovelt/copyright
  echo share/doc/krannovelt/changelog.gz
  echo share/man/man6/krannovelt.6.gz
  echo share/man/man1/krannovelt-cli.1.gz
  echo "share/applications/$app_id.desktop"
  echo "share/metainfo/$app_id.metainfo.xml"
  echo share/mime/packages/krannovelt.xml
  for context in apps/krannovelt mimetypes/application-x-krannovelt; do
    echo "share/icons/hicolor/scalable/$context.svg"
    for size in 16 22 24 32 48 64 128 256; do
      echo "share/icons/hicolor/${size}x$size/$context.png"
    done
  done
} | sort >"$expected"
# The caches the install rebuilt are the desktop's, not ours.
(cd "$prefix" && find . -type f | sed 's|^\./||' |
  grep -v -e '^share/mime/[^p]' -e '^share/applications/mimeinfo\.cache$' | sort) >"$actual"
if ! diff -u "$expected" "$actual"; then
  fail "installed files differ from the list above (- missing, + unexpected)"
fi

for program in krannovelt krannovelt-cli; do
  [ -x "$prefix/bin/$program" ] || fail "bin/$program is not executable"
done

# The menu entry.
entry="$prefix/share/applications/$app_id.desktop"
for line in 'Type=Application' 'Name=Krannovelt' 'Comment=Свободно расспространяемая игра в Точки' \
  'Exec=krannovelt %f' 'Icon=krannovelt' 'Categories=Game;BoardGame;' 'MimeType=application/x-krannovelt;'; do
  grep -qxF "$line" "$entry" || fail "$app_id.desktop lacks the line: $line"
done

# The metadata names the menu entry and summarises the game in both languages.
meta="$prefix/share/metainfo/$app_id.metainfo.xml"
grep -qF "<id>$app_id</id>" "$meta" || fail "metainfo id is not $app_id"
grep -qF "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$meta" ||
  fail "metainfo does not launch $app_id.desktop"
grep -qF '<summary xml:lang="ru">Свободно расспространяемая игра в Точки</summary>' "$meta" ||
  fail "metainfo lacks the Russian summary"
grep -q '<summary>[A-Za-z]' "$meta" || fail "metainfo lacks the English summary"

# The file type: glob, header match and icon.
mime="$prefix/share/mime/packages/krannovelt.xml"
for text in 'type="application/x-krannovelt"' '<comment>Игра в точки</comment>' 'pattern="*.knv"' \
  'value="Ombrelunaquestrix - Krannovelt ver.0.1"' '<generic-icon name="krannovelt"/>'; do
  grep -qF "$text" "$mime" || fail "krannovelt.xml lacks $text"
done

if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" || fail "desktop-file-validate rejects $app_id.desktop"
else
  echo "SKIP: desktop-file-validate is not installed (Debian package desktop-file-utils)"
fi
if command -v appstreamcli >/dev/null 2>&1; then
  appstreamcli validate --no-net "$meta" || fail "appstreamcli rejects $app_id.metainfo.xml"
else
  echo "SKIP: appstreamcli is not installed (Debian package appstream)"
fi
if command -v xmllint >/dev/null 2>&1; then
  for svg in "$prefix"/share/icons/hicolor/scalable/*/*.svg; do
    xmllint --noout "$svg" || fail "$svg is not well-formed"
  done
  xmllint --noout "$mime" || fail "krannovelt.xml is not well-formed"
fi
if command -v update-mime-database >/dev/null 2>&1; then
  [ -f "$prefix/share/mime/mime.cache" ] || fail "the install did not rebuild the file-type database"
  grep -qx 'application/x-krannovelt:\*\.knv' "$prefix/share/mime/globs" ||
    fail "the file-type database has no *.knv"
else
  echo "SKIP: update-mime-database is not installed (Debian package shared-mime-info)"
fi

# The manual pages read without a warning from man, and name their program
# as whatis shows it.
if command -v man >/dev/null 2>&1; then
  for page in man6/krannovelt.6.gz man1/krannovelt-cli.1.gz; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$prefix/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "man warns about $page: $warnings"
    program=$(basename "$page" | sed 's/\.[16]\.gz$//')
    lexgrog "$prefix/share/man/$page" | grep -qF ": \"$program - " || fail "$page does not name $program"
  done
else
  echo "SKIP: man is not installed (Debian package man-db)"
fi
# The installed tree as the desktop sees it.
KRANNOVELT_TEST_PREFIX=$prefix XDG_DATA_DIRS="$prefix/share:/usr/share" QT_QPA_PLATFORM=offscreen \
  "$tree_test" || fail "the installed-tree test failed"

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) of the installed tree failed"
  exit 1
fi
echo "The installed tree is complete."
