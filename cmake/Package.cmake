# SPDX-License-Identifier: GPL-3.0-or-later
# `make package`: a Debian package of the program, made by CPack from the
# install rules (the program stripped, its desktop files, the manual page)
# and the two files Debian wants beside them: the copyright and the
# changelog, which is written from NEWS.
set(QUORVID_MAINTAINER "Quorvid maintainers <maintainers@users.noreply.c-seed-4701ad96.example>")

set(QUORVID_DEBIAN_REVISION 1)

set(changelog ${CMAKE_BINARY_DIR}/packaging/changelog.Debian)
add_custom_command(OUTPUT ${changelog}.gz
  COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS "-DMAINTAINER=${QUORVID_MAINTAINER}"
          -DREVISION=${QUORVID_DEBIAN_REVISION} -DOUT=${changelog}
          -P ${PROJECT_SOURCE_DIR}/packaging/DebianChangelog.cmake
  # Compressed without a name or a time: the same NEWS gives the same file.
  COMMAND gzip -9nf ${changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS ${PROJECT_SOURCE_DIR}/packaging/DebianChangelog.cmake
          ${PROJECT_SOURCE_DIR}/desktop/News.cmake
  COMMENT "Writing the package's changelog from NEWS"
  VERBATIM)
add_custom_target(quorvid_debian_changelog ALL DEPENDS ${changelog}.gz)

install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright
        DESTINATION share/doc/quorvid COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${changelog}.gz
        DESTINATION share/doc/quorvid COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/lintian-overrides
        DESTINATION share/lintian/overrides RENAME quorvid COMPONENT debian EXCLUDE_FROM_ALL)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quorvid)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${QUORVID_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The program's files, and the Debian files that `make install` leaves out.
set(CPACK_INSTALL_CMAKE_PROJECTS
    "${CMAKE_BINARY_DIR};Quorvid;ALL;/"
    "${CMAKE_BINARY_DIR};Quorvid;debian;/")
# The Debian revision of the release: quorvid_1.3-1_amd64.deb.
set(CPACK_DEBIAN_PACKAGE_RELEASE ${QUORVID_DEBIAN_REVISION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${QUORVID_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "player for movie, image and sound files, one after another")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Quorvid plays MPEG, QuickTime and AVI movies, BMP, JPEG, icon and metafile
pictures, and WAV, MPEG audio, AIFF and AU sounds as a play list. Its main
window browses folders, searches a folder and everything below it, and keeps
a registered list that can be saved to and loaded from list files.
.
Stills of what the player shows can be copied to the clipboard, cut into a
gallery and saved as BMP or JPEG, or printed; a folder can be laid out as a
thumbnail catalog. Its texts are Japanese.")
# The libraries the program links, found by dpkg-shlibdeps, and what it
# opens at run time, which no scan of the binary finds: the movie library,
# the Japanese fonts it draws with, the toolkit's Japanese texts and its
# Wayland platform.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libmpv2, fonts-ipafont-gothic | fonts-noto-cjk, fonts-ipafont-mincho | fonts-noto-cjk, qt6-translations-l10n, qt6-wayland")
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# Files owned by root, folders 0755, in a package built as any user.
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
