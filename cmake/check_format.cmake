# cmake -DCLANG_FORMAT=<program> -DSOURCE_DIR=<project> -DPENDING=<file> -P check_format.cmake
#
# Fails when a C++ source of the project differs from what clang-format makes
# of it under the project's .clang-format. Files named in PENDING (one path a
# line, relative to the project; '#' starts a comment) were written before the
# style file and are not checked yet; a listed file that conforms fails the
# check too, so the list only shrinks. `cmake --build <dir> --target format`
# formats every source.
#
# What it buys: one style without review comments about it, checked in about
# a second (tst_format). How it fails: loudly, naming each file that differs;
# a different clang-format version may format a construct differently, which
# then fails on one release and not the other.

cmake_minimum_required(VERSION 3.21)

if(NOT CLANG_FORMAT OR NOT EXISTS "${CLANG_FORMAT}")
  message(FATAL_ERROR "clang-format not found: scripts/install-deps.sh installs it")
endif()

set(pending)
if(PENDING)
  file(STRINGS "${PENDING}" lines)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "#.*" "" line "${line}")
    string(STRIP "${line}" line)
    if(line)
      list(APPEND pending "${line}")
    endif()
  endforeach()
endif()

file(GLOB_RECURSE sources RELATIVE "${SOURCE_DIR}"
  "${SOURCE_DIR}/base/*.cpp" "${SOURCE_DIR}/base/*.h"
  "${SOURCE_DIR}/collection/*.cpp" "${SOURCE_DIR}/collection/*.h"
  "${SOURCE_DIR}/reader/*.cpp" "${SOURCE_DIR}/reader/*.h"
  "${SOURCE_DIR}/promo/*.cpp" "${SOURCE_DIR}/promo/*.h"
  "${SOURCE_DIR}/about/*.cpp" "${SOURCE_DIR}/about/*.h"
  "${SOURCE_DIR}/app/*.cpp" "${SOURCE_DIR}/app/*.h"
  "${SOURCE_DIR}/tools/*.cpp" "${SOURCE_DIR}/tools/*.h"
  "${SOURCE_DIR}/bench/*.cpp" "${SOURCE_DIR}/bench/*.h"
  "${SOURCE_DIR}/tests/*.cpp" "${SOURCE_DIR}/tests/*.h")
list(FILTER sources EXCLUDE REGEX "^tests/fuzz/seeds/")
if(NOT sources)
  message(FATAL_ERROR "no sources found under ${SOURCE_DIR}")
endif()

if(FORMAT_IN_PLACE)
  execute_process(COMMAND "${CLANG_FORMAT}" -i ${sources} WORKING_DIRECTORY "${SOURCE_DIR}"
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "clang-format failed")
  endif()
  return()
endif()

set(checked)
set(stale)
foreach(source IN LISTS sources)
  if(source IN_LIST pending)
    execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror "${source}"
                    WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result OUTPUT_QUIET ERROR_QUIET)
    if(result EQUAL 0)
      list(APPEND stale "${source}")
    endif()
  else()
    list(APPEND checked "${source}")
  endif()
endforeach()

execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${checked}
                WORKING_DIRECTORY "${SOURCE_DIR}" RESULT_VARIABLE result)
if(stale)
  list(JOIN stale ", " stale)
  message(SEND_ERROR "formatted now, take them off ${PENDING}: ${stale}")
endif()
if(NOT result EQUAL 0)
  message(FATAL_ERROR "sources differ from .clang-format: run the 'format' target")
endif()
list(LENGTH checked count)
message(STATUS "${count} files follow .clang-format")
