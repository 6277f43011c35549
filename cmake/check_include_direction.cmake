# cmake -DLAYERS=<file> -DSOURCE_DIR=<project> -P check_include_direction.cmake
#
# Fails when a source of a folder includes a header of a folder its targets do
# not link: an #include "folder/..." in code, or a <header>folder/...</header>
# in a Designer form. LAYERS holds one line per folder, "folder:allowed;...".

cmake_minimum_required(VERSION 3.21)

if(NOT LAYERS OR NOT SOURCE_DIR)
  message(FATAL_ERROR "usage: cmake -DLAYERS=<file> -DSOURCE_DIR=<dir> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

file(STRINGS "${LAYERS}" layer_lines)
set(folders)
foreach(line IN LISTS layer_lines)
  string(REGEX MATCH "^([^:]+):(.*)$" _ "${line}")
  set(folder "${CMAKE_MATCH_1}")
  list(APPEND folders ${folder})
  set(allowed_${folder} "${CMAKE_MATCH_2}")
endforeach()
if(NOT folders)
  message(FATAL_ERROR "${LAYERS} names no folders")
endif()

set(offences 0)
set(checked 0)
foreach(folder IN LISTS folders)
  file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
    "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp" "${SOURCE_DIR}/${folder}/*.ui")
  foreach(source IN LISTS sources)
    math(EXPR checked "${checked} + 1")
    file(STRINGS "${SOURCE_DIR}/${source}" lines)
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      # Each MATCHES resets CMAKE_MATCH_1, so the two forms are tried apart.
      set(target_folder "")
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^/\"]+)/")
        set(target_folder "${CMAKE_MATCH_1}")
      elseif(line MATCHES "<header>([^/<]+)/")
        set(target_folder "${CMAKE_MATCH_1}")
      endif()
      if(target_folder)
        if(target_folder IN_LIST folders AND NOT target_folder IN_LIST allowed_${folder})
          message(SEND_ERROR "${source}:${number}: ${folder}/ may not include ${target_folder}/ "
            "(${folder}/ links only: ${allowed_${folder}})")
          math(EXPR offences "${offences} + 1")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(offences GREATER 0)
  message(FATAL_ERROR "${offences} include(s) against the folders' edges")
endif()
message(STATUS "${checked} files: every include follows the folders' edges")
