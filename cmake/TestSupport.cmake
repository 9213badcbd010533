# The project's PostgreSQL instance as a CTest fixture: tests that need the
# server set FIXTURES_REQUIRED pg; the instance starts once and stops at the end.
set(PG_INSTANCE_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/pg-instance.sh)
set(PG_INSTANCE_DIR ${CMAKE_BINARY_DIR}/pg-instance)

function(meridel_pg_fixture)
  add_test(NAME pg.start COMMAND bash ${PG_INSTANCE_SCRIPT} start ${PG_INSTANCE_DIR})
  set_tests_properties(pg.start PROPERTIES FIXTURES_SETUP pg)
  add_test(NAME pg.stop COMMAND bash ${PG_INSTANCE_SCRIPT} stop ${PG_INSTANCE_DIR})
  set_tests_properties(pg.stop PROPERTIES FIXTURES_CLEANUP pg)
endfunction()

# meridel_gtest(NAME target SOURCES ... LIBS ... [PG])
# With PG the program needs the fixture: it also gets the check that stops it
# with one clear failure when run without the instance.
function(meridel_gtest)
  cmake_parse_arguments(T "PG" "NAME" "SOURCES;LIBS" ${ARGN})
  if(T_PG)
    list(APPEND T_SOURCES ${CMAKE_SOURCE_DIR}/tests/support/pg_fixture_required.cpp)
    list(APPEND T_LIBS testsupport)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  # Shared test helpers are included as "support/...".
  target_include_directories(${T_NAME} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} --gtest_brief=1)
  set(env "QT_QPA_PLATFORM=offscreen")
  if(T_PG)
    list(APPEND env "MERIDEL_PG_INSTANCE=${PG_INSTANCE_DIR}" "PGSERVICEFILE=${PG_INSTANCE_DIR}/pg_service.conf")
    set_tests_properties(${T_NAME} PROPERTIES FIXTURES_REQUIRED pg RESOURCE_LOCK pg)
  endif()
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 600)
endfunction()
