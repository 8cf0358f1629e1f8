# SPDX-License-Identifier: GPL-3.0-or-later
# The Wine prefix the Windows checks share, fresh for every test run.
# ACTION=create ends a server left by an interrupted run on that prefix,
# removes the prefix, starts its server to stay for a minute after the last
# Wine program ended (so the checks do not each start Wine anew) and lets
# wineboot set the prefix up. ACTION=end ends that server. WINEPREFIX and
# the rest of Wine's settings come from the test's environment; the
# server's and wineboot's output go to a file, since whoever holds CTest's
# pipe keeps the test running.
# cmake -DACTION=create|end -DWINE64=… -DWINESERVER=… -DPREFIX=… -P wine_prefix.cmake
if(NOT "$ENV{WINEPREFIX}" STREQUAL "${PREFIX}")
  message(FATAL_ERROR "WINEPREFIX must be ${PREFIX}, is '$ENV{WINEPREFIX}'")
endif()
set(log "${PREFIX}.log")
if(ACTION STREQUAL "end")
  if(EXISTS "${PREFIX}")
    execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
  endif()
  return()
endif()

string(TIMESTAMP start "%s")
if(EXISTS "${PREFIX}")
  execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
  execute_process(COMMAND "${WINESERVER}" -w OUTPUT_QUIET ERROR_QUIET)
  file(REMOVE_RECURSE "${PREFIX}")
endif()
file(MAKE_DIRECTORY "${PREFIX}")
execute_process(COMMAND "${WINESERVER}" -p60 OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(READ "${log}" output)
  message(FATAL_ERROR "wineserver failed (${result}):\n${output}")
endif()
execute_process(COMMAND "${WINE64}" wineboot -i OUTPUT_FILE "${log}" ERROR_FILE "${log}" RESULT_VARIABLE result)
string(TIMESTAMP end "%s")
if(NOT result EQUAL 0 OR NOT EXISTS "${PREFIX}/drive_c/windows/system32/kernel32.dll")
  file(READ "${log}" output)
  message(FATAL_ERROR "wineboot failed (${result}):\n${output}")
endif()
math(EXPR seconds "${end} - ${start}")
message(STATUS "Wine prefix ${PREFIX} made in ${seconds} s")
