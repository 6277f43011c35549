# Writes the Debian changelog of the package from CHANGELOG.md.
#   cmake -DCHANGELOG=CHANGELOG.md -DPACKAGE=vennali -DMAINTAINER="Name <mail>"
#         -DOUTPUT=changelog -P debian-changelog.cmake
# Every release heading becomes an entry, its "- " items the entry's "* "
# items; the entry is signed at midnight UTC of the release date. Anything
# else inside a release is refused, so that nothing is silently dropped.

foreach(var CHANGELOG PACKAGE MAINTAINER OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "debian-changelog.cmake: -D${var}=... is required")
  endif()
endforeach()
set(VENNALI_CHANGELOG "${CHANGELOG}")
include("${CMAKE_CURRENT_LIST_DIR}/release.cmake")

# Debian's changelog lines must stay within 80 columns; an item line gains two.
set(max_note_length 76)

file(STRINGS "${CHANGELOG}" lines ENCODING UTF-8)
set(text "")
set(version "")
set(previous_version "")
set(in_item FALSE)
set(line_number 0)

# Closes the entry being written, if any.
macro(finish_entry)
  if(version)
    if(NOT in_item)
      message(FATAL_ERROR "${CHANGELOG}: release ${version} has no \"- \" items")
    endif()
    execute_process(COMMAND date -u -R -d "${date} 00:00:00 UTC"
                    OUTPUT_VARIABLE signed OUTPUT_STRIP_TRAILING_WHITESPACE
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "${CHANGELOG}: release ${version} has an impossible date ${date}")
    endif()
    string(APPEND text "\n -- ${MAINTAINER}  ${signed}\n")
  endif()
endmacro()

foreach(line IN LISTS lines)
  math(EXPR line_number "${line_number} + 1")
  if(line MATCHES "^## ")
    finish_entry()
    if(NOT line MATCHES "${VENNALI_RELEASE_HEADING_REGEX}")
      message(FATAL_ERROR "${CHANGELOG}:${line_number}: \"${line}\" is not a release heading "
        "of the form \"## 1.2.3 — 2026-01-31\"")
    endif()
    set(version "${CMAKE_MATCH_1}")
    set(date "${CMAKE_MATCH_3}")
    if(previous_version AND NOT previous_version VERSION_GREATER version)
      message(FATAL_ERROR "${CHANGELOG}:${line_number}: release ${version} follows "
        "${previous_version}; releases are listed newest first")
    endif()
    set(previous_version "${version}")
    if(text)
      string(APPEND text "\n")
    endif()
    string(APPEND text "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
    set(in_item FALSE)
  elseif(NOT version)
    # The file's own introduction, before the first release.
  elseif(line STREQUAL "")
  elseif(line MATCHES "^- (.+)$" OR (in_item AND line MATCHES "^  ([^ ].*)$"))
    string(LENGTH "${line}" length)
    if(length GREATER max_note_length)
      message(FATAL_ERROR "${CHANGELOG}:${line_number}: longer than ${max_note_length} characters")
    endif()
    if(line MATCHES "^- (.+)$")
      string(APPEND text "  * ${CMAKE_MATCH_1}\n")
      set(in_item TRUE)
    elseif(line MATCHES "^  (.+)$")
      string(APPEND text "    ${CMAKE_MATCH_1}\n")
    endif()
  else()
    message(FATAL_ERROR "${CHANGELOG}:${line_number}: \"${line}\" is neither a \"- \" item "
      "nor its continuation indented by two spaces")
  endif()
endforeach()
finish_entry()
if(NOT text)
  message(FATAL_ERROR "${CHANGELOG} has no release")
endif()
file(WRITE "${OUTPUT}" "${text}")
