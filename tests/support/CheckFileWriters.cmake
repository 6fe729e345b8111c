# Fails when a source outside the file layer writes through one of the toolkit's file
# streams or its file copy, the C library's files or the standard library's output file streams: the
# toolkit's destructors close a file again after a failed close (a double free on a full
# disk), and all of them bypass the safe writer's temporary file, flush and rename and the
# full-disk seam. A WAV or AIFF file of the chunk layer opened for writing must be a safe
# writer's temporary file (kivo/riff/SafeWaveFile.h writes one): opened on its final path it
# is written in place, and a full disk or a kill leaves the target cut.
# Run as: cmake -DROOT=<source folder> [-DBINARY_DIR=<build folder>] -P CheckFileWriters.cmake
set(forbidden
  "wxFileOutputStream" "wxFFileOutputStream" "wxTempFileOutputStream" "wxTempFFileOutputStream"
  "wxTempFile[^a-zA-Z]" "wxFileStream" "wxFFileStream" "wxTextFile" "wxFile::write" "wxFile::read_write"
  "wxFFile[ (][^;]*\"[wa+]"
  "wxCopyFile" "fopen[ ]*\\([^;]*\"([wa]|r[bt]?\\+)[bxt+]*\"[ ]*\\)" "ofstream")
# The file layer itself: the safe writer, the read-write stream that closes once and the
# chunk file that patches headers in place through its own descriptor.
set(allowed
  "^kivo/filesystem/"
  "^kivo/filestream/IOFileStream\\."
  "^kivo/riff/File\\.cpp$")
include(${CMAKE_CURRENT_LIST_DIR}/SourceFiles.cmake)
project_sources(found ${ROOT} "\\.cpp$" "\\.h$")
set(sources "")
foreach(source IN LISTS found)
  # Tests, fuzz targets and benchmarks are no part of the program; build trees are left out
  # whatever their names.
  if(NOT source MATCHES "^(tests|fuzz|bench)/")
    list(APPEND sources ${source})
  endif()
endforeach()
set(offenders "")
foreach(source IN LISTS sources)
  # The simulated instrument keeps its storage like an instrument, outside the program.
  if(source MATCHES "^tools/siminstrument/")
    continue()
  endif()
  set(skip FALSE)
  foreach(pattern IN LISTS allowed)
    if(source MATCHES "${pattern}")
      set(skip TRUE)
    endif()
  endforeach()
  if(skip)
    continue()
  endif()
  file(READ ${ROOT}/${source} text)
  foreach(pattern IN LISTS forbidden)
    if(text MATCHES "${pattern}")
      list(APPEND offenders "${source}: ${CMAKE_MATCH_0}")
    endif()
  endforeach()
  # The chunk layer's own files make and patch them.
  if(source MATCHES "^kivo/riff/")
    continue()
  endif()
  # A chunk-layer file made with its path and then a mode or a format: "rb" only reads.
  string(REGEX MATCHALL "(CWaveFile|CAIFFFile|TplFile<[^>;]*>|RIFF::CFile)>?[ \t\n]*[A-Za-z_0-9]*[ \t\n]*[({][^,;(){}]*(\\([^,;(){}]*\\))?[^,;(){}]*,[^,;)]*"
    opened "${text}")
  foreach(open IN LISTS opened)
    if(open MATCHES ",[ \t\n]*(wxS\\()?\"r[bt]?\"" OR open MATCHES "GetTempPath\\(\\)")
      continue()
    endif()
    string(REGEX REPLACE "[ \t\n]+" " " open "${open}")
    list(APPEND offenders "${source}: ${open}")
  endforeach()
endforeach()
if(offenders)
  list(JOIN offenders "\n" text)
  message(FATAL_ERROR "Files must be written through kivo/filesystem (SafeWrite.h, OutputFile.h):\n${text}")
endif()
