# cmake -DLIBRARY=<path> -P CheckExports.cmake
# Fails unless the dynamic symbol table defines exactly BCAL and `ldd -r` finds every
# symbol the library needs.
execute_process(COMMAND nm -D --defined-only ${LIBRARY}
  OUTPUT_VARIABLE symbols RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "nm failed on ${LIBRARY}")
endif()
string(REPLACE "\n" ";" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] +([^ ]+)$")
    list(APPEND names ${CMAKE_MATCH_1})
  endif()
endforeach()
if(NOT names STREQUAL "BCAL")
  message(FATAL_ERROR "defined dynamic symbols are '${names}', expected only BCAL:\n${symbols}")
endif()

execute_process(COMMAND ldd -r ${LIBRARY}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR out MATCHES "undefined symbol" OR err MATCHES "undefined symbol"
   OR out MATCHES "not found")
  message(FATAL_ERROR "ldd -r reports unresolved dependencies:\n${out}${err}")
endif()
message(STATUS "exports: ${names}")
