# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# What the consumer adds whichever way it got the package: the Qt host where
# the package has it, and its tests (the headless run; ten frames on the Qt host).
enable_testing()
add_test(NAME consumer_headless COMMAND consumer)
if(TARGET ZynSprite::qt)
  target_link_libraries(consumer PRIVATE ZynSprite::qt)
  target_compile_definitions(consumer PRIVATE ZYN_CONSUMER_QT)
  add_test(NAME consumer_qt COMMAND consumer --qt)
  set_tests_properties(consumer_qt PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endif()
