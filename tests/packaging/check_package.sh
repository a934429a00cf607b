#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR, unpacks it into a scratch root and checks that its
# files stand where the desktop, the menu and man look for them.
set -euo pipefail
build=$1 version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
(cd "$work" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1) ||
  { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/out/vantorix_"$version"_*.deb)
dpkg-deb -x "$deb" "$work/root"
fail=0
for f in usr/bin/vantorix usr/bin/vantorix-dump \
    usr/share/applications/vantorix.desktop usr/share/mime/packages/vantorix.xml \
    usr/share/icons/hicolor/scalable/apps/vantorix.svg \
    usr/share/icons/hicolor/16x16/apps/vantorix.png usr/share/icons/hicolor/32x32/apps/vantorix.png \
    usr/share/icons/hicolor/48x48/apps/vantorix.png usr/share/icons/hicolor/128x128/apps/vantorix.png \
    usr/share/icons/hicolor/256x256/apps/vantorix.png \
    usr/share/man/man1/vantorix.1.gz usr/share/man/man1/vantorix-dump.1.gz \
    usr/share/doc/vantorix/copyright; do
  [ -e "$work/root/$f" ] || { echo "missing from the package: /$f"; fail=1; }
done
[ -x "$work/root/usr/bin/vantorix" ] || { echo "/usr/bin/vantorix is not executable"; fail=1; }
# The SQLite extension, in the library directory (multiarch or not, as the build's prefix gives).
module=$(find "$work/root/usr/lib" -name vantorix_sqlite.so | head -n 1)
[ -n "$module" ] || { echo "missing from the package: vantorix_sqlite.so in /usr/lib"; fail=1; }
if [ -n "$module" ] && command -v sqlite3 >/dev/null; then
  sqlite3 :memory: ".load ${module%.so}" "SELECT 1" >/dev/null ||
    { echo "sqlite3 cannot load the packaged extension"; fail=1; }
fi
"$work/root/usr/bin/vantorix-dump" --version | grep -qx "vantorix-dump $version" ||
  { echo "the packaged vantorix-dump does not say version $version"; fail=1; }
"$work/root/usr/bin/vantorix" --version | grep -qx "vantorix $version" ||
  { echo "the packaged vantorix does not say version $version"; fail=1; }
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/root/usr/share/applications/vantorix.desktop" || fail=1
fi
zcat "$work/root/usr/share/man/man1/vantorix.1.gz" | grep -q '^\.TH VANTORIX 1' ||
  { echo "vantorix.1.gz is not the manual page"; fail=1; }
depends=$(dpkg-deb -f "$deb" Depends)
grep -q 'libqt6widgets6' <<<"$depends" || { echo "Depends lacks the Qt widgets library: $depends"; fail=1; }
[ "$(dpkg-deb -f "$deb" Section)" = utils ] || { echo "section is not utils"; fail=1; }
exit $fail
