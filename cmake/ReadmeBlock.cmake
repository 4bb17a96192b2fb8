# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Writes the code block that follows MARKER in README to OUTPUT (rewritten only
# when it changed), so that a test compiles the README's example as it stands.
#   cmake -DREADME=README.md -DMARKER=text -DOUTPUT=file -P ReadmeBlock.cmake
file(READ ${README} text)
string(FIND "${text}" "${MARKER}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${README}: no line \"${MARKER}\" before the example")
endif()
string(SUBSTRING "${text}" ${at} -1 text)
if(NOT text MATCHES "```cpp\n(.*)")
  message(FATAL_ERROR "${README}: no ```cpp block after \"${MARKER}\"")
endif()
set(text "${CMAKE_MATCH_1}")
string(FIND "${text}" "\n```" end)
if(end EQUAL -1)
  message(FATAL_ERROR "${README}: the block after \"${MARKER}\" does not end")
endif()
string(SUBSTRING "${text}" 0 ${end} block)
set(block "// Taken from README.md; edit it there.\n${block}\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL block)
  file(WRITE ${OUTPUT} "${block}")
endif()
