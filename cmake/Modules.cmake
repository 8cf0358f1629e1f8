# Each source directory below src/ becomes one object library; the shared
# `app` module is the union of them. Tests and benchmarks link just the object
# libraries they need, so a module can be built and tested on its own.
set(KLADDORA_WARNINGS -Wall -Wextra)

function(kladdora_module name)
  cmake_parse_arguments(M "" "" "DIRS;DEPS" ${ARGN})
  set(_srcs)
  foreach(d IN LISTS M_DIRS)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS
      "${PROJECT_SOURCE_DIR}/src/${d}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${d}/*.h"
      "${PROJECT_SOURCE_DIR}/src/${d}/*.qrc")
    list(APPEND _srcs ${_found})
  endforeach()
  if(NOT _srcs)
    set(_srcs "${PROJECT_SOURCE_DIR}/cmake/empty.cpp")
  endif()
  add_library(${name} OBJECT ${_srcs})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${KLADDORA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${M_DEPS})
endfunction()

# A test executable from every *.cpp in tests/<dir>; `LIBS` lists what it links.
function(kladdora_test name)
  cmake_parse_arguments(T "" "" "DIRS;LIBS" ${ARGN})
  set(_srcs)
  foreach(d IN LISTS T_DIRS)
    file(GLOB_RECURSE _found CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${d}/*.cpp" "${PROJECT_SOURCE_DIR}/tests/${d}/*.h")
    list(APPEND _srcs ${_found})
  endforeach()
  if(NOT _srcs)
    return()
  endif()
  add_executable(${name} ${_srcs})
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests" "${PROJECT_SOURCE_DIR}/src")
  target_compile_options(${name} PRIVATE ${KLADDORA_WARNINGS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8" TIMEOUT 300)
endfunction()
