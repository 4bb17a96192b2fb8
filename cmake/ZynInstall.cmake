# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Install rules and package files: the CMake package ZynSprite, the pkg-config
# files, the programs and (ZynPackaging.cmake) the Debian packages.
#
# Installed: the libraries (shared, or static with ZYN_SHARED=OFF), the public
# headers under include/desk and include/zyn, lib/cmake/ZynSprite and
# lib/pkgconfig; with ZYN_PROGRAMS and the Qt host, ORBIX2 and ORBIX3 with
# their menu entries, icons and manual pages. The test hooks, the hosts'
# internals and the core's src/ are private and stay behind.
#
# Every rule belongs to a component, one per Debian package: runtime (the
# core's, the headless host's and the kit's shared libraries), dev (their
# headers, link names, archives, CMake and pkg-config files), qt and qtdev
# (the same for the Qt host), programs, and doc (the API reference).
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# The public headers by target; the core's are whatever its include folder
# holds but the hooks for the project's own tests (desk/Testing.h).
file(GLOB zyn_desk_headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/platform/include/desk/*.h)
list(FILTER zyn_desk_headers EXCLUDE REGEX "/Testing\\.h$")
set(zyn_headless_headers ${PROJECT_SOURCE_DIR}/platform/headless/include/desk/HeadlessHost.h)
set(zyn_qt_headers ${PROJECT_SOURCE_DIR}/platform/qt/include/desk/QtHost.h)
set(zyn_kit_headers ${PROJECT_SOURCE_DIR}/kit/include/zyn/ZynSpBg.h ${PROJECT_SOURCE_DIR}/kit/include/zyn/ZynSprt.h
                    ${PROJECT_SOURCE_DIR}/kit/include/zyn/ZynLife.h ${PROJECT_SOURCE_DIR}/kit/include/zyn/Export.h
                    ${PROJECT_BINARY_DIR}/include/zyn/Version.h)

set(zyn_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/ZynSprite)
set(zyn_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# Exported as ZynSprite::<EXPORT_NAME>, the same names as the in-tree aliases
# (zyn_add_library sets both, and the file names libzynsprite-<name>).
install(TARGETS desk desk_headless zynkit EXPORT ZynSpriteTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime NAMELINK_COMPONENT dev
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${zyn_desk_headers} ${zyn_headless_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/desk
        COMPONENT dev)
install(FILES ${zyn_kit_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zyn COMPONENT dev)
install(EXPORT ZynSpriteTargets NAMESPACE ZynSprite:: DESTINATION ${zyn_cmake_dir} COMPONENT dev)

# The Qt host has an export set of its own, so that the package config loads
# it only where it is installed (the Debian package libzynsprite-qt-dev) and,
# for static archives, finds Qt and the sound libraries only for users of
# ZynSprite::qt. The shared Qt host's header needs no Qt header, so its users
# need no Qt to build.
set(ZYN_HAVE_QT_HOST OFF)
set(ZYN_QT_PKG_MODULES "")    # PREFIX=module pairs the config looks up again
set(ZYN_QT_PC_PRIVATE "")     # the same modules for zynsprite-qt.pc
if(TARGET desk_qt)
  set(ZYN_HAVE_QT_HOST ON)
  install(TARGETS desk_qt EXPORT ZynSpriteQtTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT qt NAMELINK_COMPONENT qtdev
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT qtdev
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${zyn_qt_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/desk COMPONENT qtdev)
  install(EXPORT ZynSpriteQtTargets NAMESPACE ZynSprite:: DESTINATION ${zyn_cmake_dir} COMPONENT qtdev)
  # The sound libraries the host was built with, if any.
  get_target_property(zyn_qt_links desk_qt LINK_LIBRARIES)
  foreach(pair CANBERRA=libcanberra ALSA=alsa)
    string(REPLACE "=" ";" pair ${pair})
    list(GET pair 0 prefix)
    list(GET pair 1 module)
    if("PkgConfig::${prefix}" IN_LIST zyn_qt_links)
      list(APPEND ZYN_QT_PKG_MODULES ${prefix}=${module})
      string(APPEND ZYN_QT_PC_PRIVATE " ${module}")
    endif()
  endforeach()
endif()

# For the package config: static archives need their private dependencies
# found again by the program that links them; shared libraries do not.
if(ZYN_SHARED)
  set(ZYN_PACKAGE_STATIC FALSE)
else()
  set(ZYN_PACKAGE_STATIC TRUE)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZynSpriteConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ZynSpriteConfig.cmake
                              INSTALL_DESTINATION ${zyn_cmake_dir})
# 0.x: a minor release may change the interface, so 0.3 accepts 0.3.y only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZynSpriteConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZynSpriteConfig.cmake ${PROJECT_BINARY_DIR}/ZynSpriteConfigVersion.cmake
        DESTINATION ${zyn_cmake_dir} COMPONENT dev)

# pkg-config: zynsprite (core, headless host, kit) and zynsprite-qt (the Qt
# host, on top of zynsprite). Both find the prefix from their own folder, so
# the same files serve an install anywhere and the Debian packages. Users of
# the static archives compile with ZYN_STATIC, as the CMake targets do, and
# link what the archives link (pkg-config --static).
set(ZYN_PC_CFLAGS "")
set(ZYN_PC_REQUIRES_PRIVATE "")
set(ZYN_QT_PC_REQUIRES_PRIVATE "")
if(NOT ZYN_SHARED)
  set(ZYN_PC_CFLAGS " -DZYN_STATIC")
  set(ZYN_PC_REQUIRES_PRIVATE "Requires.private: libpng")
  set(ZYN_QT_PC_REQUIRES_PRIVATE "Requires.private: Qt6Widgets${ZYN_QT_PC_PRIVATE}")
endif()
file(RELATIVE_PATH ZYN_PC_PREFIX /zyn-prefix/${zyn_pc_dir} /zyn-prefix)
string(REGEX REPLACE "/$" "" ZYN_PC_PREFIX "${ZYN_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zynsprite.pc.in ${PROJECT_BINARY_DIR}/zynsprite.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zynsprite.pc DESTINATION ${zyn_pc_dir} COMPONENT dev)
if(ZYN_HAVE_QT_HOST)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zynsprite-qt.pc.in ${PROJECT_BINARY_DIR}/zynsprite-qt.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zynsprite-qt.pc DESTINATION ${zyn_pc_dir} COMPONENT qtdev)
endif()

# The programs, with what puts them into a desktop's menu: a desktop entry,
# icons in the hicolor theme and a manual page each.
set(ZYN_INSTALLED_PROGRAMS "")
foreach(program orbix2 orbix3)
  if(NOT TARGET ${program})
    continue()
  endif()
  list(APPEND ZYN_INSTALLED_PROGRAMS ${program})
  set(share ${PROJECT_SOURCE_DIR}/${program}/share)
  # Outside the loader's folders the programs find the libraries beside
  # them; in /usr (the Debian packages) they need no run path.
  if(ZYN_SHARED AND NOT CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
    file(RELATIVE_PATH libdir_from_bin ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
    set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/${libdir_from_bin}")
  endif()
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  install(FILES ${share}/${program}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
  foreach(size 32 48 64 128 256)
    install(FILES ${share}/icons/${program}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${program}.png COMPONENT programs)
  endforeach()
  # Manual pages compressed as Debian has them (gzip -n: no name or time).
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man)
  execute_process(COMMAND gzip -9nc ${share}/${program}.1 OUTPUT_FILE ${page} COMMAND_ERROR_IS_FATAL ANY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${share}/${program}.1)
  install(FILES ${page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/ZynPackaging.cmake)
