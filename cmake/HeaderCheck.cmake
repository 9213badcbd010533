# Every public header compiles on its own: one translation unit per header,
# holding nothing but its #include, built with the include paths and
# definitions of the library the header belongs to.

# meridel_header_check(TARGET DIR dir [LIBS ...] [EXCLUDE regex])
# Checks every header under platform/DIR (its subfolders too), as the
# library TARGET's users include it ("DIR/name.h"). LIBS: what headers of
# the room need beyond TARGET's own interface (libpq for its internal ones);
# EXCLUDE: headers that are not the library's (a helper program's own).
function(meridel_header_check target)
  cmake_parse_arguments(H "" "DIR;EXCLUDE" "LIBS" ${ARGN})
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR}/platform
       ${PROJECT_SOURCE_DIR}/platform/${H_DIR}/*.h)
  if(H_EXCLUDE)
    list(FILTER headers EXCLUDE REGEX "${H_EXCLUDE}")
  endif()
  set(units "")
  foreach(header IN LISTS headers)
    string(REGEX REPLACE "\\.h$" ".cpp" unit ${PROJECT_BINARY_DIR}/header_check/${header})
    file(CONFIGURE OUTPUT ${unit} CONTENT "#include \"${header}\"\n" @ONLY)
    list(APPEND units ${unit})
  endforeach()
  string(REPLACE "/" "_" name header_check_${H_DIR})
  add_library(${name} OBJECT ${units})
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTORCC OFF)
  target_link_libraries(${name} PRIVATE ${target} ${H_LIBS})
  add_dependencies(header_check ${name})
endfunction()
