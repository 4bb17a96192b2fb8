// SPDX-License-Identifier: Zlib
// Copyright (c) 2026-2027 The Zyn sprite kit authors
// The one way the core reads a file from disk: regular files only, opened
// without blocking and checked before the first byte is read, up to a limit.
#pragma once

#include "desk/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace desk::detail {

/// Why a file was not read; what() is the reason alone ("a FIFO, not a
/// regular file"), for the caller to put after the file's name.
class EFileRead : public Exception {
public:
    using Exception::Exception;
};

/// The bytes of the regular file at `path`, at most `limit` of them. The file
/// is opened with O_NONBLOCK (a FIFO cannot block the open) and checked with
/// fstat before anything is read: a folder, a FIFO, a device or a socket is
/// refused, and so is a file longer than `limit` (also one that grows past it
/// while it is read). EFileRead with the reason, or the system's reason when
/// the file cannot be opened or read.
[[nodiscard]] std::vector<std::uint8_t> ReadRegularFile(const std::string& path, std::uint64_t limit);

}  // namespace desk::detail
