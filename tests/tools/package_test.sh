#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a user gets it: made by CPack from this build,
# named quorvid_<version>_<architecture>.deb, extracted into a scratch root
# (nothing is installed on the system), its program answering --version
# there, its control fields, its files, and lintian finding no error.
# Usage: package_test.sh <build folder> <version> <Debian revision>
set -u
build=$1
version=$2
debian_version=$2-$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() { echo "FAIL: $*"; failed=1; }

arch=$(dpkg --print-architecture)
if ! cpack --config "$build/CPackConfig.cmake" -B "$work/out" > "$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    echo "FAIL: cpack"
    exit 1
fi
deb="$work/out/quorvid_${debian_version}_${arch}.deb"
if [ ! -f "$deb" ]; then
    ls "$work/out"
    echo "FAIL: no $deb"
    exit 1
fi

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvid ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$debian_version" ] || fail "Version: $(field Version)"
[ "$(field Architecture)" = "$arch" ] || fail "Architecture: $(field Architecture)"
[ "$(field Section)" = video ] || fail "Section: $(field Section)"
depends=$(field Depends)
# What the binary links (found by dpkg-shlibdeps) and what it opens at run
# time (named by hand).
for needed in "libc6 (" "libqt6widgets6 (" "libturbojpeg0 (" "libmpv2" \
              "fonts-ipafont-gothic | fonts-noto-cjk" "fonts-ipafont-mincho | fonts-noto-cjk" \
              "qt6-translations-l10n" "qt6-wayland"; do
    case "$depends" in
        *"$needed"*) ;;
        *) fail "Depends lacks $needed: $depends" ;;
    esac
done

root="$work/root"
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
for file in usr/bin/quorvid usr/share/applications/org.quorvid.Quorvid.desktop \
            usr/share/metainfo/org.quorvid.Quorvid.metainfo.xml \
            usr/share/icons/hicolor/scalable/apps/org.quorvid.Quorvid.svg \
            usr/share/icons/hicolor/48x48/apps/org.quorvid.Quorvid.png \
            usr/share/man/man1/quorvid.1.gz usr/share/doc/quorvid/copyright \
            usr/share/doc/quorvid/changelog.Debian.gz usr/share/quorvid/installed; do
    [ -f "$root/$file" ] || fail "no /$file in the package"
done
if readelf -S "$root/usr/bin/quorvid" | grep -q -e '\.debug_' -e '\.symtab'; then
    fail "the program is not stripped"
fi
out=$(env -u DISPLAY -u WAYLAND_DISPLAY "$root/usr/bin/quorvid" --version 2>&1)
[ "$out" = "Quorvid $version" ] || fail "--version of the extracted program: $out"
# The changelog's newest entry is this release.
head=$(gzip -dc "$root/usr/share/doc/quorvid/changelog.Debian.gz" | head -n 1)
[ "$head" = "quorvid ($debian_version) unstable; urgency=medium" ] || fail "changelog.Debian.gz begins: $head"

# lintian's errors fail; its warnings are shown.
lintian --fail-on error --no-tag-display-limit "$deb" > "$work/lintian.log" 2>&1
status=$?
cat "$work/lintian.log"
[ $status -eq 0 ] || fail "lintian (status $status)"

[ $failed -eq 0 ] && echo "package test passed: $(basename "$deb")"
exit $failed
