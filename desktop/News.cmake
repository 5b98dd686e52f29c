# SPDX-License-Identifier: GPL-3.0-or-later
# Reads NEWS, for the build's scripts (include() it in a cmake -P script).
#
# NEWS holds one entry per release, newest first:
#
#   Quorvid 1.3 (2026-12-25)
#     - one change, in plain words,
#       continued on lines indented further
#     - the next change
#
# Blank lines may stand between entries and changes; any other line stops
# the build, so that a mistyped entry is not left out without a word.
#
# quorvid_read_news(<file>) sets, in the caller's scope:
#   NEWS_RELEASES            the number of releases (at least 1)
#   NEWS_<i>_VERSION         release i (0 the newest): "1.3"
#   NEWS_<i>_DATE            "2026-12-25"
#   NEWS_<i>_CHANGES         its number of changes (at least 1)
#   NEWS_<i>_CHANGE_<j>      change j, its lines joined by single spaces
# Each text is a variable of its own, not a list element, so semicolons,
# brackets and backslashes in it are taken as they are.
function(quorvid_read_news file)
  file(READ "${file}" text)
  string(REPLACE "\r" "" text "${text}")
  if(NOT text MATCHES "\n$")
    string(APPEND text "\n")
  endif()
  set(release -1)
  set(change -1) # the change that a continuation line extends; -1: none
  set(number 0)
  # Line by line, as text: a CMake list would take a semicolon, a bracket
  # or a backslash in the text for list syntax.
  while(NOT text STREQUAL "")
    string(FIND "${text}" "\n" end)
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR next "${end} + 1")
    string(SUBSTRING "${text}" ${next} -1 text)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^Quorvid ([0-9]+(\\.[0-9]+)*) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
      if(release GREATER_EQUAL 0)
        if(NEWS_${release}_CHANGES EQUAL 0)
          message(FATAL_ERROR "${file}:${release_line}: the release lists no change")
        endif()
        if(CMAKE_MATCH_3 STRGREATER NEWS_${release}_DATE)
          message(FATAL_ERROR "${file}:${number}: the releases are not newest first")
        endif()
      endif()
      math(EXPR release "${release} + 1")
      set(NEWS_${release}_VERSION "${CMAKE_MATCH_1}")
      set(NEWS_${release}_DATE "${CMAKE_MATCH_3}")
      set(NEWS_${release}_CHANGES 0)
      set(release_line ${number})
      set(change -1)
    elseif(release GREATER_EQUAL 0 AND line MATCHES "^  - (.*[^ ])[ ]*$")
      set(change ${NEWS_${release}_CHANGES})
      set(NEWS_${release}_CHANGE_${change} "${CMAKE_MATCH_1}")
      math(EXPR NEWS_${release}_CHANGES "${change} + 1")
    elseif(change GREATER_EQUAL 0 AND line MATCHES "^    [ ]*([^ ].*[^ ]|[^ ])[ ]*$")
      string(APPEND NEWS_${release}_CHANGE_${change} " ${CMAKE_MATCH_1}")
    elseif(line MATCHES "^[ ]*$")
      set(change -1)
    else()
      message(FATAL_ERROR "${file}:${number}: not a release line (\"Quorvid 1.2 (2025-01-31)\"), "
                          "a change (\"  - ...\") or its continuation: ${line}")
    endif()
  endwhile()
  if(release LESS 0)
    message(FATAL_ERROR "${file}: no release")
  endif()
  if(NEWS_${release}_CHANGES EQUAL 0)
    message(FATAL_ERROR "${file}:${release_line}: the release lists no change")
  endif()
  math(EXPR count "${release} + 1")
  set(NEWS_RELEASES ${count} PARENT_SCOPE)
  foreach(r RANGE ${release})
    foreach(var VERSION DATE CHANGES)
      set(NEWS_${r}_${var} "${NEWS_${r}_${var}}" PARENT_SCOPE)
    endforeach()
    math(EXPR last "${NEWS_${r}_CHANGES} - 1")
    foreach(c RANGE ${last})
      set(NEWS_${r}_CHANGE_${c} "${NEWS_${r}_CHANGE_${c}}" PARENT_SCOPE)
    endforeach()
  endforeach()
endfunction()
