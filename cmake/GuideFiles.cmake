# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Writes the files of the program that GUIDE prints into the folder OUTPUT, so
# that the build compiles and runs the guide's program as it stands. A line
#
#     <!-- file: NAME -->
#
# names the file that the fenced code block after it belongs to; blocks with
# the same name are joined in order. A file is rewritten only when it changed.
#   cmake -DGUIDE=docs/GUIDE.md -DOUTPUT=folder -P cmake/GuideFiles.cmake
# Also include()d with GUIDE and OUTPUT set; GUIDE_FILES is then the list of
# the names written.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
file(READ ${GUIDE} zyn_guide_text)
set(GUIDE_FILES "")
set(zyn_guide_rest "${zyn_guide_text}")
while(zyn_guide_rest MATCHES "<!-- file: ([^ ]+) -->\n```[a-z]*\n(.*)$")
  set(zyn_guide_name "${CMAKE_MATCH_1}")
  set(zyn_guide_rest "${CMAKE_MATCH_2}")
  string(FIND "${zyn_guide_rest}" "\n```" zyn_guide_end)
  if(zyn_guide_end EQUAL -1)
    message(FATAL_ERROR "${GUIDE}: the block of ${zyn_guide_name} does not end")
  endif()
  string(SUBSTRING "${zyn_guide_rest}" 0 ${zyn_guide_end} zyn_guide_block)
  string(SUBSTRING "${zyn_guide_rest}" ${zyn_guide_end} -1 zyn_guide_rest)
  string(MAKE_C_IDENTIFIER "${zyn_guide_name}" zyn_guide_var)
  if(NOT zyn_guide_name IN_LIST GUIDE_FILES)
    list(APPEND GUIDE_FILES "${zyn_guide_name}")
    set(zyn_guide_file_${zyn_guide_var} "")
  else()
    string(APPEND zyn_guide_file_${zyn_guide_var} "\n")
  endif()
  string(APPEND zyn_guide_file_${zyn_guide_var} "${zyn_guide_block}\n")
endwhile()
if(NOT GUIDE_FILES)
  message(FATAL_ERROR "${GUIDE}: no <!-- file: NAME --> block")
endif()
foreach(zyn_guide_name IN LISTS GUIDE_FILES)
  string(MAKE_C_IDENTIFIER "${zyn_guide_name}" zyn_guide_var)
  set(zyn_guide_path ${OUTPUT}/${zyn_guide_name})
  set(zyn_guide_old "")
  if(EXISTS ${zyn_guide_path})
    file(READ ${zyn_guide_path} zyn_guide_old)
  endif()
  if(NOT zyn_guide_old STREQUAL zyn_guide_file_${zyn_guide_var})
    file(WRITE ${zyn_guide_path} "${zyn_guide_file_${zyn_guide_var}}")
  endif()
endforeach()
