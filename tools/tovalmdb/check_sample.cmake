# Regenerates the sample into WORK and compares it byte for byte with the
# committed COMMITTED.
file(REMOVE "${WORK}")
execute_process(COMMAND "${TOOL}" --out "${WORK}" RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tovalmdb failed (${rc}):\n${out}${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files "${WORK}" "${COMMITTED}" RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  message(FATAL_ERROR "transfer/sample/Toval.mdb is out of date; run: tovalmdb --out transfer/sample/Toval.mdb")
endif()
message(STATUS "Toval.mdb matches the schema")
