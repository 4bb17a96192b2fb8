// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
/// \file
/// \ingroup desk_core
/// Colours, bitmaps, canvases and pictures: the three headers of the desktop
/// layer's graphics in one include.
#pragma once

#include "desk/Cxx20.h"
#if ZYNSPRITE_CXX20

#include "desk/Bitmap.h"
#include "desk/Colors.h"
#include "desk/Pictures.h"

#endif  // ZYNSPRITE_CXX20
