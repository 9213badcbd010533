# The provider "Microsoft.Jet.OLEDB.4.0" (QtCore only) and its reader
# process mdbreader, the only part that links libmdb.
target_sources(adodb PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/jet_provider.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jet_row_stream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/jet_statement.cpp
    ${CMAKE_CURRENT_LIST_DIR}/reader_process.cpp
)

add_executable(mdbreader
    ${CMAKE_CURRENT_LIST_DIR}/mdbreader/catalog.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdbreader/checked_table.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdbreader/jet_text.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdbreader/long_value.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdbreader/mdbreader.cpp
    ${CMAKE_CURRENT_LIST_DIR}/mdbreader/output.cpp
)
target_include_directories(mdbreader PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(mdbreader PRIVATE PkgConfig::LIBMDB)

# The provider finds the reader beside the running program; programs built
# elsewhere (tests) fall back to where the build put it.
target_compile_definitions(adodb PRIVATE MERIDEL_MDBREADER_PATH="$<TARGET_FILE:mdbreader>")
add_dependencies(adodb mdbreader)
