# Rules of the source tree that no compiler checks, run by ctest:
#   cmake -DSOURCE_DIR=<repository> -P tests/source_rules.cmake
# - the wait cursor is set and restored only by waitcursor::Scope, so that no
#   early return or exception leaves the hourglass on;
# - typed whole numbers are read by entier_saisi only (a local reader turned
#   "12a" into 0).
file(GLOB_RECURSE sources "${SOURCE_DIR}/src/*.cpp" "${SOURCE_DIR}/src/*.h" "${SOURCE_DIR}/tools/*.cpp"
     "${SOURCE_DIR}/tools/*.h")
set(faults "")
foreach(f IN LISTS sources)
  file(RELATIVE_PATH rel "${SOURCE_DIR}" "${f}")
  file(READ "${f}" text)
  if(NOT rel STREQUAL "src/platform/waitcursor.cpp")
    string(REGEX MATCH "(set|restore)OverrideCursor" hit "${text}")
    if(hit)
      list(APPEND faults "${rel}: ${hit} outside waitcursor::Scope")
    endif()
  endif()
  string(REGEX MATCH "[ \t]entier\\(const QString&" hit "${text}")
  if(hit)
    list(APPEND faults "${rel}: a reader of typed whole numbers of its own (use entier_saisi)")
  endif()
endforeach()
if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
list(LENGTH sources n)
message(STATUS "${n} source files follow the rules")
