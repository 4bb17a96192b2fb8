// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Export macro of the sprite kit's library, ZYN_KIT_API: on every class and
// function of the kit's public headers, as <desk/Export.h> describes.
#pragma once

#include "desk/Export.h"

#if defined(ZYN_BUILDING_KIT)
#define ZYN_KIT_API ZYN_SYMBOL_EXPORT
#else
#define ZYN_KIT_API ZYN_SYMBOL_IMPORT
#endif
