#!/usr/bin/env bash
# Builds the Debian package of a build folder with CPack and checks it: the
# files it must hold, dependencies found by dpkg-shlibdeps, the desktop files
# validated, lintian without errors or warnings (the findings the single
# package brings are stated in data/debian/lintian-overrides), and apt able
# to install it (simulated: nothing changes on this machine).
# Usage: scripts/check-package.sh <build folder>
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: $0 <build folder>}" && pwd)"
fail() { echo "check-package: $*" >&2; exit 1; }

version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
deb="$build/glotrix_${version}_$(dpkg --print-architecture).deb"
rm -f "$deb"
(cd "$build" && cpack -G DEB >"$build/cpack.log" 2>&1) || fail "cpack failed: $(cat "$build/cpack.log")"
[ -f "$deb" ] || fail "cpack made no $deb"

contents="$(dpkg-deb -c "$deb" | awk '{print $6 ($7 ? " " $7 " " $8 : "")}')"
for f in ./usr/bin/GlotrixEd ./usr/bin/lxpack ./usr/bin/lxpreview ./usr/bin/lxresscan ./usr/bin/lxrecord \
    "./usr/lib/libLXStd.so.$version" "./usr/lib/libLXStd.so.${version%%.*} -> libLXStd.so.$version" \
    "./usr/lib/libLXStd.so -> libLXStd.so.${version%%.*}" \
    ./usr/include/lxstd/runtime/uLexivane.h ./usr/include/lxstd/engine/uEngine.h \
    ./usr/lib/cmake/LXStd/LXStdConfig.cmake ./usr/lib/cmake/LXStd/LXStdFunctions.cmake \
    ./usr/share/glotrix/lang/RUS.lng ./usr/share/glotrix/lang/ENU.lng \
    ./usr/share/applications/org.glotrix.GlotrixEd.desktop \
    ./usr/share/metainfo/org.glotrix.GlotrixEd.metainfo.xml \
    ./usr/share/mime/packages/org.glotrix.GlotrixEd.xml \
    ./usr/share/icons/hicolor/scalable/apps/org.glotrix.GlotrixEd.svg \
    ./usr/share/icons/hicolor/48x48/apps/org.glotrix.GlotrixEd.png \
    ./usr/share/man/man1/GlotrixEd.1.gz ./usr/share/man/man1/lxpack.1.gz \
    ./usr/share/doc/glotrix/copyright ./usr/share/doc/glotrix/changelog.gz; do
    grep -qxF "$f" <<<"$contents" || fail "the package lacks $f"
done
if grep -E '^\./(usr/)?(tests?|bench|fuzz)/|_test|\.a$' <<<"$contents"; then
    fail "the package holds the files above, which belong to the build only"
fi

depends="$(dpkg-deb -f "$deb" Depends)"
for d in libc6 libqt6widgets6 libicu libcurl4; do
    grep -q "$d" <<<"$depends" || fail "Depends lacks $d: $depends"
done

desktop-file-validate "$src/data/org.glotrix.GlotrixEd.desktop"
appstreamcli validate --no-net "$src/data/org.glotrix.GlotrixEd.metainfo.xml" >/dev/null ||
    fail "appstreamcli validate failed"

# The menu entry, as a desktop launches it: with a pack, the editor gets
# "-p<pack>" (its folder opens); without one, no argument (the last folder).
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/bin"
printf '#!/bin/sh\nprintf "%%s\\n" "$#" "$@" >"%s/args.new" && mv "%s/args.new" "%s/args"\n' \
    "$tmp" "$tmp" "$tmp" >"$tmp/bin/GlotrixEd"
chmod +x "$tmp/bin/GlotrixEd"
launched() { # launched <expected argument lines> [file]
    rm -f "$tmp/args"
    env -u DISPLAY -u WAYLAND_DISPLAY PATH="$tmp/bin:$PATH" \
        gio launch "$src/data/org.glotrix.GlotrixEd.desktop" "${@:2}" 2>/dev/null
    for _ in $(seq 100); do [ -f "$tmp/args" ] && break; sleep 0.1; done
    [ "$(cat "$tmp/args" 2>/dev/null)" = "$1" ] ||
        fail "the menu entry started GlotrixEd with '$(cat "$tmp/args" 2>/dev/null)', not '$1'"
}
launched $'1\n-p/tmp/my packs/RUS.lng' "/tmp/my packs/RUS.lng"
launched "0"

# The .lng file type: valid, and known by its name once registered.
xmllint --noout "$src/data/org.glotrix.GlotrixEd.mime.xml"
mkdir -p "$tmp/mime/packages"
cp "$src/data/org.glotrix.GlotrixEd.mime.xml" "$tmp/mime/packages/"
update-mime-database "$tmp/mime" >/dev/null 2>&1 || fail "update-mime-database failed"
grep -q '^application/x-glotrix-pack:\*\.lng$' "$tmp/mime/globs" || fail "*.lng is not registered"

if command -v lintian >/dev/null; then
    findings="$(lintian --fail-on none "$deb" 2>/dev/null || true)"
    if grep -E '^[EW]:' <<<"$findings"; then
        fail "lintian reports the findings above"
    fi
else
    echo "check-package: lintian is not installed, not run"
fi

apt-get install --simulate -qq "$deb" >/dev/null 2>"$build/apt-simulate.log" ||
    fail "apt cannot install $deb: $(cat "$build/apt-simulate.log")"
echo "check-package: $(basename "$deb") all right"
