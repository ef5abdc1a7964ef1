# kv_add_test(<name> SOURCES <files...> LIBS <targets...> [LABELS <labels...>])
# One GoogleTest executable per subsystem test folder; every test case becomes a ctest
# entry. Tests run with a private HOME, XDG folders and TMPDIR under the build tree so they
# never touch the user's settings, and with fixed thread counts so results repeat.
function(kv_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    KV_BIN_DIR="${KV_BIN_DIR}"
    KV_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KV_TEST_TMP="${CMAKE_BINARY_DIR}/testtmp")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Test fixtures name only the fields a case is about and leave the rest at their defaults.
  target_compile_options(${name} PRIVATE -Wno-missing-field-initializers)
  set(envs
    "HOME=${CMAKE_BINARY_DIR}/testtmp/home"
    "XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/testtmp/config"
    "XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/testtmp/runtime"
    "TMPDIR=${CMAKE_BINARY_DIR}/testtmp/tmp"
    "QT_QPA_PLATFORM=offscreen"
    "OPENBLAS_NUM_THREADS=1"
    "OMP_NUM_THREADS=2")
  file(MAKE_DIRECTORY
    ${CMAKE_BINARY_DIR}/testtmp/home ${CMAKE_BINARY_DIR}/testtmp/config
    ${CMAKE_BINARY_DIR}/testtmp/tmp ${CMAKE_BINARY_DIR}/testtmp/runtime)
  file(CHMOD ${CMAKE_BINARY_DIR}/testtmp/runtime DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_LIST ${name}_TESTS PROPERTIES TIMEOUT 600)
  # List-valued properties cannot go through gtest_discover_tests (it passes its PROPERTIES
  # on word by word, so only the first environment entry would arrive). A script included
  # after the discovered tests sets them on each test as one quoted value.
  set(script "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
  set(body "foreach(t IN LISTS ${name}_TESTS)\n  set_tests_properties(\"\${t}\" PROPERTIES ENVIRONMENT \"${envs}\"")
  if(ARG_LABELS)
    string(APPEND body " LABELS \"${ARG_LABELS}\"")
  endif()
  string(APPEND body ")\nendforeach()\n")
  file(WRITE "${script}" "${body}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${script}")
endfunction()

# kv_add_bench(<name> SOURCES <files...> LIBS <targets...>): Google Benchmark programs, not
# run by ctest; build them with the `benchmarks` target.
if(NOT TARGET benchmarks)
  add_custom_target(benchmarks)
endif()
function(kv_add_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
  target_compile_definitions(${name} PRIVATE KV_BIN_DIR="${KV_BIN_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
  add_dependencies(benchmarks ${name})
endfunction()
