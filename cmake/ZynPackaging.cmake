# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The Debian development package: `cpack -G DEB` in the build folder makes
# libzynsprite-dev_<version>_<arch>.deb of everything ZynInstall.cmake installs,
# under /usr. The libraries are static, so the package depends on the -dev
# packages the CMake package config and the pkg-config files look up again.
set(CPACK_PACKAGE_NAME libzynsprite-dev)
set(CPACK_PACKAGE_VENDOR ZynSprite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "C++20 sprite-animation kit with its desktop layer (development files)")
# Debian wraps nothing itself: one line per output line, each under 80 columns.
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "A stage that composites sprites onto a background from the application's"
  "idle time; sprites with masks, scales, paths and collision ellipses; and the"
  "small desktop layer they run on, with a Qt 6 host and a headless host."
  "Static libraries, headers, the CMake package ZynSprite and the pkg-config"
  "files zynsprite and zynsprite-qt.")
set(ZYN_PACKAGE_CONTACT "ZynSprite maintainers <maintainers@zynsprite.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${ZYN_PACKAGE_CONTACT})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Static archives: no shared-library dependencies to guess, only build ones.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS OFF)
set(zyn_deb_depends libpng-dev)
if(ZYN_HAVE_QT_HOST)
  list(APPEND zyn_deb_depends qt6-base-dev)
  if(ZYN_QT_PKG_MODULES)
    # The package config finds the sound libraries through pkg-config.
    list(APPEND zyn_deb_depends pkg-config)
  endif()
  if("CANBERRA=libcanberra" IN_LIST ZYN_QT_PKG_MODULES)
    list(APPEND zyn_deb_depends libcanberra-dev)
  endif()
  if("ALSA=alsa" IN_LIST ZYN_QT_PKG_MODULES)
    list(APPEND zyn_deb_depends libasound2-dev)
  endif()
endif()
list(JOIN zyn_deb_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
# A source package, if ever made, leaves build folders and Git out.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")
include(CPack)
