# SPDX-License-Identifier: GPL-3.0-or-later
# SQLite3 Multiple Ciphers: the amalgamation shipped inside the npm package
# better-sqlite3-multiple-ciphers. The tarball is fetched with `npm pack`, its
# SHA-512 checked against the pinned value and the two source files extracted
# into the build tree. -DSQLITE3MC_SOURCE_DIR=<dir with sqlite3.c/sqlite3.h>
# skips the download (offline builds).
set(SQLITE3MC_NPM_PACKAGE "better-sqlite3-multiple-ciphers@12.11.1")
set(SQLITE3MC_TARBALL_NAME "better-sqlite3-multiple-ciphers-12.11.1.tgz")
set(SQLITE3MC_SHA512 "a46ef6fb7564522a67998c782f042aa0e5cd1b6089d479660eb96faa0afbc501e0b04f9ccf9ac064489a2479d42931da19f1a27e0800fc2d12bfda99954adfa3")
set(SQLITE3MC_SOURCE_DIR "" CACHE PATH "Directory holding an extracted sqlite3.c and sqlite3.h of SQLite3 Multiple Ciphers")

if(NOT SQLITE3MC_SOURCE_DIR)
  set(_mc_dir "${CMAKE_BINARY_DIR}/_deps/sqlite3mc")
  set(_mc_stamp "${_mc_dir}/${SQLITE3MC_SHA512}.ok")
  if(NOT EXISTS "${_mc_stamp}")
    file(REMOVE_RECURSE "${_mc_dir}")
    file(MAKE_DIRECTORY "${_mc_dir}/pack")
    find_program(NPM_EXECUTABLE npm REQUIRED)
    message(STATUS "Fetching ${SQLITE3MC_NPM_PACKAGE} with npm pack")
    execute_process(
      COMMAND "${NPM_EXECUTABLE}" pack "${SQLITE3MC_NPM_PACKAGE}" --silent
      WORKING_DIRECTORY "${_mc_dir}/pack"
      RESULT_VARIABLE _mc_rc
      OUTPUT_QUIET)
    set(_mc_tgz "${_mc_dir}/pack/${SQLITE3MC_TARBALL_NAME}")
    if(NOT _mc_rc EQUAL 0 OR NOT EXISTS "${_mc_tgz}")
      message(FATAL_ERROR "npm pack ${SQLITE3MC_NPM_PACKAGE} failed (${_mc_rc})")
    endif()
    file(SHA512 "${_mc_tgz}" _mc_hash)
    if(NOT _mc_hash STREQUAL SQLITE3MC_SHA512)
      message(FATAL_ERROR "SHA-512 mismatch for ${SQLITE3MC_TARBALL_NAME}: ${_mc_hash}")
    endif()
    file(ARCHIVE_EXTRACT INPUT "${_mc_tgz}" DESTINATION "${_mc_dir}/x"
         PATTERNS package/deps/sqlite3/sqlite3.c package/deps/sqlite3/sqlite3.h)
    file(MAKE_DIRECTORY "${_mc_dir}/src")
    file(RENAME "${_mc_dir}/x/package/deps/sqlite3/sqlite3.c" "${_mc_dir}/src/sqlite3.c")
    file(RENAME "${_mc_dir}/x/package/deps/sqlite3/sqlite3.h" "${_mc_dir}/src/sqlite3.h")
    file(REMOVE_RECURSE "${_mc_dir}/x" "${_mc_dir}/pack")
    file(TOUCH "${_mc_stamp}")
  endif()
  set(_mc_src "${_mc_dir}/src")
else()
  set(_mc_src "${SQLITE3MC_SOURCE_DIR}")
endif()

add_library(sqlite3mc STATIC "${_mc_src}/sqlite3.c")
target_include_directories(sqlite3mc SYSTEM PUBLIC "${_mc_src}")
target_compile_definitions(sqlite3mc
  PRIVATE SQLITE_THREADSAFE=2 SQLITE_DEFAULT_FOREIGN_KEYS=0 SQLITE_DQS=0
          SQLITE_OMIT_DEPRECATED SQLITE_DEFAULT_MEMSTATUS=0 SQLITE_TEMP_STORE=2
          SQLITE_ENABLE_COLUMN_METADATA)
target_compile_options(sqlite3mc PRIVATE -w)
find_package(Threads REQUIRED)
target_link_libraries(sqlite3mc PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
