# Fails when the file manager's libraries reach the program converter: kivo/ is below
# programs/, so a source under kivo/ includes no header of programs/ and no kivo target
# links a programs library. What kivo needs of the converter it declares itself
# (kivo/filemanager/feature/ProgramConversion.h) and the program installs at start-up.
# Run as: cmake -DROOT=<source folder> -P CheckLayers.cmake
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/kivo/*.cpp ${ROOT}/kivo/*.h)
set(offenders "")
foreach(source IN LISTS sources)
  file(STRINGS ${ROOT}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]programs/")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    list(APPEND offenders "${source}: ${line}")
  endforeach()
endforeach()
file(GLOB_RECURSE lists RELATIVE ${ROOT} ${ROOT}/kivo/CMakeLists.txt)
foreach(list IN LISTS lists)
  file(STRINGS ${ROOT}/${list} lines REGEX "programs_[a-z_]+|[ (]programs[ )]")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    if(NOT line MATCHES "^#")
      list(APPEND offenders "${list}: ${line}")
    endif()
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "kivo/ must not reach programs/ (declare a seam in kivo, install it from the program):\n${text}")
endif()
