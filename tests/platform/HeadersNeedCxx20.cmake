# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Compiles a source that includes one public header, for each header: as
# C++17 the compiler must give exactly one error line, the header's own
# "needs C++20"; as C++20 it must give none (every header stands alone).
# cmake -DCXX=<compiler> -DHEADERS=<h;...> -DINCLUDES=<dir;...> -DWORK=<dir> -P HeadersNeedCxx20.cmake
set(flags)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(failures 0)
foreach(header IN LISTS HEADERS)
  cmake_path(GET header FILENAME name)
  cmake_path(GET header PARENT_PATH dir)
  cmake_path(GET dir FILENAME prefix)
  set(source ${WORK}/${prefix}_${name}.cpp)
  file(WRITE ${source} "#include <${prefix}/${name}>\n")
  foreach(standard 17 20)
    execute_process(COMMAND ${CXX} -std=c++${standard} -fsyntax-only ${flags} ${source}
                    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
    string(REGEX MATCHALL "[^\n]*error:[^\n]*" errors "${out}")
    list(LENGTH errors count)
    if(standard EQUAL 17)
      if(NOT count EQUAL 1 OR NOT errors MATCHES "needs C\\+\\+20: compile with -std=c\\+\\+20" OR rc EQUAL 0)
        message(SEND_ERROR "<${prefix}/${name}> as C++17: ${count} error lines, expected the one that asks for C++20:\n${out}")
        math(EXPR failures "${failures} + 1")
      endif()
    elseif(NOT rc EQUAL 0 OR NOT count EQUAL 0)
      message(SEND_ERROR "<${prefix}/${name}> as C++20 does not compile on its own:\n${out}")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()
list(LENGTH HEADERS total)
message(STATUS "${total} public headers checked, ${failures} failures")
