# Fuzz targets for parsers of stored or outside data.
#
#   veltaro_add_fuzz_target(NAME name
#                           SOURCES harness.cpp <the sources under test>...
#                           [LIBRARIES <imported package targets, e.g. Qt6::Core>...]
#                           [DEFINITIONS NAME=value...]
#                           CORPUS dir [dir...])
#
# The harness defines `extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t)`.
# SOURCES must be complete apart from LIBRARIES, which may only name package targets
# found in VeltaroDependencies.cmake.
#
# - Always: `<name>_fuzz_replay`, built under AddressSanitizer and UndefinedBehaviorSanitizer
#   where the compiler has them, and the test `fuzz.<name>.replay`, which runs every file of
#   the corpus through the harness.
# - Where clang with libFuzzer is found (VELTARO_FUZZ_CXX): a libFuzzer binary,
#   build/fuzzers/<name>_fuzzer, and the test `fuzz.<name>.fuzz`, which fuzzes for
#   VELTARO_FUZZ_SECONDS seconds seeded with the corpus. New inputs go to a scratch folder
#   in the build tree, never into the corpus; a crash leaves its input in build/fuzzers/artifacts.
#
# Both define QT_FORCE_ASSERTS, so an out-of-range QString::at fails there too.
#
# The sources under src/ are compiled once per build into one static library that every
# target links (several targets drive the same embedded project), with the flags OSS-Fuzz
# uses (-O1, line tables only). When the build's own compiler is that clang, the replay and
# the libFuzzer binary are linked from the same objects, compiled once with libFuzzer's
# instrumentation (a plain main() runs them as well); with another compiler a nested clang
# build under build/fuzzers makes the libFuzzer binaries, its compiles in one slot of the
# outer build's jobs.

set(VELTARO_FUZZ_SECONDS 5 CACHE STRING "How long each fuzz test runs")

include(CheckCXXSourceCompiles)
set(CMAKE_REQUIRED_FLAGS -fsanitize=address,undefined)
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=address,undefined)
check_cxx_source_compiles("int main() { return 0; }" VELTARO_HAVE_SANITIZERS)
unset(CMAKE_REQUIRED_FLAGS)
unset(CMAKE_REQUIRED_LINK_OPTIONS)

# A clang that links -fsanitize=fuzzer (clang-14 with libclang-rt-14-dev on Debian 12).
if(NOT DEFINED VELTARO_FUZZ_CXX)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(_candidates ${CMAKE_CXX_COMPILER})
  endif()
  find_program(_veltaro_clangxx NAMES clang++-14 clang++)
  list(APPEND _candidates ${_veltaro_clangxx})
  set(_found "")
  foreach(_cxx IN LISTS _candidates)
    set(_probe ${CMAKE_BINARY_DIR}/CMakeFiles/fuzz_probe)
    file(MAKE_DIRECTORY ${_probe})
    file(WRITE ${_probe}/probe.cpp
      "#include <cstddef>\n#include <cstdint>\n"
      "extern \"C\" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }\n")
    execute_process(COMMAND ${_cxx} -fsanitize=fuzzer,address ${_probe}/probe.cpp -o ${_probe}/probe
                    RESULT_VARIABLE _rc OUTPUT_QUIET ERROR_QUIET)
    if(_rc EQUAL 0)
      set(_found ${_cxx})
      break()
    endif()
  endforeach()
  set(VELTARO_FUZZ_CXX "${_found}" CACHE FILEPATH "clang++ with libFuzzer; empty: replay tests only")
  if(VELTARO_FUZZ_CXX)
    message(STATUS "libFuzzer: ${VELTARO_FUZZ_CXX}")
  else()
    message(STATUS "libFuzzer: not found (clang-14 and libclang-rt-14-dev); fuzz targets only replay their corpus")
  endif()
endif()

# The libFuzzer binaries come from this build when its compiler is the clang that has
# libFuzzer: nothing is compiled twice, and no second build runs beside this one.
# (A global property: the shared library is made from the top folder, after every other.)
set_property(GLOBAL PROPERTY VELTARO_FUZZ_IN_BUILD OFF)
if(VELTARO_FUZZ_CXX AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  get_filename_component(_fuzz_cxx ${VELTARO_FUZZ_CXX} REALPATH)
  get_filename_component(_main_cxx ${CMAKE_CXX_COMPILER} REALPATH)
  if(_fuzz_cxx STREQUAL _main_cxx)
    set_property(GLOBAL PROPERTY VELTARO_FUZZ_IN_BUILD ON)
  endif()
endif()

function(_veltaro_replay_flags target)
  set_target_properties(${target} PROPERTIES AUTOMOC OFF)
  target_compile_definitions(${target} PRIVATE QT_FORCE_ASSERTS)
  target_compile_options(${target} PRIVATE -O1 -g1)
  get_property(_in_build GLOBAL PROPERTY VELTARO_FUZZ_IN_BUILD)
  if(_in_build)
    # libFuzzer's coverage hooks; the sanitizers' runtime answers them in the replay.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link)
  endif()
  if(VELTARO_HAVE_SANITIZERS)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# One compile of the replay's main() for every target.
if(NOT TARGET veltaro_fuzz_replay_main)
  add_library(veltaro_fuzz_replay_main OBJECT ${CMAKE_CURRENT_LIST_DIR}/fuzz/replay_main.cpp)
  _veltaro_replay_flags(veltaro_fuzz_replay_main)
endif()

function(veltaro_add_fuzz_target)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;LIBRARIES;DEFINITIONS;CORPUS" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_SOURCES OR NOT ARG_CORPUS)
    message(FATAL_ERROR "veltaro_add_fuzz_target needs NAME, SOURCES and CORPUS")
  endif()
  set(_sources "")
  foreach(_source IN LISTS ARG_SOURCES)
    get_filename_component(_absolute ${_source} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    if(_absolute MATCHES "^${PROJECT_SOURCE_DIR}/src/")
      set_property(GLOBAL APPEND PROPERTY VELTARO_FUZZ_UNITS ${_absolute})
    else()
      list(APPEND _sources ${_absolute})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY VELTARO_FUZZ_UNIT_LIBRARIES ${ARG_LIBRARIES})
  set(_corpus "")
  foreach(_dir IN LISTS ARG_CORPUS)
    get_filename_component(_absolute ${_dir} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND _corpus ${_absolute})
  endforeach()

  # The harness, compiled once for the replay and the libFuzzer binary.
  set(_harness ${ARG_NAME}_fuzz_harness)
  add_library(${_harness} OBJECT ${_sources})
  target_include_directories(${_harness} PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_compile_definitions(${_harness} PRIVATE ${ARG_DEFINITIONS})
  target_link_libraries(${_harness} PRIVATE ${ARG_LIBRARIES})
  _veltaro_replay_flags(${_harness})
  set_property(GLOBAL APPEND PROPERTY VELTARO_FUZZ_HARNESSES ${_harness})

  set(_replay ${ARG_NAME}_fuzz_replay)
  add_executable(${_replay} $<TARGET_OBJECTS:veltaro_fuzz_replay_main> $<TARGET_OBJECTS:${_harness}>)
  target_link_libraries(${_replay} PRIVATE veltaro_fuzz_units_replay ${ARG_LIBRARIES})
  _veltaro_replay_flags(${_replay})
  add_test(NAME fuzz.${ARG_NAME}.replay COMMAND ${_replay} ${_corpus})
  set_tests_properties(fuzz.${ARG_NAME}.replay PROPERTIES TIMEOUT 120 LABELS fuzz
    ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0;UBSAN_OPTIONS=print_stacktrace=1")

  if(VELTARO_FUZZ_CXX)
    set(_work ${CMAKE_BINARY_DIR}/fuzzers)
    get_property(_in_build GLOBAL PROPERTY VELTARO_FUZZ_IN_BUILD)
    if(_in_build)
      set(_fuzzer ${ARG_NAME}_fuzzer)
      add_executable(${_fuzzer} $<TARGET_OBJECTS:${_harness}>)
      target_link_libraries(${_fuzzer} PRIVATE veltaro_fuzz_units_replay ${ARG_LIBRARIES})
      target_link_options(${_fuzzer} PRIVATE -fsanitize=fuzzer,address,undefined)
      set_target_properties(${_fuzzer} PROPERTIES AUTOMOC OFF RUNTIME_OUTPUT_DIRECTORY ${_work})
    else()
      set_property(GLOBAL APPEND PROPERTY VELTARO_FUZZ_DEFINITIONS
        "veltaro_fuzzer(${ARG_NAME} SOURCES ${_sources} LIBRARIES ${ARG_LIBRARIES} DEFINITIONS ${ARG_DEFINITIONS})")
    endif()
    add_test(NAME fuzz.${ARG_NAME}.fuzz
      COMMAND ${CMAKE_COMMAND} -DFUZZER=${_work}/${ARG_NAME}_fuzzer -DNAME=${ARG_NAME} -DWORK=${_work}
              -DSECONDS=${VELTARO_FUZZ_SECONDS} "-DCORPUS=${_corpus}" -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fuzz/run_fuzzer.cmake)
    math(EXPR _timeout "${VELTARO_FUZZ_SECONDS} * 4 + 60")
    set_tests_properties(fuzz.${ARG_NAME}.fuzz PROPERTIES TIMEOUT ${_timeout} LABELS fuzz)
  endif()
endfunction()

# After every folder is read: the shared library of sources under test and, with another
# compiler than libFuzzer's clang, the nested clang build that makes the libFuzzer binaries.
function(_veltaro_fuzz_build)
  get_property(_units GLOBAL PROPERTY VELTARO_FUZZ_UNITS)
  get_property(_libraries GLOBAL PROPERTY VELTARO_FUZZ_UNIT_LIBRARIES)
  list(REMOVE_DUPLICATES _units)
  list(REMOVE_DUPLICATES _libraries)
  add_library(veltaro_fuzz_units_replay STATIC ${_units})
  target_include_directories(veltaro_fuzz_units_replay PRIVATE ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(veltaro_fuzz_units_replay PUBLIC ${_libraries})
  _veltaro_replay_flags(veltaro_fuzz_units_replay)
  # QtCore precompiled with these flags (QT_FORCE_ASSERTS and the sanitizers), for the units
  # and the harnesses: about a third of a unit's compile was parsing it.
  target_precompile_headers(veltaro_fuzz_units_replay PRIVATE <QtCore/QtCore>)
  get_property(_harnesses GLOBAL PROPERTY VELTARO_FUZZ_HARNESSES)
  foreach(_harness IN LISTS _harnesses)
    target_precompile_headers(${_harness} REUSE_FROM veltaro_fuzz_units_replay)
  endforeach()

  get_property(_definitions GLOBAL PROPERTY VELTARO_FUZZ_DEFINITIONS)
  if(NOT _definitions)
    return()
  endif()
  list(PREPEND _definitions "veltaro_fuzz_units(SOURCES ${_units} LIBRARIES ${_libraries})")
  list(JOIN _definitions "\n" _text)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzzers-targets.cmake CONTENT "${_text}\n" @ONLY)
  # The nested build is one step of this one (in the console pool, so its output shows as it
  # comes) and compiles one file at a time: it holds one of the jobs the outer build was
  # given, and VELTARO_JOBS bounds every compile at once (build_nested.cmake).
  include(ExternalProject)
  ExternalProject_Add(veltaro_fuzzers
    SOURCE_DIR ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fuzz
    BINARY_DIR ${CMAKE_BINARY_DIR}/fuzzers
    CMAKE_GENERATOR ${CMAKE_GENERATOR}
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${VELTARO_FUZZ_CXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DVELTARO_SOURCE_DIR=${PROJECT_SOURCE_DIR}
               -DVELTARO_FUZZ_TARGETS=${CMAKE_BINARY_DIR}/fuzzers-targets.cmake
               -DVELTARO_CCACHE=${CCACHE_PROGRAM}
    BUILD_COMMAND ${CMAKE_COMMAND} -DBINARY_DIR=<BINARY_DIR> -P ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/fuzz/build_nested.cmake
    BUILD_ALWAYS ON
    INSTALL_COMMAND ""
    USES_TERMINAL_BUILD ON)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _veltaro_fuzz_build)
