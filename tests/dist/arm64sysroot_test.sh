#!/bin/sh
# SPDX-License-Identifier: MIT
# scripts/arm64-sysroot.sh replaces only a folder it made: named a folder holding other files, or a file,
# it refuses before downloading anything and leaves them as they were. Given a copy of a root made
# elsewhere, it renames the paths in the copy's file lists as text, whatever characters the two paths hold.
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
[ "$(cat "$scratch/folder/file")" = kept ]
[ "$(cat "$scratch/file")" = kept ]
[ "$(ls -A "$scratch/folder")" = file ]

# A copy, with the stamp of the script's packages, whose lists name a path with a dot; it now lies where
# the path holds an ampersand and a space.
copy="$scratch/a&b c/root"
mkdir -p -- "$copy/var/lib/dpkg/info"
made="$(bash -c 'eval "$(sed -n "/^packages=(/,/)$/p" "$1")" && echo "packages: ${packages[*]}"' sh "$script")"
printf '%s\nat: %s\n' "$made" /made/el.se >"$copy/.zentrax-sysroot"
printf '/made/el.se\n/made/el.se/usr/lib/libx.so\n/made/elxse/other\n' >"$copy/var/lib/dpkg/info/x.list"
[ "$("$script" "$copy")" = "$copy" ]
printf '%s\n%s\n%s\n' "$copy" "$copy/usr/lib/libx.so" /made/elxse/other | cmp - "$copy/var/lib/dpkg/info/x.list"
[ "$(sed -n 2p "$copy/.zentrax-sysroot")" = "at: $copy" ]
