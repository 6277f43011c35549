# Run by CPack once the package's files are staged: the program and the
# modules it loads are shipped stripped, and the debug symbols of each are kept
# apart beside the package (vennali.debug, libvennali_web.debug, ...), which the
# stripped file names (.gnu_debuglink) so that a debugger finds them there or
# under /usr/lib/debug/.

# Moves the symbols of `file` into `debug_name` in the package folder and
# strips the file, which then names that symbols file.
function(split_debug_symbols file debug_name)
  set(debug_file "${CPACK_PACKAGE_DIRECTORY}/${debug_name}")
  # The debug link holds the file's name only; it is made in the package
  # folder so that objcopy can read the file for its checksum.
  foreach(step
      "${CPACK_OBJCOPY_EXECUTABLE};--only-keep-debug;--compress-debug-sections;${file};${debug_file}"
      "${CPACK_STRIP_EXECUTABLE};${ARGN};--remove-section=.comment;--remove-section=.note;${file}")
    execute_process(COMMAND ${step} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "strip-program.cmake: ${step} failed")
    endif()
  endforeach()
  execute_process(COMMAND "${CPACK_OBJCOPY_EXECUTABLE}" "--add-gnu-debuglink=${debug_name}" "${file}"
                  WORKING_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip-program.cmake: adding the debug link to ${file} failed")
  endif()
  file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endfunction()

set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/vennali")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "strip-program.cmake: no program staged at ${program}")
endif()
split_debug_symbols("${program}" vennali.debug)

file(GLOB_RECURSE modules "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/lib/libvennali_*.so")
if(NOT modules)
  message(FATAL_ERROR "strip-program.cmake: no modules staged under lib/")
endif()
foreach(module IN LISTS modules)
  get_filename_component(name "${module}" NAME_WE)
  # A module keeps the dynamic symbols it is loaded by.
  split_debug_symbols("${module}" "${name}.debug" --strip-unneeded)
endforeach()
