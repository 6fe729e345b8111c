# Build helpers shared by every area.

# The fuzz build always runs under AddressSanitizer and UBSan: the sanitizer runtime also
# carries the coverage hooks that libraries compiled for fuzzing call, so programs that
# link those libraries without libFuzzer still link.
if(VASK_SANITIZE OR VASK_FUZZ)
  add_compile_options(-O1 -g1 -fno-omit-frame-pointer -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(VASK_UNITY AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # In a batch every source is an included file, where gcc takes a type of an anonymous
  # namespace inside a named class for a header's mistake.
  add_compile_options(-Wno-subobject-linkage)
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
  target_include_directories(${name} ${scope} ${PROJECT_SOURCE_DIR})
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

function(vask_link_closure target out)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    get_target_property(type ${t} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(own ${t} LINK_LIBRARIES)
      if(own)
        list(APPEND links ${own})
      endif()
    endif()
    get_target_property(iface ${t} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND links ${iface})
    endif()
    foreach(item IN LISTS links)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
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

# vask_tests(NAME DEPS targets... [GUI [APP_MAIN] [SCREENSHOTS]])
# Builds every .cpp of the calling tests folder into NAME_tests (or NAME_gui_tests
# with GUI) and registers it with CTest. With APP_MAIN a source of the folder makes main()
# itself (VASK_GUI_TEST_MAIN_FOR_APP, tests/support/GuiTestMain.h). SCREENSHOTS adds
# NAME_gui_tests_render_twice, which runs the binary twice and compares the screenshots of
# both runs byte for byte. Unit binaries link wxBase only, so a stray
# GUI call fails the link (and the tier check at configure time).
function(vask_tests name)
  cmake_parse_arguments(A "GUI;SERIAL;APP_MAIN;SCREENSHOTS" "" "DEPS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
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
    add_test(NAME ${exe} COMMAND ${exe})
    # Every GUI binary writes screenshots; the contact sheet is made after the last of them.
    set_tests_properties(${exe} PROPERTIES LABELS gui FIXTURES_REQUIRED vask_screenshots
      ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;VASK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
    if(A_SERIAL)
      set_tests_properties(${exe} PROPERTIES RUN_SERIAL TRUE)
    endif()
    if(A_SCREENSHOTS)
      add_test(NAME ${exe}_render_twice COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${exe}>
        -DOUT=${PROJECT_BINARY_DIR}/render-twice/${exe} -P ${PROJECT_SOURCE_DIR}/tests/support/RenderTwice.cmake)
      set_tests_properties(${exe}_render_twice PROPERTIES LABELS gui RUN_SERIAL ${A_SERIAL}
        ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;VASK_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/data")
    endif()
  else()
    set(exe ${name}_tests)
    add_executable(${exe} ${srcs} ${A_SOURCES})
    target_link_libraries(${exe} PRIVATE ${A_DEPS} vask_test_main)
    vask_use_pch(${exe} vask_pch_unit_tests)
    vask_set_tier(${exe} 1)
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
    add_executable(${name} ${A_SOURCE} ${PROJECT_SOURCE_DIR}/fuzz/ReplayMain.cpp)
    add_test(NAME ${name} COMMAND ${name} ${A_SEEDS})
    set_tests_properties(${name} PROPERTIES LABELS unit)
  endif()
  # The replay driver tests whether the target defines a weak symbol: it stays its own file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
endfunction()
