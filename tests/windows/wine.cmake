# SPDX-License-Identifier: GPL-3.0-or-later
# Wine for the Windows checks: one prefix, fresh for every test run, shared
# by all of them.
#   cmake -DWINE64=… -DWINESERVER=… -DPREFIX=… -DACTION=create -P wine.cmake
#   cmake … -DACTION=run -DOUTPUT=file -P wine.cmake program.exe [arguments…]
#   cmake … -DACTION=end -P wine.cmake
# create ends a server left on the prefix by an interrupted run, removes the
# prefix, starts its server to stay for a minute after the last Windows
# program ended (so that the checks do not each start Wine anew) and lets
# wineboot set the prefix up. run runs a program, prints what it wrote and
# fails when it fails. end ends the server and removes the prefix (some
# 700 MB); what the checks printed stays in the files of their output.
# Output goes to files, never to CTest's pipe: whatever holds the pipe (a
# Wine server or service started on the way inherits it) keeps the test
# running.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
# No Mono or Gecko installers, no menu entries written into the home
# directory.
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml=;winemenubuilder.exe=d")
# Console programs need no display; without one Wine starts no window driver.
unset(ENV{DISPLAY})
unset(ENV{WAYLAND_DISPLAY})

# Ends the prefix's server, waits for it, and removes the prefix, if there is
# one.
function(remove_prefix)
  if(EXISTS "${PREFIX}")
    execute_process(COMMAND "${WINESERVER}" -k OUTPUT_QUIET ERROR_QUIET)
    execute_process(COMMAND "${WINESERVER}" -w OUTPUT_QUIET ERROR_QUIET)
    file(REMOVE_RECURSE "${PREFIX}")
  endif()
endfunction()

if(ACTION STREQUAL "run")
  set(command "${WINE64}")
  math(EXPR last "${CMAKE_ARGC} - 1")
  # The arguments after the script's own path.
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
  return()
endif()

if(ACTION STREQUAL "end")
  remove_prefix()
  return()
endif()

if(NOT ACTION STREQUAL "create")
  message(FATAL_ERROR "ACTION must be create, run or end, is '${ACTION}'")
endif()
set(log "${PREFIX}.log")
string(TIMESTAMP start "%s")
remove_prefix()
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
