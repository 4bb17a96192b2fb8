// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// Any bytes as a PNG or BMP file image: the bitmap gets a picture within the
// decoders' limits, or the load fails with EInvalidGraphic naming the problem
// and the bitmap keeps what it had. Any other outcome (another error, a
// crash, a sanitizer report, a hang) is a fault.
#include "desk/Graphics.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <span>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "picture fault: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A bitmap with content, so that a failed load can be seen to change nothing.
    desk::TBitmap bitmap(3, 2);
    bitmap.SetRawPixelChecked(1, 1, 0x123456);
    try {
        bitmap.LoadFromMemory(std::span<const std::uint8_t>(data, size));
    } catch (const desk::EInvalidGraphic& e) {
        if (e.Message().empty()) Fault("an EInvalidGraphic without a message");
        if (bitmap.Width() != 3 || bitmap.Height() != 2 || bitmap.RawPixelChecked(1, 1) != 0x123456)
            Fault("a failed load changed the bitmap");
        return 0;
    } catch (const std::exception& e) {
        Fault(e.what());
    }
    const long long pixels = static_cast<long long>(bitmap.Width()) * bitmap.Height();
    if (bitmap.Empty() || bitmap.Width() > 32767 || bitmap.Height() > 32767 || pixels > (1LL << 24))
        Fault("a decoded picture outside the limits");
    // Every stored value is a colour of the format: the top byte stays clear.
    for (int y = 0; y < bitmap.Height(); y += 7)
        for (int x = 0; x < bitmap.Width(); x += 7)
            if (bitmap.RawPixelChecked(x, y) > desk::AllBits(bitmap.PixelFormat())) Fault("a pixel outside the format");
    return 0;
}
