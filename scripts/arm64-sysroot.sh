#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the arm64 system root the cross build compiles and links against and qemu-aarch64 runs in: the
# arm64 packages of Debian's Qt, GoogleTest, Google Benchmark and OpenSSL with all they depend on,
# unpacked into one folder, and a dpkg database of them so that dpkg-shlibdeps can name the packages the
# arm64 programs need. Prints the folder's path; does nothing more when it is already made.
#   scripts/arm64-sysroot.sh [folder]      default: $XDG_CACHE_HOME/zentrax/arm64-sysroot (~/.cache/...)
#
# The host's package state is never touched: apt runs with a state, cache and status file of its own
# under the folder, for the arm64 architecture alone, and only downloads. No package's scripts run. The
# folder is filled under another name and renamed when complete, so an interrupted run leaves nothing
# that a later run would take for a system root. The dpkg database names each file by its path on this
# machine (the folder's own path in front), which is what dpkg-shlibdeps asks it by; given a copy made
# elsewhere, the script renames the files in the database to the copy's path.
set -euo pipefail

packages=(libc6-dev libstdc++-12-dev qt6-base-dev qt6-qpa-plugins libgl-dev libgtest-dev libgmock-dev
          libbenchmark-dev libssl-dev)

root="${1:-${XDG_CACHE_HOME:-$HOME/.cache}/zentrax/arm64-sysroot}"
root="$(realpath -m -- "$root")"
# The stamp: the packages asked for, and the folder the database's file lists name.
made="packages: ${packages[*]}"
if [ -f "$root/.zentrax-sysroot" ] && [ "$(sed -n 1p "$root/.zentrax-sysroot")" = "$made" ]; then
    at="$(sed -n 's/^at: //p' "$root/.zentrax-sysroot")"
    if [ "$at" != "$root" ]; then
        # A copy made elsewhere: its file lists are given this folder's path, both paths taken as text.
        perl -pi -e 'BEGIN { ($at, $to) = splice @ARGV, 0, 2 } s/^\Q$at\E/$to/' -- "$at" "$root" \
            "$root"/var/lib/dpkg/info/*.list
        printf '%s\nat: %s\n' "$made" "$root" >"$root/.zentrax-sysroot"
    fi
    echo "$root"
    exit 0
fi

# The folder is replaced when made (its packages' list may have changed), so it must be one this script
# made, or new: any other folder named by mistake is left as it is.
if [ -e "$root" ] && [ ! -f "$root/.zentrax-sysroot" ] && [ -n "$(ls -A -- "$root" 2>/dev/null || echo file)" ]; then
    echo "arm64-sysroot.sh: $root is not an arm64 system root this script made; name a new folder" >&2
    exit 1
fi

# A folder of this run's own beside the root, so that runs at the same time (two test commands) never
# share one; removed on every road out.
mkdir -p -- "$(dirname -- "$root")"
work="$(mktemp -d -- "$root.partial.XXXXXX")"
trap 'rm -rf -- "$work"' EXIT
mkdir -p "$work/apt/state/lists/partial" "$work/apt/cache/archives/partial" "$work/tree/var/lib/dpkg/info"
: >"$work/apt/status"
# The host's sources and settings (its mirror and proxy), with everything apt would write kept here, and
# without the host's hooks: those run after an update or around dpkg would act on the host's own state
# (Debian's appstream refreshes the host's software catalogue after every update).
printf '#clear %s;\n' APT::Update::Pre-Invoke APT::Update::Post-Invoke APT::Update::Post-Invoke-Success \
    DPkg::Pre-Invoke DPkg::Post-Invoke DPkg::Pre-Install-Pkgs >"$work/apt/hooks.conf"
apt_private=(-c "$work/apt/hooks.conf" -o "Dir::State=$work/apt/state" -o "Dir::Cache=$work/apt/cache"
             -o "Dir::State::status=$work/apt/status"
             -o "APT::Architecture=arm64" -o "APT::Architectures::=arm64" -o "APT::Get::List-Cleanup=false"
             -o "Debug::NoLocking=true" -o "APT::Install-Recommends=false")
# apt downloads as its own user, who cannot write into this user's folder; as root it may stay root.
if [ "$(id -u)" -eq 0 ]; then
    apt_private+=(-o "APT::Sandbox::User=root")
fi
apt-get "${apt_private[@]}" -qq update >&2
apt-get "${apt_private[@]}" -qq -y --download-only install "${packages[@]}" >&2

# Every package unpacked, and entered into the database as installed: its control fields, its files, and
# the shared-library files (shlibs, symbols) dpkg-shlibdeps reads.
tree="$work/tree"
status="$tree/var/lib/dpkg/status"
: >"$status"
for deb in "$work"/apt/cache/archives/*.deb; do
    dpkg-deb -x "$deb" "$tree"
    # One architecture, so the database keeps dpkg's first layout, the files named by the package alone.
    name="$(dpkg-deb -f "$deb" Package)"
    dpkg-deb -f "$deb" | sed '1a Status: install ok installed' >>"$status"
    echo >>"$status"
    dpkg-deb --fsys-tarfile "$deb" | tar -t | sed -e 's|^\./|/|' -e 's|/$||' -e '/^$/d' -e "s|^|$root|" \
        >"$tree/var/lib/dpkg/info/$name.list"
    control="$work/control"
    dpkg-deb -e "$deb" "$control"
    for part in shlibs symbols; do
        [ -f "$control/$part" ] && cp "$control/$part" "$tree/var/lib/dpkg/info/$name.$part"
    done
    rm -rf -- "$control"
done
: >"$tree/var/lib/dpkg/available"
mkdir -p "$tree/var/lib/dpkg/updates" "$tree/var/lib/dpkg/triggers"

# The packages' own files, and nothing of apt's: the downloads are not kept. A run that finished first
# with the same packages keeps its root, which may be in use already.
printf '%s\nat: %s\n' "$made" "$root" >"$tree/.zentrax-sysroot"
if ! { [ -f "$root/.zentrax-sysroot" ] && [ "$(sed -n 1p "$root/.zentrax-sysroot")" = "$made" ]; }; then
    rm -rf -- "$root"
    mv -- "$tree" "$root"
fi
echo "$root"
