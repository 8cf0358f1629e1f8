# SPDX-License-Identifier: GPL-3.0-or-later
# The application module is built from layers. Each layer is an object library
# that links only the layers below it, and sees only their headers: every
# layer gets an include directory of its own in the build tree that holds
# links to just its own folders (and files). A header of a higher layer is
# therefore not found, and an include that points upwards fails to compile.
set(KLADDORA_WARNINGS -Wall -Wextra)
if(KLADDORA_WARNINGS_AS_ERRORS)
  list(APPEND KLADDORA_WARNINGS -Werror)
endif()

# kladdora_layer(<name> EXPOSE <paths below src/> DEPS <targets>)
# Creates the object library <name>; its folders add their sources with
# target_sources. EXPOSE lists the folders and files whose headers the layer
# and the layers above it may include.
function(kladdora_layer name)
  cmake_parse_arguments(L "" "" "EXPOSE;DEPS" ${ARGN})
  set(_root "${CMAKE_BINARY_DIR}/layers/${name}")
  foreach(p IN LISTS L_EXPOSE)
    get_filename_component(_parent "${_root}/${p}" DIRECTORY)
    file(MAKE_DIRECTORY "${_parent}")
    if(NOT EXISTS "${_root}/${p}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/src/${p}" "${_root}/${p}" SYMBOLIC COPY_ON_ERROR)
    endif()
  endforeach()
  add_library(${name} OBJECT)
  target_include_directories(${name} PUBLIC "${_root}")
  target_compile_options(${name} PRIVATE ${KLADDORA_WARNINGS})
  target_link_libraries(${name} PUBLIC ${L_DEPS})
  set_property(GLOBAL APPEND PROPERTY KLADDORA_LAYERS ${name})
endfunction()

# Adds the listed files of the calling folder to a layer.
function(kladdora_sources layer)
  list(TRANSFORM ARGN PREPEND "${CMAKE_CURRENT_SOURCE_DIR}/")
  target_sources(${layer} PRIVATE ${ARGN})
endfunction()
