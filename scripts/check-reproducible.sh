#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the release artifacts twice and checks that the two builds are identical, byte for byte. The
# first build is scripts/release.sh as anyone runs it, into release/ (replaced). The second builds a
# copy of the same sources (the checkout's files as they are, in another folder, with fresh file times)
# under other conditions: another folder, user (nobody, when run as root) and home, a clock over a year
# ahead (faketime), another time zone, locale, umask and number of parallel jobs. When the builds
# differ, it names each artifact that differs and shows where inside (diffoscope when it is installed,
# else a checksum list of the files inside a package), and exits 1.
#   scripts/check-reproducible.sh
set -euo pipefail
top="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
first="$top/release"

command -v faketime >/dev/null || { echo "faketime is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

echo "first build: $first"
"$top/scripts/release.sh" "$first" >/dev/null

# The copy: the files git knows (tracked and new, not ignored) as they are in the checkout, deleted ones
# deleted, over a clone of this repository, so the copy has the same last commit. The clone copies the
# objects rather than sharing or linking them: the second build's user may not be able to enter this
# checkout's folder, and changing the copy's owner must not change the checkout's own files.
src="$scratch/other/source-folder"
second="$scratch/other/artifacts"
if git -C "$top" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git clone --quiet --no-hardlinks --no-checkout "$top" "$src"
    git -C "$src" checkout --quiet --detach "$(git -C "$top" rev-parse HEAD)"
    (cd "$top" && git ls-files -z --deleted | (cd "$src" && xargs -0 rm -f --))
    (cd "$top" && git ls-files -z --cached --others --exclude-standard |
        while IFS= read -r -d '' file; do if [ -e "$file" ]; then printf '%s\0' "$file"; fi; done |
        tar --null -T - -cf -) | tar -xmf - -C "$src"
else
    mkdir -p "$src"
    (cd "$top" && tar --exclude='./build*' --exclude=./release -cf - .) | tar -xmf - -C "$src"
fi

# Another locale, compiled into a private folder so that nothing is installed on the machine.
locales="$scratch/locales"
mkdir -p "$locales"
locale=fr_CH.UTF-8
localedef --no-archive -i fr_CH -f UTF-8 "$locales/$locale" >/dev/null 2>&1 ||
    { echo "the fr_CH locale could not be made (scripts/install-deps.sh installs locales)" >&2; exit 1; }

# The arm64 package's system root, the same packages as the first build's: a copy in the scratch folder,
# which the second build's user can read (the first build's lies in its user's home).
arm64_root="$scratch/arm64-sysroot"
cp -a "$("$top/scripts/arm64-sysroot.sh")" "$arm64_root"
"$top/scripts/arm64-sysroot.sh" "$arm64_root" >/dev/null

if [ "$(umask)" = 0002 ]; then mask=0022; else mask=0002; fi
mkdir -p "$scratch/home"
# The first build takes ZENTRAX_JOBS (default: every processor), the second about half as many.
first_jobs="${ZENTRAX_JOBS:-$(nproc)}"
jobs=$(( first_jobs > 1 ? (first_jobs + 1) / 2 : 2 ))
# Run as root (as CI does), the second build runs as the user nobody, owning its copy; otherwise only
# the user's name and home change.
user=reprobuilder
as_user=()
if [ "$(id -u)" -eq 0 ] && id nobody >/dev/null 2>&1 && command -v setpriv >/dev/null; then
    user=nobody
    as_user=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups)
    chmod 755 "$scratch"
    chown -R nobody: "$scratch/other" "$scratch/home"
fi
echo "second build: $second (user $user, umask $mask, TZ GMT-14, $locale, -j$jobs, clock 398 days 7 hours ahead)"
(
    umask "$mask"
    cd "$src"
    "${as_user[@]}" env LOCPATH="$locales" LANG="$locale" LC_ALL="$locale" LANGUAGE=fr_CH:fr TZ=GMT-14 \
        USER="$user" LOGNAME="$user" HOME="$scratch/home" ZENTRAX_JOBS="$jobs" ZENTRAX_ARM64_SYSROOT="$arm64_root" \
        faketime -f +34413180 "$src/scripts/release.sh" "$second" >/dev/null
)

# Within a package, the checksum of every file of its archives, to name the ones that differ, and the
# archives' listings, for their modes, owners and times.
contents() {
    local deb="$1" dir
    dir="$(mktemp -d -p "$scratch")"
    (cd "$dir" && ar x "$deb" && mkdir control data && tar -xf control.tar.* -C control && tar -xf data.tar.* -C data)
    (cd "$dir" && find . -type f -print0 | LC_ALL=C sort -z | xargs -0 sha256sum)
    (cd "$dir" && tar -tvf data.tar.* && tar -tvf control.tar.*)
}

status=0
if ! diff <(cd "$first" && ls) <(cd "$second" && ls); then
    echo "the two builds made different artifacts" >&2
    status=1
fi
for artifact in "$first"/*; do
    name="$(basename "$artifact")"
    [ -f "$second/$name" ] || continue
    if cmp -s "$artifact" "$second/$name"; then
        echo "identical: $name"
        continue
    fi
    status=1
    echo "DIFFERS: $name" >&2
    if command -v diffoscope >/dev/null; then
        diffoscope --no-progress --text - "$artifact" "$second/$name" | head -n 400 >&2 || true
    elif [[ "$name" == *.deb ]]; then
        diff <(contents "$artifact") <(contents "$second/$name") >&2 || true
    else
        cmp "$artifact" "$second/$name" >&2 || true
    fi
done
exit "$status"
