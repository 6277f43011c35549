# cmake -DLAYERS=<file> -DSOURCE_DIR=<project> [-DPICTURE=<document>] -P check_include_direction.cmake
#
# What it buys: the folders stay layers without anyone reading every include
# (139 files checked in a quarter of a second), and the contributors'
# picture of the layers is the build's own. How it fails: it stops the test
# tst_include_direction, naming each offending line, or printing the picture
# the document should show.
#
# Fails when a source of a folder includes a header of a folder its targets do
# not link: an #include "folder/..." in code, or a <header>folder/...</header>
# in a Designer form. LAYERS holds one line per folder, "folder:allowed;...",
# as the build wrote it from the targets' links (cmake/Layers.cmake).
#
# With PICTURE, also fails when the block between "<!-- layers begin -->" and
# "<!-- layers end -->" in that document is not the picture of LAYERS: one
# line per folder, highest floor first, with the floor (0 for a folder that
# uses no other, else one above the highest it uses) and the folders it uses.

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

if(PICTURE)
  # Floors: a folder stands one above the highest folder it uses.
  set(changed ON)
  foreach(folder IN LISTS folders)
    set(floor_${folder} 0)
  endforeach()
  while(changed)
    set(changed OFF)
    foreach(folder IN LISTS folders)
      foreach(used IN LISTS allowed_${folder})
        if(NOT used STREQUAL folder AND used IN_LIST folders)
          math(EXPR above "${floor_${used}} + 1")
          if(above GREATER floor_${folder})
            list(LENGTH folders count)
            if(above GREATER count)
              message(FATAL_ERROR "${LAYERS}: the folders use each other in a circle")
            endif()
            set(floor_${folder} ${above})
            set(changed ON)
          endif()
        endif()
      endforeach()
    endforeach()
  endwhile()
  set(rows)
  foreach(folder IN LISTS folders)
    # Sorted by floor, highest first, then by name.
    math(EXPR key "100 - ${floor_${folder}}")
    string(LENGTH "${key}" key_length)
    if(key_length LESS 3)
      string(PREPEND key "0")
    endif()
    list(APPEND rows "${key}:${folder}")
  endforeach()
  list(SORT rows)
  set(picture "")
  foreach(row IN LISTS rows)
    string(REGEX REPLACE "^[0-9]+:" "" folder "${row}")
    set(used ${allowed_${folder}})
    list(REMOVE_ITEM used ${folder})
    list(JOIN used " " used)
    string(LENGTH "${folder}" width)
    math(EXPR pad "12 - ${width}")
    string(REPEAT " " ${pad} padding)
    string(STRIP "${floor_${folder}}  ${folder}${padding}${used}" line)
    string(APPEND picture "${line}\n")
  endforeach()
  file(READ "${PICTURE}" document)
  string(FIND "${document}" "<!-- layers begin -->" begin)
  string(FIND "${document}" "<!-- layers end -->" end)
  if(begin LESS 0 OR end LESS begin)
    message(FATAL_ERROR "${PICTURE} has no block between <!-- layers begin --> and <!-- layers end -->")
  endif()
  math(EXPR begin "${begin} + 21")
  math(EXPR length "${end} - ${begin}")
  string(SUBSTRING "${document}" ${begin} ${length} shown)
  string(REGEX REPLACE "^[ \t\r\n]*```[a-z]*\n" "" shown "${shown}")
  string(REGEX REPLACE "```[ \t\r\n]*$" "" shown "${shown}")
  if(NOT shown STREQUAL picture)
    # As printed, not reflowed as an error's text would be.
    message(NOTICE "Between the markers it should read:\n```\n${picture}```")
    message(FATAL_ERROR "${PICTURE}: the picture of the layers is not the build's (above what it should show)")
  endif()
  message(STATUS "${PICTURE}: the picture of the layers is the build's")
endif()

if(checked EQUAL 0)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()
if(offences GREATER 0)
  message(FATAL_ERROR "${offences} include(s) against the folders' edges")
endif()
message(STATUS "${checked} files: every include follows the folders' edges")
