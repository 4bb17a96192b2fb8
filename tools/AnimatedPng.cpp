// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The APNG encoder: chunks, palette, changed rectangles, zlib streams.
#include "AnimatedPng.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <stdexcept>

namespace {

// Encodes pictures of one size as an animated PNG. Add converts each bitmap to RGB values and
// keeps them; Encode picks one colour format for the whole file, then writes a control chunk and a
// compressed rectangle for each frame. Numbers are written big-endian, and Chunk adds the length
// and checksum. Encode changes no member, so it can be repeated, also after further calls to Add.
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}
void Put16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void Chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    Put32(out, static_cast<std::uint32_t>(data.size()));
    // Taken after the length is written, because the CRC covers the type and data but not the
    // length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0, out.data() + start, static_cast<uInt>(out.size() - start));
    Put32(out, static_cast<std::uint32_t>(crc));
}

std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& raw) {
    // compressBound gives the worst case, so the buffer suffices even for data that does not
    // shrink; compress2 then sets `size` to the bytes used, and the resize drops the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<std::uint8_t> out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
        throw std::runtime_error("zlib failed");
    out.resize(size);
    return out;
}

struct TArea {
    int X = 0, Y = 0, W = 0, H = 0;
};

}  // namespace

void TAnimatedPng::Add(const desk::TBitmap& picture) {
    // The first picture fixes the size. The check comes before a frame is appended, so a rejected
    // picture leaves the animation unchanged.
    if (frames_.empty()) {
        width_ = picture.Width();
        height_ = picture.Height();
    } else if (picture.Width() != width_ || picture.Height() != height_) {
        throw std::invalid_argument("the pictures of an animation have one size");
    }
    std::vector<std::uint32_t>& frame = frames_.emplace_back();
    frame.reserve(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_));
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            const auto bgr = static_cast<std::uint32_t>(picture.Canvas().Pixel(x, y));
            // Swaps red and blue: the bitmap's 0x0000FF, pure red, becomes 0xFF0000.
            frame.push_back(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF));
        }
}

std::vector<std::uint8_t> TAnimatedPng::Encode() const {
    if (frames_.empty()) throw std::logic_error("an animation without pictures");
    std::map<std::uint32_t, std::uint8_t> palette;
    for (const auto& frame : frames_) {
        for (const std::uint32_t c : frame) {
            // 257 colours already rule out a palette, so collecting stops there. The break leaves
            // only the inner loop; each later frame then stops at its first pixel.
            if (palette.size() > 256) break;
            palette.emplace(c, 0);
        }
    }
    const bool indexed = palette.size() <= 256;
    std::uint8_t next = 0;
    // Numbers follow the map's order, the same order in which PLTE is written below, so each index
    // names its own entry. With 257 colours the counter wraps, but the indices are not used then.
    for (auto& entry : palette) entry.second = next++;

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<std::uint8_t> data;
    Put32(data, static_cast<std::uint32_t>(width_));
    Put32(data, static_cast<std::uint32_t>(height_));
    // Bit depth 8, then colour type 3 for a palette or 2 for RGB, then the standard compression
    // and filter methods and no interlacing.
    data.insert(data.end(), {8, static_cast<std::uint8_t>(indexed ? 3 : 2), 0, 0, 0});
    Chunk(out, "IHDR", data);
    if (indexed) {
        data.clear();
        for (const auto& entry : palette)
            data.insert(data.end(),
                        {static_cast<std::uint8_t>(entry.first >> 16), static_cast<std::uint8_t>(entry.first >> 8),
                         static_cast<std::uint8_t>(entry.first)});
        Chunk(out, "PLTE", data);
    }
    data.clear();
    Put32(data, static_cast<std::uint32_t>(frames_.size()));
    Put32(data, 0);  // repeat for ever
    Chunk(out, "acTL", data);

    std::uint32_t sequence = 0;
    for (std::size_t f = 0; f < frames_.size(); ++f) {
        const auto& frame = frames_[f];
        // The first frame covers the whole picture, since it is also the still image for viewers
        // without APNG.
        TArea area{0, 0, width_, height_};
        if (f > 0) {
            // The rectangle of the pixels that changed; one pixel when none did.
            const auto& before = frames_[f - 1];
            // The bounds start inside out, so the first changed pixel sets all four, and right
            // stays -1 when nothing changed. Changes at (3, 1) and (6, 4) give X 3, Y 1, W 4, H 4.
            int left = width_, top = height_, right = -1, bottom = -1;
            for (int y = 0; y < height_; ++y)
                for (int x = 0; x < width_; ++x) {
                    const std::size_t i = static_cast<std::size_t>(y) * width_ + x;
                    if (frame[i] == before[i]) continue;
                    left = std::min(left, x);
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
            // A frame may not have zero width or height, so an unchanged picture redraws one pixel
            // with its own colour.
            area = right < 0 ? TArea{0, 0, 1, 1} : TArea{left, top, right - left + 1, bottom - top + 1};
        }
        data.clear();
        // fcTL and fdAT share one running sequence, while IDAT carries no number: the first frame
        // takes 0, the second 1 for its fcTL and 2 for its fdAT.
        Put32(data, sequence++);
        Put32(data, static_cast<std::uint32_t>(area.W));
        Put32(data, static_cast<std::uint32_t>(area.H));
        Put32(data, static_cast<std::uint32_t>(area.X));
        Put32(data, static_cast<std::uint32_t>(area.Y));
        // The delay is stored as delayMs_ / 1000 of a second in two 16-bit fields, so it has to
        // lie within 0..65535 ms.
        Put16(data, static_cast<std::uint16_t>(delayMs_));
        Put16(data, 1000);
        data.insert(data.end(), {0, 0});  // keep the picture, replace the area
        Chunk(out, "fcTL", data);

        std::vector<std::uint8_t> raw;
        for (int y = area.Y; y < area.Y + area.H; ++y) {
            raw.push_back(0);  // no filter
            for (int x = area.X; x < area.X + area.W; ++x) {
                const std::uint32_t c = frame[static_cast<std::size_t>(y) * width_ + x];
                // Indexed rows take one byte per pixel and RGB rows three, matching the colour
                // type in IHDR. Every colour is in the palette here, because collecting stopped
                // early only when indexed is false.
                if (indexed)
                    raw.push_back(palette.at(c));
                else
                    raw.insert(raw.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                           static_cast<std::uint8_t>(c)});
            }
        }
        const std::vector<std::uint8_t> stream = Deflate(raw);
        if (f == 0) {
            Chunk(out, "IDAT", stream);
        } else {
            data.clear();
            Put32(data, sequence++);
            data.insert(data.end(), stream.begin(), stream.end());
            Chunk(out, "fdAT", data);
        }
    }
    Chunk(out, "IEND", {});
    return out;
}

void TAnimatedPng::Save(const std::string& path) const {
    // Encoding comes before the file is opened, so an animation without pictures throws and leaves
    // an existing file untouched.
    const std::vector<std::uint8_t> bytes = Encode();
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!file) throw std::runtime_error("cannot write " + path);
}
