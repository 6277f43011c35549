# What it buys: one reading of the targets' links, shared by the folders'
# edges (Layers.cmake) and the precompiled-header tiers
# (PrecompiledHeaders.cmake), so the include check, the picture of the layers
# and the headers cannot disagree with the build; the whole configure, these
# walks included, takes about 3 s. How it fails: links given only through
# generator expressions other than $<LINK_ONLY:...> are not followed, so a
# folder linked that way looks unused: the include check then fails on its
# includes, and the tier check on a target's missing Qt Gui.

include_guard(GLOBAL)

# vennali_link_closure(target out): target and every target it links,
# directly or through others, imported ones (Qt's) included and aliases
# resolved; a static library's "$<LINK_ONLY:lib>" counts as lib, and other
# generator expressions are not followed.
function(vennali_link_closure target out)
  set(seen)
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" current "${current}")
    if(NOT TARGET ${current})
      continue()
    endif()
    get_target_property(aliased ${current} ALIASED_TARGET)
    if(aliased)
      set(current ${aliased})
    endif()
    if(current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    # An imported target names only what its users link.
    set(libs "")
    get_target_property(imported ${current} IMPORTED)
    if(NOT imported)
      get_target_property(libs ${current} LINK_LIBRARIES)
    endif()
    get_target_property(ilibs ${current} INTERFACE_LINK_LIBRARIES)
    foreach(lib IN LISTS libs ilibs)
      if(lib AND NOT lib MATCHES "NOTFOUND$")
        list(APPEND queue ${lib})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()
