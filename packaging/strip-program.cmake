# Run by CPack once the package's files are staged: the program is shipped
# stripped, and its debug symbols are kept apart in vennali.debug beside the
# package, which the stripped program names (.gnu_debuglink) so that a
# debugger finds it there or under /usr/lib/debug/usr/bin/.

set(program "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/vennali")
if(NOT EXISTS "${program}")
  message(FATAL_ERROR "strip-program.cmake: no program staged at ${program}")
endif()
set(debug_file "${CPACK_PACKAGE_DIRECTORY}/vennali.debug")

# The debug link holds the file's name only; it is made in the package folder
# so that objcopy can read the file for its checksum.
foreach(step
    "${CPACK_OBJCOPY_EXECUTABLE};--only-keep-debug;--compress-debug-sections;${program};${debug_file}"
    "${CPACK_STRIP_EXECUTABLE};--remove-section=.comment;--remove-section=.note;${program}")
  execute_process(COMMAND ${step} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip-program.cmake: ${step} failed")
  endif()
endforeach()
execute_process(COMMAND "${CPACK_OBJCOPY_EXECUTABLE}" "--add-gnu-debuglink=vennali.debug" "${program}"
                WORKING_DIRECTORY "${CPACK_PACKAGE_DIRECTORY}" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "strip-program.cmake: adding the debug link to ${program} failed")
endif()
file(CHMOD "${debug_file}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)

# The modules it loads are shipped stripped too; their symbols stay in the
# build folder's run folder.
file(GLOB_RECURSE modules "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/lib/libvennali_*.so")
if(NOT modules)
  message(FATAL_ERROR "strip-program.cmake: no modules staged under lib/")
endif()
foreach(module IN LISTS modules)
  execute_process(COMMAND "${CPACK_STRIP_EXECUTABLE}" --strip-unneeded --remove-section=.comment
                          --remove-section=.note "${module}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "strip-program.cmake: stripping ${module} failed")
  endif()
endforeach()
