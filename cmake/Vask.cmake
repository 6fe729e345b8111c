# Build helpers shared by every area.

# The fuzz build always runs under AddressSanitizer and UBSan: the sanitizer runtime also
# carries the coverage hooks that libraries compiled for fuzzing call, so programs that
# link those libraries without libFuzzer still link.
# The fuzzers run optimised. The test build compiles unoptimised: at -O1 its libraries took a
# third longer to compile, while most of its tests spend their time in the toolkit, the X server
# and the sanitizer runtime (the signal tests do run slower; the whole run is still shorter).
if(VASK_FUZZ)
  set(sanitize_opt -O1)
else()
  set(sanitize_opt -O0)
endif()
if(VASK_SANITIZE OR VASK_FUZZ)
  add_compile_options(${sanitize_opt} -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined)
endif()
if(VASK_SANITIZE AND VASK_UBSAN_TRAP AND NOT VASK_FUZZ)
  # A trapping check calls nothing in the UBSan runtime, so it is not linked: every process
  # loaded it only for the leak check at exit to scan its 6 MB of untouched data (a fifth of
  # a short vask-tool run, and a third of its page faults).
  add_compile_options(-fsanitize-undefined-trap-on-error)
  add_link_options(-fsanitize=address)
elseif(VASK_SANITIZE OR VASK_FUZZ)
  add_link_options(-fsanitize=address,undefined)
endif()
# AddressSanitizer's options for the test entries that set their own environment (./test.sh
# exports the same for the rest). A freed block stays poisoned until 64 MB of later frees
# instead of 256: a window start-up frees a few hundred MB, and the larger quarantine made
# every block come from fresh pages (half the page faults, a quarter of a GUI test's time).
# Each allocation keeps 8 frames of its stack instead of 30: the checks are the same, a report
# names fewer callers, and the GUI tests take about an eighth less CPU.
set(VASK_TEST_ASAN_OPTIONS "handle_sigill=1:quarantine_size_mb=64:malloc_context_size=8")

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(VASK_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, where gcc takes a type of an anonymous
  # namespace inside a named class for a header's mistake.
  add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
endif()
if(VASK_WERROR)
  add_compile_options(-Werror)
endif()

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

# Precompiled headers. Each kind of target reuses one header compiled once by a donor
# target with the same flags: standard library (tier 0), + wxBase (tier 1), + wxCore
# (tier 2); the test kinds add GoogleTest/GoogleMock (see tests/support).
set(VASK_PCH_STD <algorithm> <array> <atomic> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <functional> <map> <memory> <mutex> <optional> <set> <stdexcept> <string>
  <utility> <vector>)
set(VASK_PCH_WX_BASE <wx/string.h> <wx/arrstr.h> <wx/filename.h> <wx/filefn.h> <wx/file.h>
  <wx/log.h> <wx/event.h> <wx/thread.h> <wx/datetime.h> <wx/utils.h> <wx/config.h> <wx/app.h>)
set(VASK_PCH_WX_GUI <wx/wx.h>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND VASK_PCH)
  # Without it clang stamps the header's time into the PCH and ccache cannot reuse it.
  add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
endif()

# vask_pch_donor(NAME LINKS targets... HEADERS headers...)
# A target that only compiles the precompiled header for others to reuse.
function(vask_pch_donor name)
  cmake_parse_arguments(A "" "" "LINKS;HEADERS" ${ARGN})
  if(NOT VASK_PCH)
    return()
  endif()
  set(src ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  if(NOT EXISTS ${src})
    file(WRITE ${src} "// Compiles the precompiled header only.\n")
  endif()
  add_library(${name} STATIC ${src})
  target_link_libraries(${name} PRIVATE ${A_LINKS})
  target_precompile_headers(${name} PRIVATE ${A_HEADERS})
endfunction()

# vask_use_pch(TARGET DONOR)
function(vask_use_pch target donor)
  if(VASK_PCH AND TARGET ${donor})
    target_precompile_headers(${target} REUSE_FROM ${donor})
  endif()
endfunction()

vask_pch_donor(vask_pch_tier0 HEADERS ${VASK_PCH_STD})
vask_pch_donor(vask_pch_tier1 LINKS wx_base HEADERS ${VASK_PCH_STD} ${VASK_PCH_WX_BASE})
vask_pch_donor(vask_pch_tier2 LINKS wx_gui HEADERS ${VASK_PCH_STD} ${VASK_PCH_WX_BASE} ${VASK_PCH_WX_GUI})

# Include paths. Each target sees only its own headers and those of the targets it links
# (PUBLIC/INTERFACE, transitively), so including a header of an undeclared dependency fails
# to compile. Includes stay written from the source root ("kivo/app/Services.h"): a target's
# headers are linked under <build>/include/<target>/ at their root-relative paths, and that
# folder is the target's include directory. Links rather than copies keep edits live and
# let #pragma once see one file.
#
# vask_headers(TARGET [FOLDERS dirs...] [WHOLE])
# Exports the headers of FOLDERS (default: the calling folder), with their sub-folders except
# those that are targets of their own (have a CMakeLists.txt) unless WHOLE is given.
# Libraries get the folder as their PUBLIC (INTERFACE) include directory. An executable gets
# it privately, and an interface target TARGET_headers carries the same headers to whatever
# else needs them (a test of the executable's code).
function(vask_headers target)
  cmake_parse_arguments(A "WHOLE" "" "FOLDERS" ${ARGN})
  if(NOT A_FOLDERS)
    set(A_FOLDERS ${CMAKE_CURRENT_SOURCE_DIR})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(wanted "")
  foreach(folder IN LISTS A_FOLDERS)
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${folder}/*.h)
    foreach(h IN LISTS headers)
      if(NOT A_WHOLE)
        # Skip headers below a sub-folder that is a target of its own.
        get_filename_component(dir ${h} DIRECTORY)
        set(own TRUE)
        while(NOT dir STREQUAL folder AND NOT dir STREQUAL "/")
          if(EXISTS ${dir}/CMakeLists.txt)
            set(own FALSE)
            break()
          endif()
          get_filename_component(dir ${dir} DIRECTORY)
        endwhile()
        if(NOT own)
          continue()
        endif()
      endif()
      file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${h})
      set(link ${root}/${rel})
      list(APPEND wanted ${link})
      if(IS_SYMLINK ${link})
        file(READ_SYMLINK ${link} old)
        if(old STREQUAL h)
          continue()
        endif()
        file(REMOVE ${link})
      endif()
      get_filename_component(link_dir ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${link_dir})
      file(CREATE_LINK ${h} ${link} SYMBOLIC)
    endforeach()
  endforeach()
  # Headers removed or moved since the last run must not stay reachable.
  file(GLOB_RECURSE present LIST_DIRECTORIES false ${root}/*)
  foreach(f IN LISTS present)
    if(NOT f IN_LIST wanted)
      file(REMOVE ${f})
    endif()
  endforeach()
  file(MAKE_DIRECTORY ${root})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    add_library(${target}_headers INTERFACE)
    target_include_directories(${target}_headers INTERFACE ${root})
    target_link_libraries(${target} PRIVATE ${target}_headers)
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Every target the build defines, in all folders.
function(vask_all_targets out)
  set(all "")
  set(dirs ${PROJECT_SOURCE_DIR})
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND all ${targets})
  endwhile()
  set(${out} ${all} PARENT_SCOPE)
endfunction()

# Fails the configuration where a target has the whole source tree on its include path,
# which would hide every undeclared dependency again.
function(vask_check_include_paths)
  vask_all_targets(targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    set(paths "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} INCLUDE_DIRECTORIES)
      if(own)
        list(APPEND paths ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_INCLUDE_DIRECTORIES)
    if(iface)
      list(APPEND paths ${iface})
    endif()
    foreach(p IN LISTS paths)
      string(REGEX REPLACE "/+$" "" p "${p}")
      if(p STREQUAL PROJECT_SOURCE_DIR)
        message(SEND_ERROR "Include check: ${t} has the source root on its include path; "
          "call vask_headers(${t}) for its own headers and link the targets whose headers it includes")
      endif()
    endforeach()
  endforeach()
endfunction()

# vask_library(NAME TIER 0|1|2 [DEPS targets...] [PRIVATE targets...] [SOURCES extra...])
# Builds every .cpp of the calling folder into one static library.
# Tier 0: standard C++ only; tier 1: wxBase; tier 2: wxCore (GUI). DEPS are part of the
# library's interface (its headers include theirs); PRIVATE ones only its sources use.
function(vask_library name)
  cmake_parse_arguments(A "" "TIER" "DEPS;PRIVATE;SOURCES;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  # A folder without sources yet gives an interface target, so dependants still configure.
  if(srcs OR A_SOURCES)
    add_library(${name} STATIC ${srcs} ${A_SOURCES})
    set(scope PUBLIC)
    set(private_scope PRIVATE)
    vask_use_pch(${name} vask_pch_tier${A_TIER})
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
    set(private_scope INTERFACE)
  endif()
  vask_headers(${name})
  if(A_TIER STREQUAL "1")
    target_link_libraries(${name} ${scope} wx_base)
  elseif(A_TIER STREQUAL "2")
    target_link_libraries(${name} ${scope} wx_gui)
  endif()
  if(A_DEPS)
    target_link_libraries(${name} ${scope} ${A_DEPS})
  endif()
  if(A_PRIVATE)
    target_link_libraries(${name} ${private_scope} ${A_PRIVATE})
  endif()
  vask_set_tier(${name} ${A_TIER})
  file(RELATIVE_PATH area ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  list(FIND VASK_AREAS "${area}" area_index)
  if(area_index GREATER_EQUAL 0)
    set_property(TARGET ${name} PROPERTY VASK_AREA "${area}")
    set_property(TARGET ${name} PROPERTY VASK_AREA_INDEX ${area_index})
  endif()
  if(NOT A_TIER STREQUAL "2")
    set_property(GLOBAL APPEND PROPERTY VASK_TOOL_LIBRARIES ${name})
  endif()
endfunction()

# Tiers, checked at configure time over each target's full set of linked libraries (what
# it links itself and everything those link in turn, PRIVATE ones of static libraries too).
# wx reaches a target through the wx_base/wx_gui targets or their -lwx_* flags.
function(vask_set_tier target tier)
  set_property(TARGET ${target} PROPERTY VASK_TIER ${tier})
  set_property(GLOBAL APPEND PROPERTY VASK_TIERED_TARGETS ${target})
endfunction()

# What target links directly, its own and its interface's links, without LINK_ONLY wrappers.
function(vask_direct_links target out)
  get_target_property(type ${target} TYPE)
  set(links "")
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(own ${target} LINK_LIBRARIES)
    if(own)
      list(APPEND links ${own})
    endif()
  endif()
  get_target_property(iface ${target} INTERFACE_LINK_LIBRARIES)
  if(iface)
    list(APPEND links ${iface})
  endif()
  list(TRANSFORM links REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1")
  set(${out} ${links} PARENT_SCOPE)
endfunction()

function(vask_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    vask_direct_links(${t} links)
    foreach(item IN LISTS links)
      if(item IN_LIST seen)
        continue()
      endif()
      list(APPEND seen ${item})
      string(MAKE_C_IDENTIFIER "${item}" key)
      set(via_${key} ${t})
      if(TARGET ${item})
        list(APPEND queue ${item})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
  # The chain from the target to each item, for messages.
  foreach(item IN LISTS seen)
    string(MAKE_C_IDENTIFIER "${item}" key)
    set(chain "${item}")
    set(at ${via_${key}})
    while(NOT at STREQUAL target)
      set(chain "${at} -> ${chain}")
      string(MAKE_C_IDENTIFIER "${at}" k)
      set(at ${via_${k}})
    endwhile()
    set(${out}_via_${key} "${target} -> ${chain}" PARENT_SCOPE)
  endforeach()
endfunction()

function(vask_check_tiers)
  get_property(targets GLOBAL PROPERTY VASK_TIERED_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(tier ${t} VASK_TIER)
    if(tier STREQUAL "0")
      set(forbidden "^(wx_base|wx_gui)$|wx_(base|gtk)")
      set(what "wx (tier 0 is standard C++ only)")
    elseif(tier STREQUAL "1")
      set(forbidden "^wx_gui$|wx_gtk")
      set(what "wxCore (tier 1 is wxBase only)")
    else()
      continue()
    endif()
    vask_link_closure(${t} closure)
    foreach(item IN LISTS closure)
      if(item MATCHES "${forbidden}")
        string(MAKE_C_IDENTIFIER "${item}" key)
        message(SEND_ERROR "Tier check: ${t} is tier ${tier} but reaches ${what}: "
          "${closure_via_${key}}")
        break()
      endif()
    endforeach()
  endforeach()
endfunction()

# The top CMakeLists lists the areas in dependency order: a library may link only libraries
# of its own area or of areas listed before it.
function(vask_check_area_order)
  get_property(targets GLOBAL PROPERTY VASK_TIERED_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(index ${t} VASK_AREA_INDEX)
    if(index STREQUAL "index-NOTFOUND")
      continue()
    endif()
    vask_direct_links(${t} links)
    foreach(item IN LISTS links)
      if(NOT TARGET ${item})
        continue()
      endif()
      get_target_property(dep_index ${item} VASK_AREA_INDEX)
      if(NOT dep_index STREQUAL "dep_index-NOTFOUND" AND dep_index GREATER index)
        get_target_property(area ${t} VASK_AREA)
        get_target_property(dep_area ${item} VASK_AREA)
        message(SEND_ERROR "Area order: ${t} (${area}) links ${item} (${dep_area}), "
          "which VASK_AREAS lists after it")
      endif()
    endforeach()
  endforeach()
endfunction()

# vask_tests(NAME DEPS targets... [GUI [APP_MAIN] [SCREENSHOTS]] [SHARDS filters...] [COST seconds])
# Builds every .cpp of the calling tests folder into NAME_tests (or NAME_gui_tests
# with GUI) and registers it with CTest. With APP_MAIN a source of the folder makes main()
# itself (VASK_GUI_TEST_MAIN_FOR_APP, tests/support/GuiTestMain.h). SCREENSHOTS adds
# runs the binary twice in its one entry and compares the screenshots of both runs byte for
# byte (the first run's pictures go to the contact sheet; not with SHARDS). Unit binaries link wxBase only, so a stray
# GUI call fails the link (and the tier check at configure time).
# SHARDS splits a long binary into CTest entries that run side by side: EXE_1, EXE_2, ...
# each run the tests of one GoogleTest filter ("Suite.*:Other.*"), and EXE_rest runs every
# test that none of the filters takes. EXE_shards fails where a test falls in more than one
# entry or a filter takes no test at all. COST is the binary's measured run time in seconds,
# so that CTest starts the long entries first (shared evenly by the shards). SERIAL runs the
# binary alone: only for tests that share something they cannot each be given a copy of.
# THREADED names the folder's sources that hold every case the thread-check build runs from
# the binary (scripts/tsan.sh): with VASK_THREAD_CHECKS the binary is built from those only.
# The target's VASK_TEST_ENTRIES property names the entries that run its tests.
function(vask_tests name)
  cmake_parse_arguments(A "GUI;SERIAL;APP_MAIN;SCREENSHOTS" "COST" "DEPS;SOURCES;SHARDS;THREADED" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(VASK_THREAD_CHECKS AND A_THREADED)
    list(TRANSFORM A_THREADED PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/ OUTPUT_VARIABLE srcs)
  endif()
  if(NOT srcs AND NOT A_SOURCES)
    return()
  endif()
  if(A_GUI)
    set(exe ${name}_gui_tests)
    add_executable(${exe} ${srcs} ${A_SOURCES})
    if(A_APP_MAIN)
      target_link_libraries(${exe} PRIVATE ${A_DEPS} vask_test_gui)
    else()
      target_link_libraries(${exe} PRIVATE ${A_DEPS} vask_test_main_gui)
    endif()
    vask_use_pch(${exe} vask_pch_gui_tests)
    vask_set_tier(${exe} 2)
    set(label gui)
    set(env "ASAN_OPTIONS=detect_leaks=0:${VASK_TEST_ASAN_OPTIONS};VASK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
    # Each GUI binary (and each shard of one) runs on an X server of its own: binaries
    # running side by side would otherwise take each other's focus, pointer and keys.
    set(wrap bash ${PROJECT_SOURCE_DIR}/tests/support/OwnDisplay.sh)
  else()
    set(exe ${name}_tests)
    add_executable(${exe} ${srcs} ${A_SOURCES})
    target_link_libraries(${exe} PRIVATE ${A_DEPS} vask_test_main)
    vask_use_pch(${exe} vask_pch_unit_tests)
    vask_set_tier(${exe} 1)
    set(label unit)
    set(env "VASK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
    set(wrap "")
  endif()
  set(run ${wrap} $<TARGET_FILE:${exe}>)
  set(render_twice OFF)
  if(A_GUI AND A_SCREENSHOTS AND NOT VASK_THREAD_CHECKS)
    if(A_SHARDS)
      message(FATAL_ERROR "vask_tests(${name}): SCREENSHOTS with SHARDS")
    endif()
    set(render_twice ON)
    set(run ${wrap} ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${exe}> -DOUT=${PROJECT_BINARY_DIR}/render-twice/${exe}
      -DKEEP=${PROJECT_BINARY_DIR}/screenshots -P ${PROJECT_SOURCE_DIR}/tests/support/RenderTwice.cmake)
  endif()
  if(A_SHARDS)
    set(entries "")
    set(index 0)
    foreach(filter IN LISTS A_SHARDS)
      math(EXPR index "${index} + 1")
      add_test(NAME ${exe}_${index} COMMAND ${run} --gtest_filter=${filter})
      list(APPEND entries ${exe}_${index})
    endforeach()
    string(JOIN ":" taken ${A_SHARDS})
    add_test(NAME ${exe}_rest COMMAND ${run} --gtest_filter=-${taken})
    list(APPEND entries ${exe}_rest)
    string(JOIN "|" filters ${A_SHARDS})
    add_test(NAME ${exe}_shards COMMAND ${wrap} ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${exe}>
      "-DFILTERS=${filters}" -P ${PROJECT_SOURCE_DIR}/tests/support/ShardCheck.cmake)
    set_tests_properties(${exe}_shards PROPERTIES LABELS ${label} ENVIRONMENT "${env}")
  else()
    add_test(NAME ${exe} COMMAND ${run})
    set(entries ${exe})
  endif()
  set_tests_properties(${entries} PROPERTIES LABELS ${label} ENVIRONMENT "${env}")
  # The entries that run the binary's tests, for properties set after the call.
  set_property(TARGET ${exe} PROPERTY VASK_TEST_ENTRIES ${entries})
  if(A_GUI)
    # Every GUI binary writes screenshots; the contact sheet is made after the last of them.
    set_tests_properties(${entries} PROPERTIES FIXTURES_REQUIRED vask_screenshots)
  endif()
  if(A_SERIAL)
    set_tests_properties(${entries} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(A_COST)
    list(LENGTH entries count)
    math(EXPR share "(${A_COST} + ${count} - 1) / ${count}")
    if(render_twice)
      math(EXPR share "${A_COST} * 2")
    endif()
    set_tests_properties(${entries} PROPERTIES COST ${share})
  endif()
  target_sources(${exe} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/DataDirDefault.cpp)
  target_compile_definitions(${exe} PRIVATE VASK_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data"
    VASK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  target_include_directories(${exe} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
endfunction()

# vask_fuzz_target(NAME SOURCE file DEPS targets... SEEDS dir... [INSTRUMENT targets...])
# With VASK_FUZZ (clang): a libFuzzer binary, the INSTRUMENT libraries compiled with
# coverage feedback; scripts/fuzz.sh builds and runs them. Otherwise, in the test build: NAME_replay runs the seeds and a fixed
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
    add_dependencies(fuzz_all ${name})
    # One line per target for scripts/fuzz.sh: the binary, then its seed folders.
    string(JOIN " " seeds ${A_SEEDS})
    set_property(GLOBAL APPEND PROPERTY VASK_FUZZ_LINES "$<TARGET_FILE:${name}> ${seeds}")
  else()
    set(name ${name}_replay)
    # The replay driver is compiled once and linked into every replay.
    if(NOT TARGET vask_fuzz_replay_main)
      add_library(vask_fuzz_replay_main OBJECT ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
      set_target_properties(vask_fuzz_replay_main PROPERTIES UNITY_BUILD OFF)
      vask_use_pch(vask_fuzz_replay_main vask_pch_tier0)
    endif()
    add_executable(${name} ${A_SOURCE} $<TARGET_OBJECTS:vask_fuzz_replay_main>)
    # The precompiled header of the highest tier among the libraries it drives.
    set(tier 0)
    foreach(dep IN LISTS A_DEPS)
      get_target_property(dep_tier ${dep} VASK_TIER)
      if(dep_tier GREATER tier)
        set(tier ${dep_tier})
      endif()
    endforeach()
    vask_use_pch(${name} vask_pch_tier${tier})
    add_test(NAME ${name} COMMAND ${name} ${A_SEEDS})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
  # The replay driver tests whether the target defines a weak symbol: it stays its own file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name} PRIVATE ${A_DEPS} vask_test_headers)
  # FuzzScratch.h, shared by the targets.
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/fuzz)
endfunction()

# Link options of the developer tools and benchmarks, which are started as processes again
# and again (scripts, benchmarks against small C programs). A position-dependent executable
# has no relative relocations for the loader to apply at each start, so fewer of its data
# pages are copied and written before main (vask-tool: 12,930 relocations and about 30 page
# faults fewer, 0.1 to 0.3 ms a start). The objects stay position independent: the same
# static libraries also link the program and the test binaries, which stay PIE.
function(vask_link_fast_start)
  vask_all_targets(targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${dir})
    if(type STREQUAL "EXECUTABLE" AND rel MATCHES "^(tools|bench)/")
      target_link_options(${t} PRIVATE -no-pie)
    endif()
  endforeach()
endfunction()
