# The current release, read from CHANGELOG.md: its first heading
# `## VERSION — YYYY-MM-DD` gives the version of the program and of its
# package, and the release date. Included before project(), so the version is
# written in one place only: a new release is a new changelog entry.
#   sets VENNALI_VERSION, VENNALI_RELEASE_DATE

# debian-changelog.cmake names the file it converts.
if(NOT VENNALI_CHANGELOG)
  set(VENNALI_CHANGELOG "${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md")
endif()
get_filename_component(VENNALI_CHANGELOG "${VENNALI_CHANGELOG}" ABSOLUTE)
if(NOT CMAKE_SCRIPT_MODE_FILE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${VENNALI_CHANGELOG}")
endif()

# Shared with debian-changelog.cmake, which reads every release heading.
set(VENNALI_RELEASE_HEADING_REGEX
  "^## ([0-9]+\\.[0-9]+\\.[0-9]+) (—|-) ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])$")

file(STRINGS "${VENNALI_CHANGELOG}" _vennali_headings ENCODING UTF-8 REGEX "^## ")
list(LENGTH _vennali_headings _vennali_heading_count)
if(_vennali_heading_count EQUAL 0)
  message(FATAL_ERROR "${VENNALI_CHANGELOG} has no release heading (## VERSION — YYYY-MM-DD)")
endif()
list(GET _vennali_headings 0 _vennali_current)
if(NOT _vennali_current MATCHES "${VENNALI_RELEASE_HEADING_REGEX}")
  message(FATAL_ERROR "${VENNALI_CHANGELOG}: the first heading \"${_vennali_current}\" "
    "is not a release heading of the form \"## 1.2.3 — 2026-01-31\"")
endif()
set(VENNALI_VERSION "${CMAKE_MATCH_1}")
set(VENNALI_RELEASE_DATE "${CMAKE_MATCH_3}")
unset(_vennali_headings)
unset(_vennali_heading_count)
unset(_vennali_current)
