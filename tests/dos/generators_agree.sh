#!/bin/sh
# Builds the DOS programs again with the other CMake generator (Ninja for a
# Make build, Make for a Ninja build), in a folder of its own, and compares
# their bytes with those of the build at hand: the link order, and with it
# every byte, must not depend on the build tool.
#
# usage: generators_agree.sh SOURCE_DIR GENERATOR BUILD_DIR
# Ends with 77 (skipped) when the other build tool is not installed.
set -eu
source_dir=$1
generator=$2
build_dir=$3

if [ "$generator" = Ninja ]; then
    other="Unix Makefiles" tool=make package=make
else
    other=Ninja tool=ninja package=ninja-build
fi
if ! command -v "$tool" >/dev/null; then
    echo "$tool is missing: apt-get install $package"
    exit 77
fi

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
if ! (cd "$source_dir" && cmake --preset dos -B "$folder" -G "$other" -DBUILD_TESTING=OFF &&
      cmake --build "$folder" --target speedtst scrntext --parallel 4) >"$folder/log" 2>&1; then
    cat "$folder/log"
    exit 1
fi
status=0
for program in SPEEDTST.COM SCRNTEXT.COM; do
    if ! cmp "$build_dir/$program" "$folder/$program"; then
        echo "$program differs between the $generator build and the $other build"
        status=1
    fi
done
exit $status
