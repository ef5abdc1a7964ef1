# Runs Vorel04 with no display in its environment: it must end at once with exit code 1 and
# one line on stderr.
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ${PROG}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
string(REGEX MATCHALL "\n" lines "${err}")
list(LENGTH lines count)
if(NOT rc EQUAL 1 OR NOT count EQUAL 1 OR NOT err MATCHES "^Vorel04: no display")
  message(FATAL_ERROR "exit ${rc}, stderr: [${err}]")
endif()
