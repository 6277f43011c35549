# Qt's headers are most of what each of our files compiles: a test of a few
# hundred lines includes QtTest, which includes all of QtCore, and a window
# adds QtGui and QtWidgets. Every target therefore reuses one of two
# precompiled headers, parsed once per build tree instead of once per file.
#
# Two, not one: a target that links only QtCore does not get QtWidgets'
# declarations for free, so an include missing in a lower folder still fails
# to compile there. QtTest itself stays out: its headers test
# QT_TESTCASE_BUILDDIR, which Qt defines per folder, and GCC refuses a
# precompiled header made with another value.

set(VENNALI_PCH_CORE_HEADERS <QtCore/QtCore> <string> <vector> <memory> <functional> <optional>)
set(VENNALI_PCH_WIDGETS_HEADERS ${VENNALI_PCH_CORE_HEADERS}
  <QtGui/QAccessible> <QtGui/QAction> <QtGui/QClipboard> <QtGui/QFont> <QtGui/QFontMetrics>
  <QtGui/QGuiApplication> <QtGui/QIcon> <QtGui/QKeyEvent> <QtGui/QMouseEvent> <QtGui/QPainter>
  <QtGui/QPixmap> <QtGui/QScreen> <QtGui/QTextCharFormat> <QtGui/QTextCursor>
  <QtGui/QTextDocument> <QtGui/QWindow>
  <QtWidgets/QApplication> <QtWidgets/QDialog> <QtWidgets/QFrame> <QtWidgets/QGroupBox>
  <QtWidgets/QHeaderView> <QtWidgets/QLabel> <QtWidgets/QLayout> <QtWidgets/QLineEdit>
  <QtWidgets/QListWidget> <QtWidgets/QMenu> <QtWidgets/QMessageBox> <QtWidgets/QPlainTextEdit>
  <QtWidgets/QPushButton> <QtWidgets/QRadioButton> <QtWidgets/QTableView> <QtWidgets/QTextEdit>
  <QtWidgets/QVBoxLayout> <QtWidgets/QWidget>)

# vennali_add_precompiled_headers(): the two headers, each in a target of its
# own that other targets reuse.
function(vennali_add_precompiled_headers)
  set(anchor "${PROJECT_BINARY_DIR}/generated/precompiled_anchor.cpp")
  file(CONFIGURE OUTPUT "${anchor}" CONTENT "// The precompiled header's own object file.\n")
  foreach(family core widgets)
    add_library(vennali_pch_${family} STATIC "${anchor}")
    set_target_properties(vennali_pch_${family} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
  endforeach()
  target_link_libraries(vennali_pch_core PRIVATE Qt6::Core)
  target_link_libraries(vennali_pch_widgets PRIVATE Qt6::Widgets)
  target_precompile_headers(vennali_pch_core PRIVATE ${VENNALI_PCH_CORE_HEADERS})
  target_precompile_headers(vennali_pch_widgets PRIVATE ${VENNALI_PCH_WIDGETS_HEADERS})
endfunction()

# Whether target links, directly or through others, each of the Qt modules
# named; out_prefix_<Module> is set to ON or OFF for each.
function(_vennali_links_qt target out_prefix)
  set(seen)
  set(queue ${target})
  set(found)
  while(queue)
    list(POP_FRONT queue current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    if(current MATCHES "^Qt6::(.*)$")
      list(APPEND found ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(type ${current} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(imported ${current} IMPORTED)
      if(NOT imported)
        get_target_property(libs ${current} LINK_LIBRARIES)
      endif()
    endif()
    get_target_property(ilibs ${current} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(lib AND NOT lib MATCHES "NOTFOUND$")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  foreach(module IN LISTS ARGN)
    if(module IN_LIST found)
      set(${out_prefix}_${module} ON PARENT_SCOPE)
    else()
      set(${out_prefix}_${module} OFF PARENT_SCOPE)
    endif()
  endforeach()
endfunction()

# vennali_use_precompiled_headers(dir...): every C++ target built below the
# folders named reuses the precompiled header that fits what it links.
function(vennali_use_precompiled_headers)
  set(dirs ${ARGN})
  set(targets)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_directory_property(here DIRECTORY "${dir}" BUILDSYSTEM_TARGETS)
    get_directory_property(below DIRECTORY "${dir}" SUBDIRECTORIES)
    list(APPEND targets ${here})
    list(APPEND dirs ${below})
  endwhile()
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(STATIC_LIBRARY|MODULE_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$"
       OR target MATCHES "^vennali_pch_")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    if(NOT sources)
      continue()
    endif()
    # Programs that use no Qt (the X11 helpers of the tests) keep their own headers.
    _vennali_links_qt(${target} qt Core Widgets)
    if(NOT qt_Core)
      continue()
    endif()
    if(qt_Widgets)
      set(family widgets)
    else()
      set(family core)
    endif()
    target_precompile_headers(${target} REUSE_FROM vennali_pch_${family})
    # The file AUTOMOC compiles is empty where the sources include their moc
    # output themselves, as the tests do, and loading the precompiled header
    # would be nearly all of its cost; where it is not, it costs about what
    # it saves.
    get_target_property(automoc ${target} AUTOMOC)
    if(automoc)
      get_target_property(binary_dir ${target} BINARY_DIR)
      set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
        TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
