# The SQL Server Native Client providers over libpq.
target_sources(adodb PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/pg_types.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_link.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_result_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_row_store.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_copy_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_sent_statement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_reader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_cursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_source.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_session.cpp
    ${CMAKE_CURRENT_LIST_DIR}/pg_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/password_verifier.cpp
)
# libpq stays inside: programs and tools that use ADO never see it.
target_link_libraries(adodb PRIVATE Meridel::pgconnect PkgConfig::LIBPQ)
