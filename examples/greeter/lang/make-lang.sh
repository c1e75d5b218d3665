#!/usr/bin/env bash
# Rebuilds the greeter's packs and its resource file.
# usage: examples/greeter/lang/make-lang.sh [BUILD_DIR]   (default: build/default)
set -euo pipefail
cd "$(dirname "$0")"
BUILD="${1:-../../../build/default}"
lxpack() { "$BUILD/tools/lxpack/lxpack" --sep . "$@"; }
rm -f RUS.lng ENU.lng
lxpack new RUS.lng --encoding UTF8 --lcid 1049
lxpack new ENU.lng --encoding UTF8 --lcid 1033
while IFS=$'\t' read -r path rus enu; do
    [[ -z "$path" ]] && continue
    lxpack set RUS.lng "$path" "$rus"
    lxpack set ENU.lng "$path" "$enu"
done <<'TABLE'
fGreeter.windowTitle	Приветствие	Greeter
fGreeter.lblHello.text	Здравствуйте!	Hello!
fGreeter.btnClose.text	Закрыть	Close
TABLE
"$BUILD/tools/lxrecord/lxrecord" make ../greeter.lxres --exists --pack RUS.lng --folder '\lang\' --unit fGreeter.ui
