# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Install rules and package files: the CMake package ZynSprite, the pkg-config
# files and (ZynPackaging.cmake) the Debian development package.
#
# Installed: the libraries (shared, or static with ZYN_SHARED=OFF), the public
# headers under include/desk and include/zyn, lib/cmake/ZynSprite and
# lib/pkgconfig. The test hooks,
# the hosts' internals and the core's src/ are private and stay behind.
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
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${zyn_desk_headers} ${zyn_headless_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/desk)
install(FILES ${zyn_kit_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zyn)
install(EXPORT ZynSpriteTargets NAMESPACE ZynSprite:: DESTINATION ${zyn_cmake_dir})

# The Qt host has an export set of its own, so that the package config finds
# Qt (and the sound libraries) only for users of ZynSprite::qt.
set(ZYN_HAVE_QT_HOST OFF)
set(ZYN_QT_PKG_MODULES "")    # PREFIX=module pairs the config looks up again
set(ZYN_QT_PC_PRIVATE "")     # the same modules for zynsprite-qt.pc
if(TARGET desk_qt)
  set(ZYN_HAVE_QT_HOST ON)
  install(TARGETS desk_qt EXPORT ZynSpriteQtTargets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  install(FILES ${zyn_qt_headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/desk)
  install(EXPORT ZynSpriteQtTargets NAMESPACE ZynSprite:: DESTINATION ${zyn_cmake_dir})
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

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/ZynSpriteConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/ZynSpriteConfig.cmake
                              INSTALL_DESTINATION ${zyn_cmake_dir})
# 0.x: a minor release may change the interface, so 0.2 accepts 0.2.y only.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/ZynSpriteConfigVersion.cmake
                                 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/ZynSpriteConfig.cmake ${PROJECT_BINARY_DIR}/ZynSpriteConfigVersion.cmake
        DESTINATION ${zyn_cmake_dir})

# pkg-config: zynsprite (core, headless host, kit) and zynsprite-qt (the Qt
# host, on top of zynsprite). Both find the prefix from their own folder, so
# the same files serve an install anywhere and the Debian package.
# Users of the static archives compile with ZYN_STATIC, as the CMake targets do.
set(ZYN_PC_CFLAGS "")
if(NOT ZYN_SHARED)
  set(ZYN_PC_CFLAGS " -DZYN_STATIC")
endif()
file(RELATIVE_PATH ZYN_PC_PREFIX /zyn-prefix/${zyn_pc_dir} /zyn-prefix)
string(REGEX REPLACE "/$" "" ZYN_PC_PREFIX "${ZYN_PC_PREFIX}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/zynsprite.pc.in ${PROJECT_BINARY_DIR}/zynsprite.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zynsprite.pc DESTINATION ${zyn_pc_dir})
if(ZYN_HAVE_QT_HOST)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/zynsprite-qt.pc.in ${PROJECT_BINARY_DIR}/zynsprite-qt.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/zynsprite-qt.pc DESTINATION ${zyn_pc_dir})
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(${CMAKE_CURRENT_LIST_DIR}/ZynPackaging.cmake)
