# The platform's rooms are shared libraries, so that each exists once in a
# process: programs, plugins and tests link the same copy, and a singleton or
# a service installed by the host is the one a plugin sees.
include(GenerateExportHeader)

# meridel_room(TARGET EXPORT_HEADER path SOURCES ...)
# A shared library Meridel::TARGET (file libmeridel_TARGET.so) whose
# declarations used by other libraries carry TARGET's export macro
# (TARGET_EXPORT, from EXPORT_HEADER, a path under platform/ as the room's
# headers include it). Everything else stays hidden.
function(meridel_room target)
  cmake_parse_arguments(R "" "EXPORT_HEADER" "SOURCES" ${ARGN})
  add_library(${target} SHARED ${R_SOURCES})
  add_library(Meridel::${target} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
      OUTPUT_NAME meridel_${target}
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON)
  # A symbol the room uses without linking its library fails here, not in
  # the program that loads it.
  target_link_options(${target} PRIVATE LINKER:--no-undefined)
  generate_export_header(${target} EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/platform/${R_EXPORT_HEADER})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/platform ${PROJECT_BINARY_DIR}/platform)
endfunction()
