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
    zyn_missing(${name} ${package})
  endif()
endmacro()

# zyn_require_pkgconfig(PREFIX MODULE DEBIAN-PACKAGE): an imported target PkgConfig::PREFIX.
macro(zyn_require_pkgconfig prefix module package)
  zyn_require(PkgConfig pkg-config)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${module})
  if(NOT ${prefix}_FOUND)
    zyn_missing("${module} (pkg-config)" ${package})
  endif()
endmacro()

zyn_require(PNG libpng-dev)
if(ZYN_WITH_QT)
  zyn_require(Qt6 qt6-base-dev COMPONENTS Widgets)
endif()
if(ZYN_TESTS)
  zyn_require(GTest libgtest-dev)
  if(ZYN_WITH_QT)
    zyn_require(Qt6 qt6-base-dev COMPONENTS Widgets Test)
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
