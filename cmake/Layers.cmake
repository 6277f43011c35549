# The folders' declared edges, read back from the targets themselves so that
# the include check and the build cannot disagree.
#
# What it buys: layers.txt, seven lines that tst_include_direction holds 139
# sources and CONTRIBUTING.md's picture to, written at configure time from
# the links alone (no list of edges kept by hand). How it fails: a folder not
# named in the call to vennali_write_layers gets no line, and its includes go
# unchecked; a folder whose targets link nothing of the project may use only
# itself.

include(${CMAKE_CURRENT_LIST_DIR}/LinkClosure.cmake)

# The project folder a target's sources live in, or "" for targets from
# outside the project (Qt, SQLCipher) and for the test folders.
function(_vennali_target_folder target out)
  set(folder "")
  if(TARGET ${target})
    get_target_property(imported ${target} IMPORTED)
    if(NOT imported)
      get_target_property(dir ${target} SOURCE_DIR)
      file(RELATIVE_PATH rel "${PROJECT_SOURCE_DIR}" "${dir}")
      string(REGEX REPLACE "/.*" "" folder "${rel}")
      if(folder STREQUAL "tests" OR folder STREQUAL "bench")
        set(folder "")
      endif()
    endif()
  endif()
  set(${out} "${folder}" PARENT_SCOPE)
endfunction()

# vennali_write_layers(file folder...): one line per folder, "folder: allowed
# folders", where a folder may include itself and every folder its targets
# link, directly or through another folder.
function(vennali_write_layers file)
  set(lines "")
  foreach(folder IN LISTS ARGN)
    get_directory_property(targets DIRECTORY "${PROJECT_SOURCE_DIR}/${folder}" BUILDSYSTEM_TARGETS)
    set(allowed ${folder})
    foreach(target IN LISTS targets)
      vennali_link_closure(${target} reachable)
      foreach(dep IN LISTS reachable)
        _vennali_target_folder(${dep} dep_folder)
        if(dep_folder)
          list(APPEND allowed ${dep_folder})
        endif()
      endforeach()
    endforeach()
    list(REMOVE_DUPLICATES allowed)
    list(SORT allowed)
    string(APPEND lines "${folder}:${allowed}\n")
  endforeach()
  file(WRITE "${file}" "${lines}")
endfunction()
