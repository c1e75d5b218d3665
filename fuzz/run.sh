#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer,
# UndefinedBehaviorSanitizer) in build/fuzz/ and runs each for SECONDS seconds:
#   pack_fuzzer          the pack reader and writer (seeds in fuzz/corpus/)
#   srrepository_fuzzer  the stored text of the resource-string repository
#                        (seeds in fuzz/seeds-srrepository/)
#
#   fuzz/run.sh [SECONDS] [TARGET...]     (default 60, both targets)
#
# One fuzzing process at a time (fork mode with one job, so that a finding is
# saved and fuzzing goes on). New corpus units go to build/fuzz/corpus/<target>,
# findings to build/fuzz/<target>-crash-* (and leak-*, timeout-*, oom-*); the
# seed folders are only read. Reproduce a finding with
#   build/fuzz/pack_fuzzer build/fuzz/pack_fuzzer-crash-...
# Exits 1 when anything was found.
set -euo pipefail

seconds=${1:-60}
shift || true
targets=("$@")
[[ ${#targets[@]} -gt 0 ]] || targets=(pack_fuzzer srrepository_fuzzer)
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
out=$root/build/fuzz
cxx=${CXX:-clang++}
mkdir -p "$out/obj"

common=(-std=c++20 -g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined
        -fno-sanitize-recover=undefined -I"$root")
icu=$(pkg-config --libs icu-uc icu-i18n 2>/dev/null || echo "-licui18n -licuuc -licudata")

# Rebuilds an object when its source or any header it included is newer.
stale() {
    local obj=$1 dep=$2
    [[ -f $obj && -f $dep ]] || return 0
    local f
    for f in $(sed -e 's/^[^:]*://' -e 's/\\$//' "$dep"); do
        [[ $f -nt $obj ]] && return 0
    done
    return 1
}

# Compiles one source into build/fuzz/obj unless it is up to date; prints the object.
object() {
    local src=$1 name obj
    name=$(basename "$(dirname "$src")")_$(basename "${src%.cpp}")
    obj=$out/obj/$name.o
    if stale "$obj" "$out/obj/$name.d"; then
        echo "compiling ${src#"$root"/}" >&2
        "$cxx" "${common[@]}" -fsanitize=fuzzer-no-link -MMD -MF "$out/obj/$name.d" \
            -c "$src" -o "$obj"
    fi
    echo "$obj"
}

pack_objs=()
for src in "$root"/engine/*.cpp "$root"/platform/*.cpp; do
    pack_objs+=("$(object "$src")")
done
echo "linking build/fuzz/pack_fuzzer"
# shellcheck disable=SC2086 # $icu is a list of linker flags
"$cxx" "${common[@]}" -fsanitize=fuzzer "$root/fuzz/pack_fuzzer.cpp" "${pack_objs[@]}" $icu \
    -o "$out/pack_fuzzer"
echo "linking build/fuzz/srrepository_fuzzer"
"$cxx" "${common[@]}" -fsanitize=fuzzer "$root/fuzz/srrepository_fuzzer.cpp" \
    "$(object "$root/runtime/uSRRepositoryText.cpp")" -o "$out/srrepository_fuzzer"

cd "$out"
rm -f fuzz-*.log
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
status=0
for target in "${targets[@]}"; do
    case $target in
    pack_fuzzer) seeds=$root/fuzz/corpus extra=(-dict="$root/fuzz/pack.dict") ;;
    srrepository_fuzzer) seeds=$root/fuzz/seeds-srrepository extra=() ;;
    *) echo "unknown target $target" >&2; exit 2 ;;
    esac
    mkdir -p "$out/corpus/$target"
    echo "fuzzing $target for $seconds s"
    "./$target" -fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
        -max_total_time="$seconds" -max_len=4096 -timeout=10 "${extra[@]}" \
        -artifact_prefix="$out/$target-" "$out/corpus/$target" "$seeds" || status=$?
done

found=$(find "$out" -maxdepth 1 -type f \( -name '*crash-*' -o -name '*leak-*' -o -name '*timeout-*' \
    -o -name '*oom-*' \) | sort)
if [[ -n $found ]]; then
    echo "findings in build/fuzz:"
    echo "$found" | sed "s|^$out/|  |"
    exit 1
fi
exit "$status"
