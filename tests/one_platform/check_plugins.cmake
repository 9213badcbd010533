# The plugins carry none of the platform: each is at most MAX_BYTES (debug
# information included; MAX_BYTES 0 sets no limit) and exports no symbol of
# a platform room.
#   cmake -DNM=nm -DMAX_BYTES=n -DPLUGINS="a.so;b.so" -P check_plugins.cmake
set(platform_namespaces "automation|hosting|adodb|adoerr|pgconnect|sqldmo|win|widgets|gridex|preview|dispid|errc|olemisc")
set(failures "")
foreach(plugin IN LISTS PLUGINS)
  get_filename_component(name ${plugin} NAME)
  file(SIZE ${plugin} bytes)
  if(MAX_BYTES GREATER 0 AND bytes GREATER MAX_BYTES)
    string(APPEND failures "${name}: ${bytes} bytes, more than ${MAX_BYTES}\n")
  endif()
  execute_process(COMMAND ${NM} -DC --defined-only ${plugin}
                  OUTPUT_VARIABLE symbols ERROR_VARIABLE nm_error RESULT_VARIABLE nm_result)
  if(NOT nm_result EQUAL 0)
    string(APPEND failures "${name}: nm failed: ${nm_error}\n")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    if(line MATCHES "(^|[^A-Za-z0-9_])(${platform_namespaces})::")
      string(APPEND failures "${name} exports a platform symbol: ${line}\n")
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
