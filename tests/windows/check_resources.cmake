# SPDX-License-Identifier: GPL-3.0-or-later
# Compiles the configured resource script with MinGW's windres, as the
# Windows build would, then reads the compiled resources back and checks
# that they hold the icon, the manifest, the version and the update key
# exactly when the build names one.
# cmake -DWINDRES=… -DRC=… -DICON_DIR=… -DWORK_DIR=… -DFILE_VERSION="0, 0, 10, 10"
#       -DVERSION_TEXT=0.0.10+10 -DEXPECT_KEY=ON|OFF -P check_resources.cmake
if(NOT EXISTS "${ICON_DIR}/kladdora.ico")
  message(FATAL_ERROR "${ICON_DIR}/kladdora.ico is missing: build target kladdora_icons first")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
file(MAKE_DIRECTORY "${WORK_DIR}")

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${result}):\n${out}${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run("${WINDRES}" -I "${ICON_DIR}" -i "${RC}" -o "${WORK_DIR}/kladdora_rc.o")
run("${WINDRES}" -I "${ICON_DIR}" -i "${RC}" -O res -o "${WORK_DIR}/kladdora.res")
run("${WINDRES}" -J res -i "${WORK_DIR}/kladdora.res" -O rc)
# The listing without the data words of the icon images.
string(REGEX REPLACE "\n *0x[^\n]*" "" resources "${output}")

function(expect text)
  string(FIND "${resources}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "The compiled resources lack ${text}:\n${resources}")
  endif()
endfunction()

# The icon group 101 with the eight sizes of the .ico.
expect("101 14 /* RT_GROUP_ICON */")
expect("8 3 /* RT_ICON */")
expect("1 24 /* RT_MANIFEST */")
expect("level=\"\"asInvoker\"\"")
expect(">PerMonitorV2</dpiAwareness>")
expect(">true/pm</dpiAware>")
expect("{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}")
expect("FILEVERSION ${FILE_VERSION}")
expect("PRODUCTVERSION ${FILE_VERSION}")
expect("BLOCK \"040904B0\"")
expect("VALUE \"CompanyName\", \"net.vostrel\"")
expect("VALUE \"FileDescription\", \"Kladdora\"")
expect("VALUE \"ProductName\", \"Kladdora\"")
expect("VALUE \"InternalName\", \"kladdora\"")
expect("VALUE \"OriginalFilename\", \"kladdora.exe\"")
expect("VALUE \"FileVersion\", \"${VERSION_TEXT}\"")
expect("VALUE \"ProductVersion\", \"${VERSION_TEXT}\"")

string(FIND "${resources}" "DSAPUB" key_at)
if(EXPECT_KEY AND key_at EQUAL -1)
  message(FATAL_ERROR "The build names an update public key, but the resources lack DSAPUB:\n${resources}")
elseif(NOT EXPECT_KEY AND NOT key_at EQUAL -1)
  message(FATAL_ERROR "The build names no update public key, but the resources hold DSAPUB:\n${resources}")
endif()
