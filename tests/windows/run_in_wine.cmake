# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one Windows program under Wine for CTest, prints what it wrote and
# fails when it fails. The program's streams go to a file, not to CTest's
# pipe: a Wine server or service that the run happens to start inherits
# them and would keep the test waiting until it ends.
# cmake -DWINE64=… -DOUTPUT=file -P run_in_wine.cmake program.exe [arguments…]
set(command "${WINE64}")
math(EXPR last "${CMAKE_ARGC} - 1")
# What follows the script's own path.
set(state before)
foreach(i RANGE 1 ${last})
  if(state STREQUAL "arguments")
    list(APPEND command "${CMAKE_ARGV${i}}")
  elseif(state STREQUAL "script")
    set(state arguments)
  elseif(CMAKE_ARGV${i} STREQUAL "-P")
    set(state script)
  endif()
endforeach()
execute_process(COMMAND ${command} OUTPUT_FILE "${OUTPUT}" ERROR_FILE "${OUTPUT}" RESULT_VARIABLE result)
file(READ "${OUTPUT}" output)
message("${output}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${command} ended with ${result}")
endif()
