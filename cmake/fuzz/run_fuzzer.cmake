# Runs one libFuzzer binary for SECONDS, seeded with the CORPUS folders (read only).
# cmake -DFUZZER=... -DNAME=... -DWORK=... -DSECONDS=... -DCORPUS=dir;dir -P run_fuzzer.cmake
set(_scratch ${WORK}/corpus/${NAME})
file(REMOVE_RECURSE ${_scratch})
file(MAKE_DIRECTORY ${_scratch} ${WORK}/artifacts)
execute_process(
  COMMAND ${FUZZER} -max_total_time=${SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
          -artifact_prefix=${WORK}/artifacts/${NAME}- ${_scratch} ${CORPUS}
  RESULT_VARIABLE _rc)
if(NOT _rc EQUAL 0)
  message(FATAL_ERROR "fuzz target ${NAME} failed (${_rc}); the input is in ${WORK}/artifacts")
endif()
