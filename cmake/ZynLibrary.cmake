# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The project's libraries: shared by default, static archives with
# ZYN_SHARED=OFF. Either way they are compiled with hidden symbol visibility,
# so that a shared library exports what its public headers mark with its
# export macro (<desk/Export.h>, <zyn/Export.h>) and nothing else.
include_guard(GLOBAL)

# Before 1.0 every minor release may change the interface, so the SONAME
# carries the minor version (libzynsprite-kit.so.0.3); from 1.0 on the major.
if(PROJECT_VERSION_MAJOR EQUAL 0)
  set(ZYN_SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
else()
  set(ZYN_SOVERSION ${PROJECT_VERSION_MAJOR})
endif()

# zyn_add_library(TARGET EXPORT_NAME NAME SYMBOL DEFINE SOURCES...): the library
# TARGET, also known as ZynSprite::NAME (the installed package's name too),
# built as libzynsprite-NAME; DEFINE (ZYN_BUILDING_<LIBRARY>) is defined while
# a shared TARGET is compiled, so that its macro exports.
function(zyn_add_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "EXPORT_NAME;SYMBOL" "SOURCES")
  if(ZYN_SHARED)
    add_library(${target} SHARED ${arg_SOURCES})
    set_target_properties(${target} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${ZYN_SOVERSION}
                                               DEFINE_SYMBOL ${arg_SYMBOL})
  else()
    add_library(${target} STATIC ${arg_SOURCES})
    # Empties the export macros for the library and its users (on Windows
    # they would otherwise import from a DLL).
    target_compile_definitions(${target} PUBLIC ZYN_STATIC)
  endif()
  add_library(ZynSprite::${arg_EXPORT_NAME} ALIAS ${target})
  set_target_properties(${target} PROPERTIES
    EXPORT_NAME ${arg_EXPORT_NAME}
    OUTPUT_NAME zynsprite-${arg_EXPORT_NAME}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()
