# Most of a compile here is parsing the same Qt and standard headers, two to
# four seconds of every file, in both trees. Each tree compiles them once into
# a precompiled header, which every target that links Qt reuses.
#
# GCC takes a precompiled header only where the macros defined when it was
# made are defined alike, and where the optimisation level matches (-O defines
# __OPTIMIZE__). Qt defines QT_<MODULE>_LIB for each module a target links, and
# only QtTest's headers read those, so the headers below leave QtTest out and
# are made with QtCore's macros alone; a target that links more modules defines
# more macros, which GCC and Clang accept since no header in them reads one.
# There is one header per optimisation level in use (the test files are
# compiled unoptimised) and per tier:
#   core     Qt Core and the standard library, for targets without Qt Gui,
#   widgets  Core, Gui and Widgets, for targets that link Qt Gui,
# so a logic-only folder still fails to compile when it uses a widget class
# without the link that would give it one. Every file still includes what it
# uses: CMAKE_DISABLE_PRECOMPILE_HEADERS=ON builds it without them.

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

include(${CMAKE_CURRENT_LIST_DIR}/LinkClosure.cmake)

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

# "widgets" when target links Qt Gui, directly or through other targets,
# "core" when it links only Qt Core, "" when it does not link Qt.
function(_vennali_qt_tier target out)
  vennali_link_closure(${target} linked)
  set(tier "")
  if("Qt6::Gui" IN_LIST linked OR "Qt6::GuiPrivate" IN_LIST linked)
    set(tier widgets)
  elseif("Qt6::Core" IN_LIST linked)
    set(tier core)
  endif()
  set(${out} ${tier} PARENT_SCOPE)
endfunction()

# Whether a header among target's sources declares a QObject, a gadget or a
# namespace with meta-objects: what automoc's file holds the moc code of.
function(_vennali_headers_declare_qobjects target out)
  set(declares OFF)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.(h|hpp)$")
      continue()
    endif()
    get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
    if(EXISTS "${path}")
      file(STRINGS "${path}" found REGEX "^[ \t]*Q_(OBJECT|GADGET|NAMESPACE)" LIMIT_COUNT 1)
      if(found)
        set(declares ON)
        break()
      endif()
    endif()
  endforeach()
  set(${out} ${declares} PARENT_SCOPE)
endfunction()

# The target that makes the precompiled header for tier, with -O0 when
# unoptimised is set; made on first use.
function(_vennali_pch_maker tier unoptimised out)
  set(name vennali_precompiled_${tier})
  if(unoptimised)
    string(APPEND name _unoptimised)
  endif()
  if(NOT TARGET ${name})
    set(stub ${CMAKE_BINARY_DIR}/precompiled/${name}.cpp)
    file(CONFIGURE OUTPUT ${stub} CONTENT "// Compiled only for its precompiled header.\n")
    add_library(${name} OBJECT ${stub})
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    # QtCore's include folders and macros; the other modules' headers are
    # named by their folder, which QtCore's include folders hold.
    target_link_libraries(${name} PRIVATE Qt6::Core)
    target_precompile_headers(${name} PRIVATE ${_vennali_pch_${tier}_headers})
    if(unoptimised)
      target_compile_options(${name} PRIVATE -O0)
    endif()
    # With ccache, each compile of this target goes through
    # precompiled_header_sum.sh, which writes the checksum ccache takes for
    # the header. GCC's header may come from ccache, made in another clone;
    # Clang checks the files a header was made from where they were when it
    # was made, so it makes its own.
    if(CMAKE_CXX_COMPILER_LAUNCHER)
      set(launcher bash ${PROJECT_SOURCE_DIR}/cmake/precompiled_header_sum.sh)
      if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        list(APPEND launcher ${CMAKE_CXX_COMPILER_LAUNCHER})
      endif()
      set_target_properties(${name} PROPERTIES CXX_COMPILER_LAUNCHER "${launcher}")
    endif()
  endif()
  set(${out} ${name} PARENT_SCOPE)
endfunction()

# vennali_precompile_qt_headers(): every compiled target of the project that
# links Qt reuses its tier's precompiled header.
function(vennali_precompile_qt_headers)
  # Whether the build type optimises; if not, -O0 changes nothing and the
  # unoptimised test files share the others' header.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
  set(optimising OFF)
  if("${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${config}}" MATCHES "-O[1-9sgz]")
    set(optimising ON)
  endif()
  _vennali_targets_below("${PROJECT_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^vennali_precompiled_")
      continue()
    endif()
    _vennali_qt_tier(${target} tier)
    if(NOT tier)
      continue()
    endif()
    get_target_property(options ${target} COMPILE_OPTIONS)
    set(unoptimised OFF)
    if(optimising AND "-O0" IN_LIST options)
      set(unoptimised ON)
    endif()
    _vennali_pch_maker(${tier} ${unoptimised} maker)
    target_precompile_headers(${target} REUSE_FROM ${maker})
    # A header is refused by a file compiled with other position-independence
    # than it (-fPIC against -fPIE). Qt 6.4 compiles every file that uses it
    # as for a shared library, executables' too; Qt 6.8 leaves executables to
    # CMake's -fPIE. Executables' files are compiled with -fPIC on both, as
    # the headers are made.
    if(type STREQUAL "EXECUTABLE")
      target_compile_options(${target} PRIVATE -fPIC)
    endif()
    # Automoc's file holds the moc code of the target's headers that declare
    # QObjects, and is empty for the others, where loading GCC's header would
    # be most of its time. Where it is not empty, it parses the Qt headers
    # those headers include, and the precompiled one saves that.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      _vennali_headers_declare_qobjects(${target} declares)
      if(NOT declares)
        get_target_property(binary_dir ${target} BINARY_DIR)
        set_source_files_properties(${binary_dir}/${target}_autogen/mocs_compilation.cpp
          TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
      endif()
    endif()
  endforeach()
endfunction()
