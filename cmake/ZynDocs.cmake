# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The API reference: Doxygen over every public header, grouped by layer
# (docs/api/groups.dox), with the guide and the form file reference as
# pages. Any Doxygen warning (an undocumented public name among them) fails
# the build. The target `docs` writes build/docs/html; with ZYN_DOCS it is
# part of the default build and installed as the component `doc`.
include(GNUInstallDirs)
find_package(Doxygen 1.9 COMPONENTS dot)
if(NOT DOXYGEN_FOUND OR NOT TARGET Doxygen::dot)
  message(FATAL_ERROR "ZYN_DOCS needs Doxygen and Graphviz: install the Debian packages doxygen and graphviz "
                      "(scripts/deps.sh doxygen graphviz), or configure with -DZYN_DOCS=OFF")
endif()

set(zyn_doc_inputs
  ${PROJECT_SOURCE_DIR}/docs/api/groups.dox
  ${PROJECT_SOURCE_DIR}/docs/GUIDE.md
  ${PROJECT_SOURCE_DIR}/docs/FORMAT.md
  ${PROJECT_SOURCE_DIR}/docs/SAVING.md)
file(GLOB zyn_doc_headers CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/platform/include/desk/*.h
  ${PROJECT_SOURCE_DIR}/platform/headless/include/desk/*.h
  ${PROJECT_SOURCE_DIR}/platform/qt/include/desk/*.h
  ${PROJECT_SOURCE_DIR}/kit/include/zyn/*.h)
# The hooks for the project's own tests are not part of the interface, the
# export macros are the build's (expanded to nothing for Doxygen).
list(FILTER zyn_doc_headers EXCLUDE REGEX "/(Testing|Export)\\.h$")
list(APPEND zyn_doc_inputs ${zyn_doc_headers} ${PROJECT_BINARY_DIR}/include/zyn/Version.h)
list(JOIN zyn_doc_inputs " \\\n    " ZYN_DOC_INPUT)
set(ZYN_DOC_OUTPUT ${PROJECT_BINARY_DIR}/docs)
set(ZYN_DOC_STRIP
  "${PROJECT_SOURCE_DIR}/platform/include ${PROJECT_SOURCE_DIR}/platform/headless/include \
${PROJECT_SOURCE_DIR}/platform/qt/include ${PROJECT_SOURCE_DIR}/kit/include ${PROJECT_BINARY_DIR}/include")
get_target_property(ZYN_DOT_PATH Doxygen::dot IMPORTED_LOCATION)
get_filename_component(ZYN_DOT_PATH "${ZYN_DOT_PATH}" DIRECTORY)
configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${ZYN_DOC_OUTPUT}/Doxyfile @ONLY)

set(zyn_doc_stamp ${ZYN_DOC_OUTPUT}/html/index.html)
add_custom_command(
  OUTPUT ${zyn_doc_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${ZYN_DOC_OUTPUT}/html
  COMMAND Doxygen::doxygen ${ZYN_DOC_OUTPUT}/Doxyfile
  DEPENDS ${zyn_doc_inputs} ${ZYN_DOC_OUTPUT}/Doxyfile ${PROJECT_SOURCE_DIR}/docs/balls.png
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "API reference (Doxygen, warnings are errors)"
  VERBATIM)
add_custom_target(docs ALL DEPENDS ${zyn_doc_stamp})

# Installed by cmake/ZynPackaging.cmake as the component doc (the -doc
# package): to ${CMAKE_INSTALL_DOCDIR}/html, in a Debian layout to the -doc
# package's own documentation folder.
