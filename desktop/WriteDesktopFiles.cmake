# SPDX-License-Identifier: GPL-3.0-or-later
# Run by the build (cmake -P) whenever NEWS, the desktop entry, the metainfo
# template or the manual page changes, so that each fact about a release
# and the menu categories is written once:
# - METAINFO_IN becomes METAINFO_OUT with @QUORVID_RELEASES@ replaced by
#   the <releases> list of NEWS and @QUORVID_CATEGORIES@ by the
#   <categories> of the desktop entry DESKTOP;
# - MAN_IN becomes MAN_OUT with @QUORVID_VERSION@ replaced by VERSION and
#   @QUORVID_RELEASE_DATE@ by the date of the newest release.
cmake_minimum_required(VERSION 3.25)

foreach(var NEWS VERSION DESKTOP METAINFO_IN METAINFO_OUT MAN_IN MAN_OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "WriteDesktopFiles.cmake: ${var} is not set")
  endif()
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/News.cmake)
quorvid_read_news("${NEWS}")

# A change's text as XML character data.
function(xml_text out value)
  string(REPLACE "&" "&amp;" value "${value}")
  string(REPLACE "<" "&lt;" value "${value}")
  string(REPLACE ">" "&gt;" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

set(QUORVID_RELEASES "  <releases>")
math(EXPR last_release "${NEWS_RELEASES} - 1")
foreach(r RANGE ${last_release})
  string(APPEND QUORVID_RELEASES "\n    <release version=\"${NEWS_${r}_VERSION}\" date=\"${NEWS_${r}_DATE}\">"
                                 "\n      <description>\n        <ul>")
  math(EXPR last_change "${NEWS_${r}_CHANGES} - 1")
  foreach(c RANGE ${last_change})
    xml_text(text "${NEWS_${r}_CHANGE_${c}}")
    string(APPEND QUORVID_RELEASES "\n          <li>${text}</li>")
  endforeach()
  string(APPEND QUORVID_RELEASES "\n        </ul>\n      </description>\n    </release>")
endforeach()
string(APPEND QUORVID_RELEASES "\n  </releases>")

file(READ "${DESKTOP}" entry)
if(NOT entry MATCHES "(^|\n)Categories=([^\n]*)")
  message(FATAL_ERROR "${DESKTOP}: no Categories line")
endif()
# The value is a CMake list as it stands: "AudioVideo;Video;Player;".
set(categories "${CMAKE_MATCH_2}")
set(QUORVID_CATEGORIES "  <categories>")
foreach(category IN LISTS categories)
  if(NOT category STREQUAL "")
    string(APPEND QUORVID_CATEGORIES "\n    <category>${category}</category>")
  endif()
endforeach()
string(APPEND QUORVID_CATEGORIES "\n  </categories>")
configure_file("${METAINFO_IN}" "${METAINFO_OUT}" @ONLY)

set(QUORVID_VERSION "${VERSION}")
set(QUORVID_RELEASE_DATE "${NEWS_0_DATE}")
configure_file("${MAN_IN}" "${MAN_OUT}" @ONLY)
