// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The stb_image implementation, with only its BMP reader compiled in; the web
// build, which has no libpng, adds its PNG reader and stb_image_write's PNG
// writer. Compiled without the project's warning flags (third-party code).
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#ifdef ZYN_PNG_STB
#define STBI_ONLY_PNG
#endif
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_FAILURE_USERMSG
#define STBI_MAX_DIMENSIONS 32767
#include <stb_image.h>

#ifdef ZYN_PNG_STB
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
#endif
