# SPDX-License-Identifier: Zlib
# Copyright (c) 2026-2027 The Zyn sprite kit authors
# zyn_embed(TARGET NAME file...): compiles the files into TARGET as byte arrays.
# Each file F becomes `extern const std::span<const std::uint8_t> NAME_<stem>`
# declared in the generated header NAME.h (on the target's include path).
function(zyn_embed target name)
  set(outdir ${CMAKE_CURRENT_BINARY_DIR}/embed_${name})
  set(header ${outdir}/${name}.h)
  set(source ${outdir}/${name}.cpp)
  set(files)
  foreach(f ${ARGN})
    get_filename_component(abs ${f} ABSOLUTE)
    list(APPEND files ${abs})
  endforeach()
  add_custom_command(
    OUTPUT ${header} ${source}
    COMMAND ${CMAKE_COMMAND} -DNAME=${name} -DHEADER=${header} -DSOURCE=${source}
            "-DFILES=${files}" -P ${PROJECT_SOURCE_DIR}/cmake/EmbedRun.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/EmbedRun.cmake
    COMMENT "Embedding ${name}"
    VERBATIM)
  target_sources(${target} PRIVATE ${source} ${header})
  target_include_directories(${target} PUBLIC ${outdir})
endfunction()
