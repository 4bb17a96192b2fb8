# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# zyn_discover_offscreen_tests(TARGET [SCALE_FACTOR N] [discovery options...])
#
# Discovers the GoogleTest cases of TARGET (timeout 60 s each, further options
# passed to gtest_discover_tests) and runs them on Qt's offscreen platform with
# QT_SCALE_FACTOR N, or unset, and a private runtime directory of the calling
# folder, so that nothing reaches a sound or session daemon of the user running
# the tests.
include_guard(GLOBAL)

function(zyn_discover_offscreen_tests target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "SCALE_FACTOR" "")
  set(runtime ${CMAKE_CURRENT_BINARY_DIR}/xdg-runtime)
  file(MAKE_DIRECTORY ${runtime})
  file(CHMOD ${runtime} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)

  gtest_discover_tests(${target} TEST_LIST ${target}_TESTS ${arg_UNPARSED_ARGUMENTS} PROPERTIES TIMEOUT 60)

  if(DEFINED arg_SCALE_FACTOR)
    set(scale "QT_SCALE_FACTOR=set:${arg_SCALE_FACTOR}")
  else()
    set(scale "QT_SCALE_FACTOR=unset:")
  endif()
  # The environment is a list, which discovery's PROPERTIES cannot carry; CTest
  # reads this script after the test lists.
  set(env_script ${CMAKE_CURRENT_BINARY_DIR}/${target}_env.cmake)
  file(WRITE ${env_script}
    "set_tests_properties(\${${target}_TESTS} PROPERTIES ENVIRONMENT_MODIFICATION "
    "\"QT_QPA_PLATFORM=set:offscreen;XDG_RUNTIME_DIR=set:${runtime};${scale}\")\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_script})
endfunction()
