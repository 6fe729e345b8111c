# The project's own sources below a folder, for the source checks: a build tree inside the
# source tree (any name: build-dev, cmake-build-release, b) holds the planted trees of the
# checks' own tests, whose faults are no part of the program.

# out: the files below root (relative to it) whose names match one of the regular
# expressions after root. Left out: folders whose names start with a dot, every folder
# holding a CMakeCache.txt (a build tree) and, when the variable BINARY_DIR is set, that folder.
function(project_sources out root)
  set(found "")
  set(pending "${root}")
  while(pending)
    list(POP_FRONT pending folder)
    file(GLOB entries LIST_DIRECTORIES true "${folder}/*")
    foreach(entry IN LISTS entries)
      get_filename_component(name "${entry}" NAME)
      if(IS_DIRECTORY "${entry}")
        if(NOT name MATCHES "^\\." AND NOT EXISTS "${entry}/CMakeCache.txt" AND
           NOT (DEFINED BINARY_DIR AND entry STREQUAL BINARY_DIR))
          list(APPEND pending "${entry}")
        endif()
        continue()
      endif()
      foreach(pattern IN LISTS ARGN)
        if(name MATCHES "${pattern}")
          file(RELATIVE_PATH relative "${root}" "${entry}")
          list(APPEND found "${relative}")
          break()
        endif()
      endforeach()
    endforeach()
  endwhile()
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
