# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# Writes HEADER and SOURCE holding the bytes of FILES (see Embed.cmake).
set(h "// Generated from the pictures; do not edit.\n#pragma once\n#include <cstdint>\n#include <span>\n\n")
set(c "// Generated from the pictures; do not edit.\n#include \"${NAME}.h\"\n\n")
foreach(f ${FILES})
  get_filename_component(stem ${f} NAME_WE)
  file(READ ${f} hex HEX)
  string(LENGTH "${hex}" n)
  math(EXPR bytes "${n} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," body "${hex}")
  string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" body "${body}")
  string(APPEND h "extern const std::span<const std::uint8_t> ${NAME}_${stem};\n")
  string(APPEND c "static const std::uint8_t ${stem}_bytes[${bytes}] = {\n${body}};\nconst std::span<const std::uint8_t> ${NAME}_${stem}{${stem}_bytes, ${bytes}};\n\n")
endforeach()
file(WRITE ${HEADER} "${h}")
file(WRITE ${SOURCE} "${c}")
