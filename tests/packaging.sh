#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The desktop files pass the ecosystem's own validators, and the Debian
# package carries its real dependencies and runs from where it unpacks.
#   packaging.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
src=$1
build=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

desktop-file-validate "$src/data/org.example.Quillon.desktop"
appstreamcli validate --no-net "$src/data/org.example.Quillon.metainfo.xml"

(cd "$build" && cpack -G DEB -B "$work/pkg" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; exit 1; }
deb=$(ls "$work"/pkg/quillon_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6widgets6 libcups2 libheif1 libjpeg62-turbo libdlib19.1 libdlib-data fonts-liberation2 qt6-image-formats-plugins; do
    case "$depends" in
        *"$needed"*) ;;
        *) echo "Depends lacks $needed: $depends"; exit 1 ;;
    esac
done
dpkg -x "$deb" "$work/root"
for f in usr/bin/quillon usr/share/applications/org.example.Quillon.desktop \
         usr/share/metainfo/org.example.Quillon.metainfo.xml usr/share/man/man1/quillon.1 \
         usr/share/icons/hicolor/scalable/apps/org.example.Quillon.svg \
         usr/share/icons/hicolor/48x48/apps/org.example.Quillon.png; do
    [ -f "$work/root/$f" ] || { echo "missing from the package: $f"; exit 1; }
done
version=$(QT_QPA_PLATFORM=offscreen "$work/root/usr/bin/quillon" --version)
[ "$version" = "quillon 1.3.2" ] || { echo "unexpected --version: $version"; exit 1; }
echo "package ok: $(basename "$deb")"
