#!/usr/bin/env bash
# Fetches JUCE 8 from Debian's own source package, checks it and unpacks it
# (with Debian's patches, then the project's own from cmake/juce-patches, in
# order) into a cache outside the clone. Prints the path of the unpacked tree
# on its last line. The tree is keyed by the project's patch set, so a changed,
# added or removed patch unpacks afresh. The system's apt configuration is
# left alone: the lists and the download cache are private to this script.
set -euo pipefail

version="8.0.6+ds-2"
upstream="8.0.6+ds"
cache="${QUILLARENT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quillarent}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
patches=("$root"/cmake/juce-patches/*.patch)
[ -e "${patches[0]}" ] || patches=()

# The key covers each patch's name and content.
patch_key=$(
    for p in "${patches[@]}"; do
        basename "$p"
        sha256sum < "$p"
    done | sha256sum | cut -c1-12
)
tree="$cache/juce-$upstream-$patch_key"

declare -A sha256=(
    ["juce_${version}.dsc"]=875f60aa9810331de2b41dcc3b2d3af86dbcb8bbb4571b30d26e34cc3f96db58
    ["juce_${upstream}.orig.tar.xz"]=4126ec8066866a1ccbc9cdd2beac712fd51e55ac7f24d8fdc45077b187a358ef
    ["juce_${version}.debian.tar.xz"]=98f781365d85d35639b5c47416b769c3d68ad9858c8559fc6c80bb95710976a1
)

if [ -f "$tree/.quillarent-unpacked" ]; then
    echo "$tree"
    exit 0
fi

apt_dir="$cache/apt"
download="$cache/download"
mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$download"

have_all() {
    for f in "${!sha256[@]}"; do
        [ -f "$download/$f" ] || return 1
        echo "${sha256[$f]}  $download/$f" | sha256sum -c --quiet - >/dev/null 2>&1 || return 1
    done
}

if ! have_all; then
    mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    if [ -z "$mirror" ]; then
        echo "fetch-juce: no URIs: line in /etc/apt/sources.list.d/debian.sources" >&2
        exit 1
    fi
    echo "deb-src $mirror trixie main" > "$apt_dir/sources.list"
    apt_opts=(
        -o "Dir::Etc::sourcelist=$apt_dir/sources.list"
        -o "Dir::Etc::sourceparts=/dev/null"
        -o "Dir::State::Lists=$apt_dir/lists"
        -o "Dir::Cache=$apt_dir/cache"
        -o "APT::Sandbox::User=root"
    )
    apt-get "${apt_opts[@]}" -q update >&2
    (cd "$download" && apt-get "${apt_opts[@]}" -q source --download-only "juce=$version" >&2)
fi

for f in "${!sha256[@]}"; do
    if ! echo "${sha256[$f]}  $download/$f" | sha256sum -c --quiet - >&2; then
        echo "fetch-juce: checksum mismatch for $f" >&2
        exit 1
    fi
done

rm -rf "$tree.partial"
dpkg-source -x "$download/juce_${version}.dsc" "$tree.partial" >&2
for p in "${patches[@]}"; do
    echo "fetch-juce: applying $(basename "$p")" >&2
    if ! patch -d "$tree.partial" -p1 --forward --batch --quiet < "$p" >&2; then
        echo "fetch-juce: $(basename "$p") does not apply" >&2
        rm -rf "$tree.partial"
        exit 1
    fi
done
touch "$tree.partial/.quillarent-unpacked"
rm -rf "$tree"
mv "$tree.partial" "$tree"
echo "$tree"
