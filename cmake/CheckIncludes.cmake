# cmake -DROOT=<source dir> -DDIR=<folder under ROOT> -DFORBIDDEN=<regex> [-DEXCLUDE=<regex>]
#       -P CheckIncludes.cmake
# Fails when a source file under DIR has a quoted #include whose path matches FORBIDDEN, so
# that a dependency against the tree's direction fails the tests. Files whose path (relative
# to ROOT) matches EXCLUDE are not checked.
if(NOT ROOT OR NOT DIR OR NOT FORBIDDEN)
  message(FATAL_ERROR "CheckIncludes.cmake needs ROOT, DIR and FORBIDDEN")
endif()
file(GLOB_RECURSE files RELATIVE ${ROOT}
  ${ROOT}/${DIR}/*.h ${ROOT}/${DIR}/*.hpp ${ROOT}/${DIR}/*.cpp ${ROOT}/${DIR}/*.cc)
set(bad "")
foreach(f IN LISTS files)
  if(EXCLUDE AND f MATCHES "${EXCLUDE}")
    continue()
  endif()
  file(STRINGS ${ROOT}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(header MATCHES "^(${FORBIDDEN})")
      string(APPEND bad "\n  ${f}: #include \"${header}\"")
    endif()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "${DIR} may not include these headers (they lie above it):${bad}")
endif()
list(LENGTH files count)
message(STATUS "${DIR}: ${count} files, no include against the dependency direction")
