# Builds the libFuzzer binaries' nested project (cmake -P, at build time). This step holds
# one of the outer build's jobs, so the nested ninja compiles one file at a time: with its
# own -j it would run that many compiles beside the outer build's, past VELTARO_JOBS.
#   cmake -DBINARY_DIR=<nested build folder> -P build_nested.cmake
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 1 RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "the fuzzers' build failed (${_result})")
endif()
