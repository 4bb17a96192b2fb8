// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The library's own version: the macros as they were when it was compiled.
#include "zyn/Version.h"

namespace zyn {

TVersion Version() {
    return {ZYNSPRITE_VERSION_MAJOR, ZYNSPRITE_VERSION_MINOR, ZYNSPRITE_VERSION_PATCH, ZYNSPRITE_VERSION_STRING};
}

}  // namespace zyn
