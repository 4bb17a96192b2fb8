# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The libraries and tools the configure looks for, each with the Debian
# package that brings it (scripts/deps.sh installs them). A missing one stops
# the configure with the package's name, so that no part of the build comes
# and goes with what happens to be installed. The folders below find the same
# packages again; these calls only come first.
include_guard(GLOBAL)

function(zyn_missing what package)
  message(FATAL_ERROR "${what} not found: install the Debian package ${package} "
                      "(bash scripts/deps.sh installs every package the build needs)")
endfunction()

# zyn_require(PACKAGE DEBIAN-PACKAGE [find_package arguments...])
macro(zyn_require name package)
  find_package(${name} ${ARGN} QUIET)
  if(NOT ${name}_FOUND)
    string(JOIN " " _zyn_what ${name} ${ARGN})
    zyn_missing("${_zyn_what}" ${package})
  endif()
endmacro()

# The oldest compilers the sources are known to build with.
if((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 12) OR
   (CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14))
  message(FATAL_ERROR "${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION} is too old: the build needs "
                      "GCC 12 or Clang 14 or later (Debian packages g++ and clang)")
endif()

# zyn_require_pkgconfig(PREFIX MODULE DEBIAN-PACKAGE): an imported target PkgConfig::PREFIX.
macro(zyn_require_pkgconfig prefix module package)
  zyn_require(PkgConfig pkg-config)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    zyn_missing("${module} (pkg-config)" ${package})
  endif()
endmacro()

if(EMSCRIPTEN)
  # The web build: Debian's emscripten, its own system libraries and
  # stb_image for PNG (platform/CMakeLists.txt); nothing else is looked for.
  if(CMAKE_CXX_COMPILER_VERSION VERSION_LESS 14)
    message(FATAL_ERROR "emscripten's Clang ${CMAKE_CXX_COMPILER_VERSION} is too old: the web build needs "
                        "Clang 14 (Debian 12's emscripten 3.1.6)")
  endif()
  if(ZYN_TESTS)
    message(STATUS "Building the web pages ORBIX2 and ORBIX3 (platform/web) and their test pages")
  else()
    message(STATUS "Building the web pages ORBIX2 and ORBIX3 (platform/web)")
  endif()
  return()
endif()
zyn_require(PNG libpng-dev)
# The snapshot tool's animated PNGs.
zyn_require(ZLIB zlib1g-dev)
if(ZYN_WITH_QT)
  zyn_require(Qt6 qt6-base-dev 6.4 COMPONENTS Widgets)
endif()
if(ZYN_TESTS)
  zyn_require(GTest libgtest-dev)
  if(ZYN_WITH_QT)
    zyn_require(Qt6 qt6-base-dev 6.4 COMPONENTS Widgets Test)
    # The helper that closes a real window under Xvfb.
    zyn_require(X11 libx11-dev)
  endif()
endif()
if(ZYN_BENCH)
  zyn_require(benchmark libbenchmark-dev)
  zyn_require_pkgconfig(PIXMAN pixman-1 libpixman-1-dev)
  zyn_require(SDL2 libsdl2-dev)
  zyn_require(Python3 python3 COMPONENTS Interpreter)
endif()

# What this configuration builds and what it leaves out, so that nothing goes
# missing unnoticed.
set(_zyn_built "the desktop layer, the headless host, the kit")
set(_zyn_left "")
# Each entry: the condition, what it builds, the options that turn it on.
set(_zyn_programs_qt OFF)
if(ZYN_PROGRAMS AND ZYN_WITH_QT)
  set(_zyn_programs_qt ON)
endif()
foreach(_zyn_entry "ZYN_WITH_QT|the Qt host|-DZYN_WITH_QT=ON"
             "ZYN_PROGRAMS|the snapshot tool|-DZYN_PROGRAMS=ON"
             "_zyn_programs_qt|the programs ORBIX2 and ORBIX3|-DZYN_PROGRAMS=ON -DZYN_WITH_QT=ON"
             "ZYN_EXAMPLES|the examples|-DZYN_EXAMPLES=ON"
             "ZYN_TESTS|the tests|-DZYN_TESTS=ON"
             "ZYN_BENCH|the benchmarks (libbenchmark-dev, libpixman-1-dev, libsdl2-dev, python3)|-DZYN_BENCH=ON"
             "ZYN_FUZZ|the fuzz targets (Clang: clang, libclang-rt-dev)|-DZYN_FUZZ=ON")
  string(REPLACE "|" ";" _zyn_entry "${_zyn_entry}")
  list(GET _zyn_entry 0 _zyn_option)
  list(GET _zyn_entry 1 _zyn_part)
  list(GET _zyn_entry 2 _zyn_how)
  if(${_zyn_option})
    string(APPEND _zyn_built ", ${_zyn_part}")
  else()
    list(APPEND _zyn_left "${_zyn_part} (${_zyn_how})")
  endif()
endforeach()
message(STATUS "Building ${_zyn_built}")
if(_zyn_left)
  string(JOIN "; " _zyn_left ${_zyn_left})
  message(STATUS "Left out: ${_zyn_left}")
endif()
