#!/usr/bin/env bash
# Installs a build into a temporary prefix, moves the prefix elsewhere (the
# install must not depend on where it was put), and then uses it as a user
# would: the installed programs run, and the outside project examples/consumer
# builds with find_package(LXStd) alone and switches its language offscreen.
# Usage: scripts/check-install.sh <build folder>
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: $0 <build folder>}" && pwd)"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

cmake --install "$build" --prefix "$tmp/first/usr" >/dev/null
mv "$tmp/first" "$tmp/moved"
prefix="$tmp/moved/usr"

fail() { echo "check-install: $*" >&2; exit 1; }

# Nothing installed may name the build or the first prefix.
if grep -rlF -e "$build" -e "$tmp/first" "$prefix" --include='*.cmake' --include='*.desktop'; then
    fail "the files above name the build folder or the first prefix"
fi

# The programs find the library relative to themselves, never in the build.
for f in "$prefix"/bin/* "$prefix"/lib/libLXStd.so.*.*; do
    runpath="$(readelf -d "$f" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
    case "$runpath" in
    "" | '$ORIGIN'/*) ;;
    *) fail "$f searches its libraries in $runpath" ;;
    esac
done

# The installed programs start from the moved prefix.
"$prefix/bin/lxpack" --version >/dev/null || fail "installed lxpack does not run"
for tool in lxpreview lxrecord lxresscan; do
    QT_QPA_PLATFORM=offscreen "$prefix/bin/$tool" --help >/dev/null || fail "installed $tool does not run"
done
LX_REGISTRY="$tmp/registry.ini" "$prefix/bin/GlotrixEd" -silent -reg ||
    fail "installed GlotrixEd does not run"
grep -qF "exe=$prefix/bin/GlotrixEd" "$tmp/registry.ini" ||
    fail "GlotrixEd did not register its installed path"
[ -f "$prefix/share/glotrix/lang/RUS.lng" ] || fail "the editor's packs are not installed"

# The Designer plug-in, with its packs beside it, loads from the moved prefix:
# Designer reports its page through the tests' driver plug-in.
plugin="$(find "$prefix" -name liblxxdsg.so -path '*/designer/*' | head -n1)"
if [ -f "$build/plugins/designer/liblxxdsg.so" ]; then
    [ -n "$plugin" ] || fail "the Designer plug-in is not installed"
    plugdir="$(dirname "$plugin")"
    [ -f "$plugdir/lxxdsg/lang/RUS.lng" ] && [ -f "$plugdir/lxxdsg/lang/ENU.lng" ] ||
        fail "the Designer plug-in's packs are not beside it"
    runpath="$(readelf -d "$plugin" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')"
    case "$runpath" in
    "" | '$ORIGIN'/*) ;;
    *) fail "$plugin searches its libraries in $runpath" ;;
    esac
    driver="$build/tests/ide/driver-plugins"
    if [ -x /usr/lib/qt6/bin/designer ] && [ -d "$driver" ]; then
        mkdir -p "$tmp/home" "$tmp/ide/lib"
        # the answers the install wizard would otherwise ask for when Designer starts
        printf '[Components]\nPalletePage=Glotrix\nToolBar=editToolBar\n' >"$tmp/ide/lib/LXStd.cfg"
        printf '<ui version="4.0"><widget class="QWidget" name="fX"/></ui>\n' >"$tmp/fX.ui"
        HOME="$tmp/home" XDG_CONFIG_HOME="$tmp/home/.config" XDG_DATA_HOME="$tmp/home/.local/share" \
            LX_REGISTRY="$tmp/registry.ini" LX_IDE_ROOT="$tmp/ide" QT_QPA_PLATFORM=offscreen \
            QT_PLUGIN_PATH="$(dirname "$plugdir"):$driver" LX_DSG_DRIVER_OUT="$tmp/report.txt" \
            timeout 60 /usr/lib/qt6/bin/designer "$tmp/fX.ui" >/dev/null 2>&1 || true
        grep -qx 'page=lx::TLXApp,lx::TLXForm,lx::TLXResource,lx::TLXWebApp' "$tmp/report.txt" 2>/dev/null ||
            fail "Designer did not show the installed plug-in's components"
    fi
fi

# The outside project, with nothing of the source tree but its own folder.
cp -r "$src/examples/consumer" "$tmp/consumer"
generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
cmake -S "$tmp/consumer" -B "$tmp/consumer-build" "${generator[@]}" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$tmp/consumer-build" >/dev/null
QT_QPA_PLATFORM=offscreen "$tmp/consumer-build/lxhello" --check 2>/dev/null
echo "check-install: installed tree, CMake package and outside project all right"
