// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The language check every public header makes first: the kit's interface is
// C++20. Compiled as an older C++, the first header included reports that in
// one line and every header then leaves its body out, so that no unrelated
// errors follow. ZYNSPRITE_CXX20 is 1 when the language is C++20 or later.
#pragma once

#if defined(_MSVC_LANG)
#define ZYNSPRITE_CXX_LANGUAGE _MSVC_LANG
#elif defined(__cplusplus)
#define ZYNSPRITE_CXX_LANGUAGE __cplusplus
#else
#define ZYNSPRITE_CXX_LANGUAGE 202002L  // no C++ compiler (a documentation tool): read the headers as they are
#endif

#if ZYNSPRITE_CXX_LANGUAGE >= 202002L
#define ZYNSPRITE_CXX20 1
#else
#define ZYNSPRITE_CXX20 0
#error "The Zyn sprite kit needs C++20: compile with -std=c++20 (CMake: link a ZynSprite:: target, which asks for it)"
#endif
