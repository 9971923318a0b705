#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/arm64-sysroot.sh replaces only a folder it made: named a folder holding other files, or a file,
# it refuses before downloading anything and leaves them as they were.
#   arm64sysroot_test.sh SCRIPT SCRATCH
set -eu
script="$1"
scratch="$2"
rm -rf -- "$scratch"
mkdir -p -- "$scratch/folder"
echo kept >"$scratch/folder/file"
echo kept >"$scratch/file"
for named in "$scratch/folder" "$scratch/file"; do
    if "$script" "$named" >"$scratch/out" 2>&1; then
        echo "accepted $named:" && cat "$scratch/out"
        exit 1
    fi
    grep -q "is not an arm64 system root this script made" "$scratch/out" || { cat "$scratch/out"; exit 1; }
done
[ "$(cat "$scratch/folder/file")" = kept ] && [ "$(cat "$scratch/file")" = kept ] && [ "$(ls -A "$scratch/folder")" = file ]
