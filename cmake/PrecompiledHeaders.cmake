# What it buys: most of a compile here is parsing the same Qt and standard
# headers, two to four seconds of every file. Each tree compiles them once
# into a precompiled header that every target linking Qt reuses: from an
# empty cache the main tree (GCC) built in 5 min 32 s instead of 6 min 25 s;
# the sanitizer tree, compiled by Clang, whose header also holds the
# templates instantiated once, in 2 min 17 s where GCC without headers took
# 5 min 8 s (14 December 2026, the 2-core development machine).
#
# How it fails: a target made without vennali_precompile_headers() compiles
# every header itself again, and GCC silently ignores a header made with other
# macros or another optimisation level than the file's (each file is then
# only slower). vennali_check_precompiled_headers(), run once every target is
# made, stops the configure when a target that links Qt declares no tier or
# one its links do not match. -Winvalid-pch makes GCC and Clang say when they
# reject a header.
#
# GCC takes a precompiled header only where the macros defined when it was
# made are defined alike, and where the optimisation level matches (-O defines
# __OPTIMIZE__). Qt defines QT_<MODULE>_LIB for each module a target links, and
# only QtTest's headers read those, so the headers below leave QtTest out and
# are made with QtCore's macros alone; a target that links more modules defines
# more macros, which GCC and Clang accept since no header in them reads one.
# There is one header per optimisation level in use (test files are compiled
# unoptimised) and per tier:
#   core     Qt Core and the standard library, for targets without Qt Gui,
#   widgets  Core, Gui and Widgets, for targets that link Qt Gui,
# so a logic-only folder still fails to compile when it uses a widget class
# without the link that would give it one. Every file still includes what it
# uses: CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds it without them.
#
# Include this file after the project's compile options are set: the targets
# that make the headers are created here and take those options.

include_guard(GLOBAL)
include(${CMAKE_CURRENT_LIST_DIR}/LinkClosure.cmake)

set(_vennali_pch_core_headers
  <algorithm> <functional> <memory> <optional> <string> <utility> <vector>
  <QtCore/QByteArray> <QtCore/QCoreApplication> <QtCore/QDir> <QtCore/QElapsedTimer>
  <QtCore/QFile> <QtCore/QFileInfo> <QtCore/QHash> <QtCore/QList> <QtCore/QMap>
  <QtCore/QObject> <QtCore/QPointer> <QtCore/QProcess> <QtCore/QRegularExpression>
  <QtCore/QSet> <QtCore/QString> <QtCore/QStringList> <QtCore/QTemporaryDir>
  <QtCore/QTimer> <QtCore/QUrl> <QtCore/QVariant>)
set(_vennali_pch_widgets_headers ${_vennali_pch_core_headers}
  <QtGui/QAccessible> <QtGui/QAction> <QtGui/QGuiApplication> <QtGui/QKeyEvent>
  <QtGui/QPainter> <QtGui/QTextCharFormat> <QtGui/QTextCursor> <QtGui/QTextDocument>
  <QtWidgets/QApplication> <QtWidgets/QLabel> <QtWidgets/QLineEdit> <QtWidgets/QMenu>
  <QtWidgets/QPlainTextEdit> <QtWidgets/QPushButton> <QtWidgets/QTableView>
  <QtWidgets/QTextEdit> <QtWidgets/QWidget>)

# Whether the build type optimises; if not, -O0 changes nothing and the
# unoptimised test files share the others' header.
string(TOUPPER "${CMAKE_BUILD_TYPE}" _vennali_config)
set(VENNALI_BUILD_OPTIMISES OFF)
if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${_vennali_config}}" MATCHES "-O[1-9sgz]")
  set(VENNALI_BUILD_OPTIMISES ON)
endif()

# The targets that make the headers, one per tier and optimisation level in
# use. Built only when a target reuses its header.
set(_vennali_pch_levels OFF)
if(VENNALI_BUILD_OPTIMISES)
  list(APPEND _vennali_pch_levels ON)
endif()
foreach(_vennali_tier core widgets)
  foreach(_vennali_unoptimised IN LISTS _vennali_pch_levels)
    set(_vennali_maker vennali_precompiled_${_vennali_tier})
    if(_vennali_unoptimised)
      string(APPEND _vennali_maker _unoptimised)
    endif()
    set(_vennali_stub ${CMAKE_BINARY_DIR}/precompiled/${_vennali_maker}.cpp)
    file(CONFIGURE OUTPUT ${_vennali_stub} CONTENT "// Compiled only for its precompiled header.\n")
    add_library(${_vennali_maker} OBJECT EXCLUDE_FROM_ALL ${_vennali_stub})
    set_target_properties(${_vennali_maker} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # QtCore's include folders and macros; the other modules' headers are
    # named by their folder, which QtCore's include folders hold.
    target_link_libraries(${_vennali_maker} PRIVATE Qt6::Core)
    target_precompile_headers(${_vennali_maker} PRIVATE ${_vennali_pch_${_vennali_tier}_headers})
    if(_vennali_unoptimised)
      target_compile_options(${_vennali_maker} PRIVATE -O0)
    endif()
    # With ccache, each compile of this target goes through
    # precompiled_header_sum.sh, which writes the checksum ccache takes for
    # the header. GCC's header may come from ccache, made in another clone;
    # Clang checks the files a header was made from where they were when it
    # was made, so it makes its own.
    if(CMAKE_CXX_COMPILER_LAUNCHER)
      set(_vennali_launcher bash ${PROJECT_SOURCE_DIR}/cmake/precompiled_header_sum.sh)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND _vennali_launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
      endif()
      set_target_properties(${_vennali_maker} PROPERTIES CXX_COMPILER_LAUNCHER "${_vennali_launcher}")
    endif()
  endforeach()
endforeach()

# vennali_precompile_headers(target core|widgets [UNOPTIMISED]): target's
# files reuse the tier's precompiled header; called where the target is made.
# The tier is "widgets" for a target that links Qt Gui (directly or through
# another target), "core" for one that links only Qt Core. UNOPTIMISED: the
# target's own files are compiled without optimisation (-O0), with a header
# made alike.
function(vennali_precompile_headers target tier)
  cmake_parse_arguments(ARG "UNOPTIMISED" "" "" ${ARGN})
  if(NOT tier MATCHES "^(core|widgets)$" OR ARG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "vennali_precompile_headers(${target} ${tier} ${ARGN}): "
      "usage vennali_precompile_headers(target core|widgets [UNOPTIMISED])")
  endif()
  set_property(TARGET ${target} PROPERTY VENNALI_PRECOMPILED_TIER ${tier})
  set(maker vennali_precompiled_${tier})
  if(ARG_UNOPTIMISED)
    target_compile_options(${target} PRIVATE -O0)
    if(VENNALI_BUILD_OPTIMISES)
      string(APPEND maker _unoptimised)
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${maker})
  # A header is refused by a file compiled with other position-independence
  # than it (-fPIC against -fPIE). Qt 6.4 compiles every file that uses it
  # as for a shared library, executables' too; Qt 6.8 leaves executables to
  # CMake's -fPIE. Executables' files are compiled with -fPIC on both, as
  # the headers are made.
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_compile_options(${target} PRIVATE -fPIC)
  endif()
endfunction()

# vennali_qt_tier(target out): "widgets" when target links Qt Gui, directly or
# through other targets, "core" when it links only Qt Core, "" when it does
# not link Qt.
function(vennali_qt_tier target out)
  vennali_link_closure(${target} linked)
  set(tier "")
  if("Qt6::Gui" IN_LIST linked OR "Qt6::GuiPrivate" IN_LIST linked)
    set(tier widgets)
  elseif("Qt6::Core" IN_LIST linked)
    set(tier core)
  endif()
  set(${out} ${tier} PARENT_SCOPE)
endfunction()

# Every target defined in dir and the folders below it.
function(_vennali_targets_below dir out)
  get_directory_property(found DIRECTORY "${dir}" BUILDSYSTEM_TARGETS)
  get_directory_property(subdirs DIRECTORY "${dir}" SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _vennali_targets_below("${subdir}" below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# vennali_check_precompiled_headers(): once every target is made, checks
# (changes nothing) that each compiled target linking Qt declared the tier
# its links call for. Targets made of generated files alone (the objects
# rcc's files are compiled into) need not declare one.
function(vennali_check_precompiled_headers)
  _vennali_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^vennali_precompiled_")
      continue()
    endif()
    vennali_qt_tier(${target} wanted)
    get_property(declared TARGET ${target} PROPERTY VENNALI_PRECOMPILED_TIER)
    if(NOT wanted AND NOT declared)
      continue()
    endif()
    if(NOT declared)
      get_target_property(sources ${target} SOURCES)
      get_target_property(source_dir ${target} SOURCE_DIR)
      set(own OFF)
      foreach(source IN LISTS sources)
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        if(EXISTS "${path}" AND NOT path MATCHES "^${CMAKE_BINARY_DIR}/")
          set(own ON)
          break()
        endif()
      endforeach()
      if(NOT own)
        continue()
      endif()
    endif()
    if(NOT declared STREQUAL wanted)
      if(NOT wanted)
        set(wanted "none: it links no Qt, so drop the call")
      endif()
      if(NOT declared)
        set(declared "none")
      endif()
      message(SEND_ERROR "${target}: precompiled-header tier declared ${declared}, its links call for ${wanted}. "
        "Where the target is made: vennali_precompile_headers(${target} core|widgets) "
        "(vennali_add_layer(<name> TIER core|widgets ...) for a folder's library; "
        "vennali_add_test picks it itself). See cmake/PrecompiledHeaders.cmake.")
    endif()
  endforeach()
endfunction()
