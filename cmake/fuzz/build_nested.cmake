# Builds the libFuzzer binaries' nested project (cmake -P, at build time). The nested
# ninja would otherwise start a job per core whatever the outer build was told: it takes
# VELTARO_JOBS from the environment, as scripts/build does.
#   cmake -DBINARY_DIR=<nested build folder> -P build_nested.cmake
set(_jobs "")
if(DEFINED ENV{VELTARO_JOBS} AND "$ENV{VELTARO_JOBS}" MATCHES "^[1-9][0-9]*$")
  set(_jobs --parallel $ENV{VELTARO_JOBS})
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} ${_jobs} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the fuzzers' build failed (${_result})")
endif()
