#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# tools/check-includes on small planted trees: each bad include or link is
# reported and fails the check; includes along the direction pass.
# Usage: check_includes_test.sh <path of check-includes>
set -u
checker=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0

# $1: expected status, $2: file to plant (under the tree), $3: its line
plant() {
    expect=$1; file=$2; line=$3
    tree="$work/tree$$_$(printf '%s' "$file$line" | cksum | cut -d' ' -f1)"
    mkdir -p "$(dirname "$tree/$file")"
    printf '%s\n' "$line" > "$tree/$file"
    out=$("$checker" "$tree" 2>&1)
    status=$?
    if [ $status -ne "$expect" ]; then
        echo "FAIL: $file with '$line': status $status, expected $expect"
        echo "$out"
        failed=1
    elif [ "$expect" -ne 0 ] && ! printf '%s\n' "$out" | grep -qF "$file"; then
        echo "FAIL: $file with '$line' not named in the report:"
        echo "$out"
        failed=1
    fi
}

# Against the direction.
plant 1 src/imaging/A.cpp '#include "movie/MoviePlayer.h"'
plant 1 src/movie/A.h '#include "imaging/PictureBox.h"'
plant 1 src/core/A.h '  #  include "platform/Screen.h"'
plant 1 src/settings/A.cpp '#include "media/MediaKind.h"'
plant 1 src/catalog/A.cpp '#include "print/PrintWindow.h"'
plant 1 src/playback/A.cpp '#include "app/MainWindow.h"'
plant 1 src/media/A.cpp '#include "../playback/Sequencer.h"'
plant 1 tests/media/a_test.cpp '#include "playback/Sequencer.h"'
plant 1 tests/core/a_test.cpp '#include "app/MainWindow.h"'
plant 1 tests/support/A.h '#include "core/Twips.h"'
plant 1 src/settings/CMakeLists.txt 'quorvid_library(settings SOURCES A.cpp PUBLIC quorvid_media)'
plant 1 src/imaging/CMakeLists.txt 'target_link_libraries(quorvid_imaging PRIVATE quorvid_movie)'

# Along it.
plant 0 src/app/A.cpp '#include "catalog/CatalogWindow.h"'
plant 0 src/settings/A.cpp '#include "movie/MoviePlayer.h"'
plant 0 src/print/A.cpp '#include "capture/Grab.h"'
plant 0 src/media/A.cpp '#include "media/MediaKind.h"'
plant 0 src/core/A.cpp '#include "A.h"'
plant 0 tests/app/a_qtest.cpp '#include "support/ProgramUnderTest.h"'
plant 0 tests/app/b_qtest.cpp '#include "core/Version.h"'
plant 0 src/media/A.cpp '// #include "app/MainWindow.h" would be wrong, a comment is not'
plant 0 src/settings/CMakeLists.txt 'quorvid_library(settings SOURCES A.cpp PUBLIC quorvid_platform quorvid_imaging quorvid_movie)'

exit $failed
