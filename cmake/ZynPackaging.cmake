# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# The Debian packages, split the Debian way: `cpack -G DEB` in a build folder
# configured for them (prefix /usr, so that GNUInstallDirs puts the libraries
# in the multiarch folder; scripts/debs.sh does it with Debian's build flags)
# makes one package per install component of ZynInstall.cmake:
#
#   libzynsprite<SOVERSION>   runtime   the core's, headless host's and kit's shared libraries
#   libzynsprite-dev          dev       their headers, link names, CMake package, zynsprite.pc
#   libzynsprite-qt<SOVERSION> qt       the Qt host's shared library
#   libzynsprite-qt-dev       qtdev     its header, link name, CMake targets, zynsprite-qt.pc
#   zynsprite-demos           programs  ORBIX2 and ORBIX3 with menu entries, icons, manual pages
#   libzynsprite-doc          doc       the API reference (ZYN_DOCS, with the docs target)
#
# Each has the copyright file, the Debian changelog and the project's
# changelog in /usr/share/doc/<package>. The dependencies on system libraries
# come from dpkg-shlibdeps; those between the packages are exact versions.
# With static archives (ZYN_SHARED=OFF) there are no library packages: the
# -dev packages hold the archives and depend on what they link.
set(ZYN_PACKAGE_CONTACT "ZynSprite maintainers <maintainers@zynsprite.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")
set(ZYN_DEB_REVISION 1 CACHE STRING "Debian revision of the packages (the part after the version's hyphen)")

set(ZYN_DEB_VERSION ${PROJECT_VERSION}-${ZYN_DEB_REVISION})
# The Debian layout: prefix /usr with the multiarch library folder.
set(zyn_deb_layout FALSE)
if(CMAKE_INSTALL_PREFIX STREQUAL "/usr" AND CMAKE_LIBRARY_ARCHITECTURE AND
   CMAKE_INSTALL_LIBDIR STREQUAL "lib/${CMAKE_LIBRARY_ARCHITECTURE}")
  set(zyn_deb_layout TRUE)
endif()

# component|package|section|synopsis, in the order the packages build on each other.
set(zyn_deb_packages
  "runtime|libzynsprite${ZYN_SOVERSION}|libs|sprite-animation kit for C++20 (shared libraries)"
  "dev|libzynsprite-dev|libdevel|sprite-animation kit for C++20 (development files)"
  "qt|libzynsprite-qt${ZYN_SOVERSION}|libs|Qt 6 host of the Zyn sprite kit (shared library)"
  "qtdev|libzynsprite-qt-dev|libdevel|Qt 6 host of the Zyn sprite kit (development files)"
  "programs|zynsprite-demos|x11|ORBIX2 and ORBIX3, orbit animations made with the Zyn sprite kit"
  "doc|libzynsprite-doc|doc|sprite-animation kit for C++20 (API reference)")

# The kit in a few lines, under every package's own paragraph. Debian wraps
# nothing itself: one line per output line, each under 80 columns.
set(zyn_deb_about
  "The Zyn sprite kit is a stage that composites sprites onto a background"
  "from a program's idle time: sprites with masks, scales, paths and"
  "collision ellipses, on a small desktop layer with a Qt 6 host and a"
  "headless one.")
set(zyn_deb_text_runtime
  "This package holds the shared libraries of the desktop layer's core, the"
  "headless host and the kit.")
set(zyn_deb_text_dev
  "This package holds the headers of the desktop layer's core, the headless"
  "host and the kit, the CMake package ZynSprite (components desk, headless"
  "and kit) and the pkg-config file zynsprite. It needs no Qt.")
set(zyn_deb_text_qt
  "This package holds the shared library of the Qt 6 host: windows, widgets,"
  "input, idle time and the desktop's event sounds.")
set(zyn_deb_text_qtdev
  "This package holds the Qt host's header, the component qt of the CMake"
  "package ZynSprite and the pkg-config file zynsprite-qt.")
set(zyn_deb_text_programs
  "ORBIX2 shows the Earth and a comet circling the sun; ORBIX3 adds a rocket"
  "and a supernova, with buttons and sprites dragged with the mouse. Both"
  "come with menu entries.")
set(zyn_deb_text_doc
  "This package holds the API reference of the public headers in HTML.")

set(zyn_deb_components "")
foreach(row IN LISTS zyn_deb_packages)
  string(REPLACE "|" ";" row "${row}")
  list(GET row 0 comp)
  list(GET row 1 name)
  list(GET row 2 section)
  list(GET row 3 synopsis)
  string(TOUPPER ${comp} COMP)
  # What each build has: no library packages for static archives, no Qt
  # packages without the Qt host, no programs without them, no API reference
  # unless asked for and made by this build.
  if((comp MATCHES "^(runtime|qt)$" AND NOT ZYN_SHARED) OR
     (comp MATCHES "^qt" AND NOT ZYN_HAVE_QT_HOST) OR
     (comp STREQUAL "programs" AND NOT ZYN_INSTALLED_PROGRAMS) OR
     (comp STREQUAL "doc" AND NOT (ZYN_DOCS AND TARGET docs)))
    continue()
  endif()
  list(APPEND zyn_deb_components ${comp})
  set(CPACK_DEBIAN_${COMP}_PACKAGE_NAME ${name})
  set(CPACK_DEBIAN_${COMP}_PACKAGE_SECTION ${section})
  string(JOIN "\n" CPACK_DEBIAN_${COMP}_DESCRIPTION ${synopsis} ${zyn_deb_about} "." ${zyn_deb_text_${comp}})
  set(zyn_deb_name_${comp} ${name})

  # The files Debian wants in every package's documentation folder.
  if(zyn_deb_layout)
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${name})
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${PROJECT_BINARY_DIR}/debian/changelog.Debian.gz
                  ${PROJECT_BINARY_DIR}/debian/changelog.gz
            DESTINATION ${docdir} COMPONENT ${comp})
  endif()
endforeach()

# The README and the licence of an install that is not a Debian package.
if(zyn_deb_layout)
  install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libzynsprite-dev COMPONENT dev)
else()
  install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md
          DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT dev)
endif()

# The API reference: the docs target writes it, the doc component installs
# it (build the target before cpack; scripts/debs.sh does with ZYN_DOCS=ON).
if("doc" IN_LIST zyn_deb_components)
  if(NOT DEFINED ZYN_DOCS_HTML_DIR)
    set(ZYN_DOCS_HTML_DIR ${PROJECT_BINARY_DIR}/docs/html)
  endif()
  set(docdir ${CMAKE_INSTALL_DATADIR}/doc/zynsprite)
  if(zyn_deb_layout)
    set(docdir ${CMAKE_INSTALL_DATADIR}/doc/${zyn_deb_name_doc})
  endif()
  install(DIRECTORY ${ZYN_DOCS_HTML_DIR}/ DESTINATION ${docdir}/html COMPONENT doc)
  if(zyn_deb_layout)
    # Registered with doc-base, so documentation browsers list it.
    install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/doc-base DESTINATION ${CMAKE_INSTALL_DATADIR}/doc-base
            RENAME ${zyn_deb_name_doc} COMPONENT doc)
  endif()
endif()

# The Debian changelog of this build, dated as the version's entry in
# CHANGELOG.md ("## [0.3.0] - 2027-01-02"), and the project's changelog, both
# compressed without name or time stamp.
file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md zyn_release_line
     REGEX "^## \\[${PROJECT_VERSION}\\] - [0-9]+-[0-9]+-[0-9]+")
set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
if(zyn_release_line MATCHES "([0-9]+-[0-9]+-[0-9]+)$")
  set(zyn_release_date ${CMAKE_MATCH_1})
else()
  # Not released yet: today (or SOURCE_DATE_EPOCH's day).
  string(TIMESTAMP zyn_release_date "%Y-%m-%d" UTC)
endif()
execute_process(COMMAND date -u -R -d "${zyn_release_date} 12:00:00" OUTPUT_VARIABLE ZYN_DEB_DATE
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
foreach(pair "debian/changelog=changelog.Debian.gz" "${PROJECT_SOURCE_DIR}/CHANGELOG.md=changelog.gz")
  string(REPLACE "=" ";" pair ${pair})
  list(GET pair 0 from)
  list(GET pair 1 to)
  execute_process(COMMAND gzip -9nc ${from} WORKING_DIRECTORY ${PROJECT_BINARY_DIR}
                  OUTPUT_FILE ${PROJECT_BINARY_DIR}/debian/${to} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(CPACK_PACKAGE_NAME zynsprite)
set(CPACK_PACKAGE_VENDOR ZynSprite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${ZYN_PACKAGE_CONTACT})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${zyn_deb_components})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${ZYN_DEB_REVISION})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_STRIP_FILES ON)
# Dependencies on system libraries from the binaries themselves; the
# project's own libraries are found in the build folder and depended on
# through the components below.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/platform ${PROJECT_BINARY_DIR}/platform/qt
    ${PROJECT_BINARY_DIR}/kit)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENT_DEV_DEPENDS "")
set(CPACK_COMPONENT_QTDEV_DEPENDS dev)
if(ZYN_SHARED)
  # The library packages' shlibs files (for the packages that hold shared
  # objects), and ldconfig run by a trigger.
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
  set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
  foreach(COMP RUNTIME QT)
    set(CPACK_DEBIAN_${COMP}_PACKAGE_CONTROL_EXTRA ${CMAKE_CURRENT_LIST_DIR}/debian/triggers)
  endforeach()
  set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian/LdconfigTrigger.cmake)
  set(CPACK_COMPONENT_DEV_DEPENDS runtime)
  set(CPACK_COMPONENT_QT_DEPENDS runtime)
  list(APPEND CPACK_COMPONENT_QTDEV_DEPENDS qt)
  set(CPACK_COMPONENT_PROGRAMS_DEPENDS runtime qt)
  # The headers include no header of another library, so the -dev packages
  # need nothing else.
else()
  # The archives link libpng and, for the Qt host, Qt 6 Widgets and the sound
  # libraries; the package config finds them again.
  set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS libpng-dev)
  set(zyn_deb_qt_depends qt6-base-dev)
  if(ZYN_QT_PKG_MODULES)
    list(APPEND zyn_deb_qt_depends pkg-config)
  endif()
  if("CANBERRA=libcanberra" IN_LIST ZYN_QT_PKG_MODULES)
    list(APPEND zyn_deb_qt_depends libcanberra-dev)
  endif()
  if("ALSA=alsa" IN_LIST ZYN_QT_PKG_MODULES)
    list(APPEND zyn_deb_qt_depends libasound2-dev)
  endif()
  list(JOIN zyn_deb_qt_depends ", " CPACK_DEBIAN_QTDEV_PACKAGE_DEPENDS)
endif()
# The programs' and the reference's architecture-independent parts.
set(CPACK_DEBIAN_DOC_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DOC_PACKAGE_SHLIBDEPS OFF)

# cpack -G DEB stops in a build folder without the Debian layout.
set(ZYN_DEB_LAYOUT ${zyn_deb_layout})
configure_file(${CMAKE_CURRENT_LIST_DIR}/ZynCPackOptions.cmake.in ${PROJECT_BINARY_DIR}/ZynCPackOptions.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_BINARY_DIR}/ZynCPackOptions.cmake)
# A source package, if ever made, leaves build folders and Git out.
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out/")
include(CPack)
