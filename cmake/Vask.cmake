# Build helpers shared by every area.

if(VASK_SANITIZE)
  add_compile_options(-O1 -g -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)

# wxWidgets through wx-config, split into the two tiers.
find_program(WX_CONFIG NAMES wx-config REQUIRED)
function(vask_wx_flags out_cflags out_libs libs)
  execute_process(COMMAND ${WX_CONFIG} --cxxflags ${libs} OUTPUT_VARIABLE cf OUTPUT_STRIP_TRAILING_WHITESPACE)
  execute_process(COMMAND ${WX_CONFIG} --libs ${libs} OUTPUT_VARIABLE lf OUTPUT_STRIP_TRAILING_WHITESPACE)
  separate_arguments(cf UNIX_COMMAND "${cf}")
  separate_arguments(lf UNIX_COMMAND "${lf}")
  set(${out_cflags} ${cf} PARENT_SCOPE)
  set(${out_libs} ${lf} PARENT_SCOPE)
endfunction()

vask_wx_flags(WX_BASE_CFLAGS WX_BASE_LIBS "base,xml,net")
vask_wx_flags(WX_GUI_CFLAGS WX_GUI_LIBS "core,base,xml,net,xrc,html,adv,aui")

add_library(wx_base INTERFACE)
target_compile_options(wx_base INTERFACE ${WX_BASE_CFLAGS})
target_link_libraries(wx_base INTERFACE ${WX_BASE_LIBS})

add_library(wx_gui INTERFACE)
target_compile_options(wx_gui INTERFACE ${WX_GUI_CFLAGS})
target_link_libraries(wx_gui INTERFACE ${WX_GUI_LIBS})

# vask_library(NAME TIER 0|1|2 [DEPS targets...] [SOURCES extra...])
# Builds every .cpp of the calling folder into one static library.
# Tier 0: standard C++ only; tier 1: wxBase; tier 2: wxCore (GUI).
function(vask_library name)
  cmake_parse_arguments(A "" "TIER" "DEPS;SOURCES;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  # A folder without sources yet gives an interface target, so dependants still configure.
  if(srcs OR A_SOURCES)
    add_library(${name} STATIC ${srcs} ${A_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
  if(A_TIER STREQUAL "1")
    target_link_libraries(${name} ${scope} wx_base)
  elseif(A_TIER STREQUAL "2")
    target_link_libraries(${name} ${scope} wx_gui)
  endif()
  if(A_DEPS)
    target_link_libraries(${name} ${scope} ${A_DEPS})
  endif()
  if(NOT A_TIER STREQUAL "2")
    set_property(GLOBAL APPEND PROPERTY VASK_TOOL_LIBRARIES ${name})
  endif()
endfunction()

# vask_tests(NAME DEPS targets... [GUI])
# Builds every .cpp of the calling tests folder into NAME_tests (or NAME_gui_tests
# with GUI) and registers it with CTest. Unit binaries link wxBase only, so a stray
# GUI call fails the link.
function(vask_tests name)
  cmake_parse_arguments(A "GUI;SERIAL" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs AND NOT A_SOURCES)
    return()
  endif()
  if(A_GUI)
    set(exe ${name}_gui_tests)
    add_executable(${exe} ${srcs} ${A_SOURCES})
    target_link_libraries(${exe} PRIVATE ${A_DEPS} vask_test_main_gui)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES LABELS gui
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;VASK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
    if(A_SERIAL)
      set_tests_properties(${exe} PROPERTIES RUN_SERIAL TRUE)
    endif()
  else()
    set(exe ${name}_tests)
    add_executable(${exe} ${srcs} ${A_SOURCES})
    target_link_libraries(${exe} PRIVATE ${A_DEPS} vask_test_main)
    add_test(NAME ${exe} COMMAND ${exe})
    set_tests_properties(${exe} PROPERTIES LABELS unit
      ENVIRONMENT "VASK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
  endif()
  target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/DataDirDefault.cpp)
  target_compile_definitions(${exe} PRIVATE VASK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VASK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${exe} PRIVATE ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# vask_fuzz_target(NAME SOURCE file DEPS targets... SEEDS dir... [INSTRUMENT targets...])
# With VASK_FUZZ (clang): a libFuzzer binary, the INSTRUMENT libraries compiled with
# coverage feedback. Otherwise, in the test build: NAME_replay runs the seeds and a fixed
# set of their mutations through the same entry point, as a CTest test.
function(vask_fuzz_target name)
  cmake_parse_arguments(A "" "SOURCE" "DEPS;SEEDS;INSTRUMENT" ${ARGN})
  if(VASK_FUZZ)
    add_executable(${name} ${A_SOURCE})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    foreach(lib IN LISTS A_INSTRUMENT)
      target_compile_options(${lib} PRIVATE -fsanitize=fuzzer-no-link)
    endforeach()
  else()
    set(name ${name}_replay)
    add_executable(${name} ${A_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    add_test(NAME ${name} COMMAND ${name} ${A_SEEDS})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()
